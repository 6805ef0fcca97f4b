/*
 * Times each notice contender from spawn to the mapping of its top-level window under one X
 * server, then prints a table and records targets. notice_latency builds the contenders and adds
 * the zenity 4 pair only when can_enter succeeds. It then runs them all through run_rounds with
 * one shared MapWatch, and the timings land in each contender's ms. Printing starts only after
 * every run is done, so each row reads results already gathered. The ratio column and the 30 ms
 * target are both taken against the median of kestrabin's own dialog.
 */
#include <unistd.h>

#include <memory>

#include "child_process.h"
#include "notice_contenders.h"
#include "round_order.h"
#include "scratch_dir.h"
#include "sections.h"
#include "stats.h"
#include "system_root.h"

namespace {

// Rounds of one run each, each round in a new order; one untimed run each
// first, so that every program starts from a warm page cache.
void run_rounds(MapWatch& watch, const std::vector<NoticeContender*>& all, int rounds) {
  // The warm run still records a time, so ms is cleared after it; without that, each program's
  // cold first run would count in its median and quantiles.
  for (NoticeContender* c : all) {
    run_notice(watch, *c, false);
    c->ms.clear();
  }
  RoundOrder order(all.size());
  for (int round = 0; round < rounds; ++round) {
    for (const std::size_t i : order.next()) {
      run_notice(watch, *all[i], false);
    }
  }
}

// The last column is this contender's median over kestrabin_ms: a 12.0 ms median against
// kestrabin's 8.0 ms prints 1.5. kestrabin's own row prints 1.0 whenever its median is nonzero.
void print_latency_row(const NoticeContender& c, double kestrabin_ms) {
  print_table_row({c.name, std::to_string(c.ms.size()), fixed(median(c.ms), 2),
                   fixed(quantile(c.ms, 0.1), 2), fixed(quantile(c.ms, 0.9), 2),
                   fixed(median(c.ms) / kestrabin_ms, 1)});
}

// Whether the next generation of zenity can be timed: its root is there, and
// this process may bind our trees into it (as root), which it then does.
bool can_enter(const std::string& root) {
  // The cheap checks come first. share_with_root runs last because it changes this process: it
  // moves it into a mount namespace of its own and binds /dev, /proc, /sys, /tmp and the shared
  // trees into the root, and the chrooted children then see those mounts.
  return !root.empty() && file_exists(root + "/usr/bin/zenity") && geteuid() == 0 &&
         share_with_root(root, shared_with_roots());
}

// How much later kestrabin's notice through a zenity maps than that zenity's
// own, and the target row saying so.
void compare_with_zenity(const NoticeContender& through, const NoticeContender& zenity,
                         const std::string& generation, Targets& targets) {
  // The ratio is the median through zenity over zenity's own median: 33 ms against 30 ms gives
  // 1.100, which passes, since the test is <= 1.10.
  constexpr double kMostAbove = 1.10;
  const double ratio = median(through.ms) / median(zenity.ms);
  targets.add("notice through " + generation + " at most 1.10 x its own start (median)",
              fixed(ratio, 3) + " x", ratio <= kMostAbove);
}

}  // namespace

void notice_latency(const Options& o, Targets& targets) {
  const XServer server;
  MapWatch watch(server.display());
  // Without a working watch nothing is run or printed, and no target is added.
  if (!can_watch(server, watch)) {
    return;
  }
  NoticeContenders notices = notice_contenders(o, server);
  std::vector<NoticeContender*> all{&notices.own_dialog, &notices.desktop_dialog, &notices.zenity,
                                    &notices.xmessage};
  // Left empty when can_enter fails. Its members' addresses go into `all`, so it must live until
  // the rows are printed.
  std::unique_ptr<NextZenityContenders> next;
  if (can_enter(o.debian13_root)) {
    next = std::make_unique<NextZenityContenders>(next_zenity_contenders(o, server));
    all.insert(all.end(), {&next->desktop_dialog, &next->zenity});
  }
  run_rounds(watch, all, o.notice_rounds);

  print_heading("4. Notice latency under Xvfb");
  print_paragraph(
      "Spawn to the MapNotify of the program's top-level window, seen by our own client "
      "selecting SubstructureNotify on the root; no window manager. kestrabin patches a file "
      "and shows its notice either way: its own X dialog (no dialog tool on its PATH) or "
      "zenity (found on its PATH, as on a desktop); both are dismissed with WM_DELETE_WINDOW "
      "and must exit 0 with the file patched. zenity and xmessage show the same text and "
      "caption and are ended with SIGTERM. Milliseconds.");
  print_table_head({"Contender", "runs", "median", "p10", "p90", "x kestrabin"});
  const double k_ms = median(notices.own_dialog.ms);
  for (const NoticeContender* c : all) {
    print_latency_row(*c, k_ms);
  }
  end_table();
  print_paragraph(
      "zenity, by itself and through kestrabin, ran with NO_AT_BRIDGE=1, GDK_BACKEND=x11, "
      "DBUS_SESSION_BUS_ADDRESS=disabled:, GSETTINGS_BACKEND=memory and a scratch HOME "
      "and XDG_RUNTIME_DIR (no session bus, no accessibility bus, no dconf). zenity 4 (GTK 4 "
      "and libadwaita) is Debian 13's, run with kestrabin in that system's root "
      "(scripts/debian13-root.sh), both started by chroot(8); kestrabin reads which GTK a "
      "zenity is linked against from its file, not by running it.");
  compare_with_zenity(notices.desktop_dialog, notices.zenity, "zenity on GTK 3", targets);
  // When zenity 4 was not run, its target is still added, failing, with the reason as its value,
  // so a missing root shows in the results instead of vanishing.
  if (next) {
    compare_with_zenity(next->desktop_dialog, next->zenity, "zenity 4", targets);
  } else {
    targets.add("notice through zenity 4 at most 1.10 x its own start (median)",
                "not run: no Debian 13 root, or not root", false);
  }
  targets.add("notice mapped within 30 ms (median), kestrabin's own dialog", fixed(k_ms, 2) + " ms",
              k_ms <= 30.0);
}
