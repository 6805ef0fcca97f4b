#ifndef KESTRABIN_HARNESS_SYSTEM_ROOT_H_
#define KESTRABIN_HARNESS_SYSTEM_ROOT_H_

#include <string>
#include <vector>

#include "child_process.h"

// The folders of ours that a program in another system root sees as they
// are: the project's source and build trees, where the programs, the suites'
// scripts and their scratch folders lie.
std::vector<std::string> shared_with_roots();

// `options` for a program of the system `root`, which sees our trees; this
// machine's own when `root` is empty.
ChildOptions in_root(ChildOptions options, const std::string& root);

#endif  // KESTRABIN_HARNESS_SYSTEM_ROOT_H_
