/*
 * Points child options at a system root, sharing the source and build trees only when one is set.
 */
#include "system_root.h"

#include <utility>

std::vector<std::string> shared_with_roots() {
  return {KESTRABIN_SOURCE_TREE, KESTRABIN_BUILD_TREE};
}

ChildOptions in_root(ChildOptions options, const std::string& root) {
  options.root = root;
  options.shared = root.empty() ? std::vector<std::string>{} : shared_with_roots();
  return options;
}
