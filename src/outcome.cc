/*
 * Maps each Outcome to the process exit status and the notice text shown for it, through one
 * constexpr table indexed directly by the enum value. A compile-time check keeps the rows in enum
 * order and ending at CloseFailed, so row_of indexes without searching.
 */
#include "outcome.h"

#include <array>
#include <cstddef>

#include "version.h"

namespace {

// Lines 3 and 4 stay short enough that no message box breaks them.
constexpr const char* kUsageText =
    "usage: Drag&Drop swf to this exe\n"
    "  version " KESTRABIN_VERSION
    "\n"
    "  (c) " KESTRABIN_MAKERS
    ", MIT licence\n"
    "  " KESTRABIN_HELP;

struct OutcomeRow {
  Outcome outcome;
  int status;
  const char* notice;
};

// Statuses run from 0 down to -9 in row order; read and write failures share a notice text but
// keep distinct statuses, so the exit status still tells them apart.
constexpr std::array kOutcomeTable{
    OutcomeRow{Outcome::Patched, 0, "swf file version updated to 9"},
    OutcomeRow{Outcome::Usage, -1, kUsageText},
    OutcomeRow{Outcome::OpenFailed, -2, "File open error"},
    OutcomeRow{Outcome::ReadError, -3, "File read error"},
    OutcomeRow{Outcome::ShortRead, -4, "File read error"},
    OutcomeRow{Outcome::NotSwf, -5, "File is not swf file"},
    OutcomeRow{Outcome::SeekFailed, -6, "File error"},
    OutcomeRow{Outcome::WriteError, -7, "File write error"},
    OutcomeRow{Outcome::ShortWrite, -8, "File write error"},
    OutcomeRow{Outcome::CloseFailed, -9, "File close error(file updated)"},
};

// The table is indexed by the enum, so its rows must stay in enum order.
constexpr bool table_in_enum_order() {
  for (std::size_t i = 0; i < kOutcomeTable.size(); ++i) {
    if (static_cast<std::size_t>(kOutcomeTable[i].outcome) != i) {
      return false;
    }
  }
  // The loop checks only the rows present; this also rejects a table that is shorter or longer
  // than the enum up to CloseFailed.
  return kOutcomeTable.size() == static_cast<std::size_t>(Outcome::CloseFailed) + 1;
}
static_assert(table_in_enum_order());

constexpr const OutcomeRow& row_of(Outcome outcome) {
  return kOutcomeTable[static_cast<std::size_t>(outcome)];
}

}  // namespace

int exit_status(Outcome outcome) { return row_of(outcome).status; }

const char* notice_text(Outcome outcome) { return row_of(outcome).notice; }
