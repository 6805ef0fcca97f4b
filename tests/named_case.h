#ifndef KESTRABIN_TESTS_NAMED_CASE_H_
#define KESTRABIN_TESTS_NAMED_CASE_H_

// The rows of the suites' case tables: each starts with its name, which
// GoogleTest prints and names the test by.

#include <gtest/gtest.h>

#include <concepts>
#include <ostream>
#include <string>
#include <tuple>

namespace cases {

// Every case of the suites starts with its name: gtest prints a case by it,
// in listings and failures, and CaseName names the test after it.
struct Named {
  const char* name;
};

// Constrained, so that gtest prefers it to its own printer for any type.
template <std::derived_from<Named> Case>
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

}  // namespace cases

// Names each parameterised case after its `name` field.
struct CaseName {
  template <typename Case>
  std::string operator()(const testing::TestParamInfo<Case>& param) const {
    return param.param.name;
  }
};

// Names a case of combined tables after its rows' names, joined by "_", as
// "Debian13_ZenityRefused".
struct JoinedCaseNames {
  template <typename... Rows>
  std::string operator()(const testing::TestParamInfo<std::tuple<Rows...>>& param) const {
    return std::apply(
        [](const Rows&... rows) {
          std::string name;
          ((name += (name.empty() ? "" : "_") + std::string(rows.name)), ...);
          return name;
        },
        param.param);
  }
};

#endif  // KESTRABIN_TESTS_NAMED_CASE_H_
