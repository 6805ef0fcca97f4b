// The Windows installer under Wine's own msiexec, as a user or an
// administrator who deploys it meets it: a silent install for the current
// user, the program reached through the desktop shortcut (a drop onto it) and
// through Explorer's verb, a newer version installed over it, an older one
// refused, and a silent uninstall that leaves the user's folders and registry
// as they were before the install. No display: each run's notice fails at once
// and the program ends with its status. Apart from those: either build's
// installer over the other's, in a 64-bit prefix (a run of its own, left out
// with the 32-bit runs), and the installer's pages on a display, read, saved
// and pressed through USER32 (tests/programs/installer_dialog-win32.cc).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "child_process.h"
#include "console_window.h"
#include "expected_outcomes.h"
#include "scratch_dir.h"
#include "shortcut_info.h"
#include "windows_build.h"
#include "wine_prefix.h"
#include "wine_suite.h"
#include "x_server.h"

namespace {

using namespace std::chrono_literals;

const WindowsBuild& kBuild = windows_build_under_test();
const std::string kIcon = KESTRABIN_ICON;
// Versions at either end of what an installer can carry (cmake/msi.cmake):
// newer and older than any version this tree builds.
const std::string kNewerVersion = "21271231.2359";
const std::string kOlderVersion = "20000101.0000";
// How msiexec ends when the install stops (ERROR_INSTALL_FAILURE, 1603) or
// the user cancels it (ERROR_INSTALL_USEREXIT, 1602), in the eight bits a
// Unix status keeps.
constexpr int kInstallFailure = 1603 & 0xFF;
constexpr int kUserExit = 1602 & 0xFF;
const std::string kName = "Kestrabin";
const std::string kVerb = "Set SWF Version to 9";
const std::string kVerbKey =
    R"(HKEY_CURRENT_USER\Software\Classes\SystemFileAssociations\.swf\shell\Kestrabin)";
const std::string kAppsEntryKey =
    R"(HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrabin)";
// The registry an install may touch: the user's, and where Windows keeps
// the machine's classes, list of apps and Windows Installer's bookkeeping
// (of a per-user product too). Not the rest of the machine's, which Wine's
// own services fill in at their own pace (its network cards, for one).
// A 64-bit prefix keeps a 32-bit installer's bookkeeping apart, under
// Wow6432Node.
std::vector<std::string> registry_roots() {
  std::vector<std::string> roots{"HKEY_CURRENT_USER", R"(HKEY_LOCAL_MACHINE\Software\Classes)",
                                 R"(HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion)"};
  if (kBuild.prefix_arch == "win64") {
    roots.emplace_back(
        R"(HKEY_LOCAL_MACHINE\Software\Wow6432Node\Microsoft\Windows\CurrentVersion)");
  }
  return roots;
}
const std::string kPublisher = "The Kestrabin developers";
const std::string kComments = "Sets the version byte of a SWF file to 9";

using wine_suite::g_prefix;

using wine_suite::in_quotes;

// A string value as regedit exports it: its name (@ for the key's default)
// and its data, with backslashes and quotes escaped.
std::string exported_value(const std::string& name, const std::string& data) {
  std::string escaped;
  for (const char c : data) {
    if (c == '\\' || c == '"') {
      escaped += '\\';
    }
    escaped += c;
  }
  return (name.empty() ? std::string("@") : in_quotes(name)) + "=" + in_quotes(escaped);
}

// regedit's export is UTF-16LE with a byte-order mark; the suite reads UTF-8.
std::string utf8_of_utf16le(const std::string& bytes) {
  std::string out;
  for (std::size_t at = 2; at + 1 < bytes.size(); at += 2) {
    char32_t unit = static_cast<unsigned char>(bytes[at]) |
                    static_cast<char32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
    if (unit >= 0xD800 && unit < 0xDC00 && at + 3 < bytes.size()) {
      const char32_t low = static_cast<unsigned char>(bytes[at + 2]) |
                           static_cast<char32_t>(static_cast<unsigned char>(bytes[at + 3])) << 8;
      unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
      at += 2;
    }
    if (unit < 0x80) {
      out += static_cast<char>(unit);
    } else if (unit < 0x800) {
      out += static_cast<char>(0xC0 | unit >> 6);
      out += static_cast<char>(0x80 | (unit & 0x3F));
    } else if (unit < 0x10000) {
      out += static_cast<char>(0xE0 | unit >> 12);
      out += static_cast<char>(0x80 | (unit >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (unit & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | unit >> 18);
      out += static_cast<char>(0x80 | (unit >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (unit >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (unit & 0x3F));
    }
  }
  return out;
}

// What a run may change, as lines that can be compared: every file and
// folder under the user's folders, the machine's shared ones and Windows
// Installer's cache ("drive_c/..." and "home/...", folders ending in "/"),
// and every key ("[KEY]") and value ("[KEY] NAME=DATA") of the registry roots.
struct PrefixState {
  std::set<std::string> files;
  std::set<std::string> registry;
};

// The lines of `after` that `before` does not have.
std::vector<std::string> added(const std::set<std::string>& before,
                               const std::set<std::string>& after) {
  std::vector<std::string> lines;
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                      std::back_inserter(lines));
  return lines;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += "\n  " + line;
  }
  return text;
}

// The entries of the list of apps named Kestrabin, in either registry, by
// key, each with the version it shows: the visible ones, or (`hidden`)
// Windows Installer's own (SystemComponent), one a registered product.
std::map<std::string, std::string> apps_entries(const PrefixState& state,
                                                bool hidden_ones = false) {
  constexpr std::string_view kDisplayVersion = R"("DisplayVersion"=")";
  std::map<std::string, std::string> versions;
  std::set<std::string> named;
  std::set<std::string> hidden;
  for (const std::string& line : state.registry) {
    const auto close = line.find("] ");
    if (line.find(R"(\CurrentVersion\Uninstall\)") == std::string::npos ||
        close == std::string::npos) {
      continue;
    }
    const std::string key = line.substr(1, close - 1);
    const std::string value = line.substr(close + 2);
    if (value == exported_value("DisplayName", kName)) {
      named.insert(key);
    } else if (value == R"("SystemComponent"=dword:00000001)") {
      hidden.insert(key);
    } else if (value.starts_with(kDisplayVersion) && value.ends_with('"')) {
      versions[key] =
          value.substr(kDisplayVersion.size(), value.size() - kDisplayVersion.size() - 1);
    }
  }
  std::map<std::string, std::string> entries;
  for (const std::string& key : named) {
    if (hidden.contains(key) == hidden_ones) {
      entries[key] = versions[key];
    }
  }
  return entries;
}

class Installer : public testing::Test {
 protected:
  void SetUp() override {
    for (const std::string& program :
         {kBuild.exe, kBuild.shell_execute, kBuild.shortcut_info, kBuild.installer}) {
      if (!file_exists(program)) {
        GTEST_SKIP() << program << " is not built: the " << kBuild.name << " preset makes it";
      }
    }
    ASSERT_TRUE(g_prefix != nullptr && g_prefix->ready()) << "wineboot failed:\n"
                                                          << g_prefix->boot_log();
    ask_folders();
    if (HasFatalFailure()) {
      return;
    }
    // On Windows the user's Desktop and Send To folders are never empty: each
    // holds a desktop.ini. Wine's msi removes a shortcut's folder with the
    // shortcut when nothing else is left in it.
    for (const std::string& folder : {desktop_, send_to_}) {
      write_file(unix_path(folder + R"(\desktop.ini)"), "[.ShellClassInfo]\r\n");
    }
    before_ = state();
  }

  void TearDown() override {
    if (g_prefix != nullptr && !installed_.empty()) {
      [[maybe_unused]] const ChildResult removed = msiexec({"/x", installed_, "/qn"});
    }
  }

  [[nodiscard]] ChildResult wine(const std::vector<std::string>& args,
                                 const std::vector<std::string>& extra_environment = {}) const {
    return wine_suite::run_in_prefix(args, dir_.path(), 120s, extra_environment);
  }

  // msiexec with `args`; a failure's log (/l*v) is in the result's output.
  [[nodiscard]] ChildResult msiexec(std::vector<std::string> args) const {
    const std::string log = dir_ / "msiexec.log";
    std::filesystem::remove(log);
    args.insert(args.begin(), "msiexec");
    args.insert(args.end(), {"/l*v", windows_path(log)});
    ChildResult run = wine(args);
    if (run.exit_code != 0 && file_exists(log)) {
      run.out += "\nmsiexec's log:\n" + read_file(log);
    }
    return run;
  }

  // Installs `msi` silently (its Unix path); true when msiexec said so.
  ::testing::AssertionResult install(const std::string& msi) {
    const ChildResult run = msiexec({"/i", windows_path(msi), "/qn"});
    if (run.exit_code != 0) {
      return ::testing::AssertionFailure()
             << "msiexec /i " << msi << " ended with " << run.exit_code << run.out << run.err;
    }
    installed_ = windows_path(msi);
    return ::testing::AssertionSuccess();
  }

  ::testing::AssertionResult uninstall() {
    const ChildResult run = msiexec({"/x", installed_, "/qn"});
    if (run.exit_code != 0) {
      return ::testing::AssertionFailure()
             << "msiexec /x ended with " << run.exit_code << run.out << run.err;
    }
    installed_.clear();
    return ::testing::AssertionSuccess();
  }

  // An installer of another version, made as the build makes its own, from
  // the same program; its readme says which it is.
  [[nodiscard]] std::string other_installer(const std::string& version) const {
    const std::string readme = dir_ / ("README-" + version + ".txt");
    write_file(readme, read_file(kBuild.readme) + "Installer test build " + version + "\r\n");
    std::string msi = dir_ / ("kestrabin-" + version + ".msi");
    ChildOptions options;
    options.environment = {"PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8"};
    const ChildResult made =
        run_child({KESTRABIN_CMAKE, "-DVERSION=" + version, "-DREADME=" + readme, "-DOUTPUT=" + msi,
                   "-P", kBuild.make_installer},
                  options, 120s);
    EXPECT_EQ(made.exit_code, 0) << made.out << made.err;
    return msi;
  }

  // The user's folders, as Windows programs in the prefix name them.
  void ask_folders() {
    const std::string line =
        wine({"cmd", "/c", "echo %USERPROFILE%^|%APPDATA%^|%LOCALAPPDATA%"}).out;
    const auto first = line.find('|');
    const auto second = line.find('|', first + 1);
    ASSERT_NE(second, std::string::npos) << line;
    const std::string profile = line.substr(0, first);
    const std::string appdata = line.substr(first + 1, second - first - 1);
    const std::string local = line.substr(second + 1, line.find_first_of("\r\n") - second - 1);
    desktop_ = profile + R"(\Desktop)";
    start_menu_ = appdata + R"(\Microsoft\Windows\Start Menu\Programs\Kestrabin)";
    send_to_ = appdata + R"(\Microsoft\Windows\SendTo)";
    install_dir_ = local + R"(\Programs\Kestrabin)";
  }

  // A path on the prefix's drive C: (or on Z:) as we see it; the Desktop
  // is a link into the prefix's home, which the prefix made at its boot.
  [[nodiscard]] static std::string unix_path(const std::string& windows) {
    std::string rest = windows.substr(3);
    std::replace(rest.begin(), rest.end(), '\\', '/');
    if (windows.starts_with("Z:")) {
      return "/" + rest;
    }
    return g_prefix->path() + "/drive_c/" + rest;
  }

  [[nodiscard]] std::string installed_program() const { return install_dir_ + R"(\kestrabin.exe)"; }

  // The registry roots as regedit exports them, one line per key and value.
  void add_registry(std::set<std::string>& lines) const {
    const std::string file = dir_ / "export.reg";
    for (const std::string& root : registry_roots()) {
      const ChildResult run = wine({"regedit", "/E", windows_path(file), root});
      EXPECT_EQ(run.exit_code, 0) << "regedit /E " << root << ": " << run.out << run.err;
      const std::string text = utf8_of_utf16le(read_file(file));
      std::string key;
      std::string value;
      std::size_t at = 0;
      while (at < text.size()) {
        auto end = text.find("\r\n", at);
        if (end == std::string::npos) {
          end = text.size();
        }
        value += text.substr(at, end - at);
        at = end + 2;
        // Long binary values go on over lines that end in a backslash.
        if (value.ends_with("\\") && value.find('=') != std::string::npos &&
            !value.starts_with("[")) {
          value.pop_back();
          continue;
        }
        if (value.starts_with("[")) {
          key = value;
          lines.insert(key);
        } else if (!value.empty() && !key.empty()) {
          lines.insert(std::string(key).append(1, ' ').append(value));
        }
        value.clear();
      }
    }
  }

  [[nodiscard]] PrefixState state() const {
    PrefixState state;
    const std::string root = g_prefix->path();
    for (const char* top :
         {"drive_c/users", "drive_c/ProgramData", "drive_c/windows/Installer", "home"}) {
      std::error_code missing;
      for (auto entry = std::filesystem::recursive_directory_iterator(root + "/" + top, missing);
           entry != std::filesystem::recursive_directory_iterator(); ++entry) {
        std::string path = entry->path().string().substr(root.size() + 1);
        if (entry->is_directory() && !entry->is_symlink()) {
          path += "/";
        }
        state.files.insert(path);
      }
    }
    add_registry(state.registry);
    return state;
  }

  ScratchDir dir_;
  std::string desktop_;
  std::string start_menu_;
  std::string send_to_;
  std::string install_dir_;
  std::string installed_;  // the installer to remove again, if a test left it installed
  PrefixState before_;
};

// Windows Installer's registration of each product installed for the user:
// one key a product.
std::set<std::string> registered_products(const PrefixState& state) {
  const std::string products = R"([HKEY_CURRENT_USER\Software\Microsoft\Installer\Products\)";
  std::set<std::string> keys;
  for (const std::string& line : state.registry) {
    if (line.starts_with(products) && line.ends_with("]") &&
        line.find('\\', products.size()) == std::string::npos) {
      keys.insert(line);
    }
  }
  return keys;
}

// Files, shortcuts with their target and icon (the Start menu's in a
// Kestrabin folder, with the readme and the licence), the verb with the
// values the Explorer script writes, and one entry in the list of apps with
// the program's version, publisher, description, icon and size, without
// Modify or Repair or a help link.
TEST_F(Installer, PutsEverythingInPlaceForTheCurrentUser) {
  ASSERT_TRUE(install(kBuild.installer));

  EXPECT_EQ(read_file(unix_path(installed_program())), read_file(kBuild.exe));
  EXPECT_EQ(read_file(unix_path(install_dir_ + R"(\README.txt)")), read_file(kBuild.readme));
  EXPECT_TRUE(file_exists(unix_path(install_dir_ + R"(\LICENSE.txt)")));

  for (const std::string& folder : {desktop_, start_menu_, send_to_}) {
    SCOPED_TRACE(folder);
    const std::map<std::string, std::string> link =
        wine_suite::shortcut_fields(folder + R"(\Kestrabin.lnk)", dir_.path());
    EXPECT_EQ(link.at(shortcut_info::kTarget), installed_program());
    EXPECT_EQ(link.at(shortcut_info::kArguments), "");
    EXPECT_EQ(link.at(shortcut_info::kDescription), kVerb);
    // The icon is the program's, as Windows Installer keeps it for the shortcut.
    const std::string& icon = link.at(shortcut_info::kIcon);
    ASSERT_TRUE(icon.ends_with(",0")) << icon;
    EXPECT_EQ(read_file(unix_path(icon.substr(0, icon.size() - 2))), read_file(kIcon)) << icon;
  }
  for (const char* document : {"README", "LICENSE"}) {
    const std::map<std::string, std::string> link =
        wine_suite::shortcut_fields(start_menu_ + "\\" + document + ".lnk", dir_.path());
    EXPECT_EQ(link.at(shortcut_info::kTarget), install_dir_ + "\\" + document + ".txt");
  }

  // The verb's values, as add-to-explorer.cmd writes them.
  const PrefixState after = state();
  const std::string program = installed_program();
  for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
           {kVerbKey, exported_value("", kVerb)},
           {kVerbKey, exported_value("MultiSelectModel", "Single")},
           {kVerbKey, exported_value("Icon", in_quotes(program) + ",0")},
           {kVerbKey + R"(\command)",
            exported_value("", in_quotes(program) + " " + in_quotes("%1"))},
           {kAppsEntryKey, exported_value("Publisher", kPublisher)},
           {kAppsEntryKey, exported_value("Comments", kComments)},
           {kAppsEntryKey, exported_value("DisplayIcon", program + ",0")},
           {kAppsEntryKey, R"("NoModify"=dword:00000001)"},
           {kAppsEntryKey, R"("NoRepair"=dword:00000001)"}}) {
    EXPECT_TRUE(after.registry.contains(std::string(1, '[').append(key).append("] ").append(value)))
        << key << ": " << value;
  }

  const std::map<std::string, std::string> entries = apps_entries(after);
  ASSERT_EQ(entries.size(), 1U);
  EXPECT_EQ(entries.begin()->first, kAppsEntryKey);
  EXPECT_EQ(entries.begin()->second, KESTRABIN_VERSION);
  const auto size =
      std::find_if(after.registry.begin(), after.registry.end(), [](const auto& line) {
        return line.starts_with("[" + kAppsEntryKey + "] \"EstimatedSize\"=dword:");
      });
  ASSERT_NE(size, after.registry.end());
  EXPECT_NE(size->substr(size->size() - 8), "00000000") << *size;
  for (const std::string& line : after.registry) {
    EXPECT_FALSE(line.starts_with("[" + kAppsEntryKey + "] \"HelpLink\"") ||
                 line.starts_with("[" + kAppsEntryKey + "] \"URLInfoAbout\""))
        << line;
  }
}

// The program installed patches a movie through the verb's command line, as
// Explorer runs it on a name with blanks and letters outside ASCII, and
// through the desktop shortcut, as a drop onto the icon does.
TEST_F(Installer, TheVerbAndTheDesktopIconPatchMovies) {
  ASSERT_TRUE(install(kBuild.installer));
  const std::string movie = dir_ / "mon film été ムービー.swf";
  write_file(movie, "FWS\x05");
  const ChildResult query = wine({"reg", "query", kVerbKey + R"(\command)", "/ve"});
  const auto data = query.out.find(in_quotes(installed_program()));
  ASSERT_NE(data, std::string::npos) << query.out << query.err;
  std::string command = query.out.substr(data, query.out.find("\r\n", data) - data);
  const auto placeholder = command.find("%1");
  ASSERT_NE(placeholder, std::string::npos) << command;
  command.replace(placeholder, 2, windows_path(movie));

  // cmd takes the line from a variable, so nothing quotes it again.
  const ChildResult run =
      wine({"cmd", "/c", "%KESTRABIN_COMMAND%"}, {"KESTRABIN_COMMAND=" + command});

  EXPECT_EQ(run.exit_code, status::kPatched) << command << "\n" << run.out << run.err;
  EXPECT_EQ(read_file(movie), "FWS\x09");
  EXPECT_TRUE(wine_suite::shortcut_patches(desktop_ + R"(\Kestrabin.lnk)", dir_ / "dropped été.swf",
                                           dir_.path()));
}

// A newer installer replaces the installed version in place: one entry, the
// new files. An older one is refused and changes nothing. Removing the
// newer leaves nothing of either.
TEST_F(Installer, ReplacesAnOlderVersionAndRefusesToGoBack) {
  const std::string newer = other_installer(kNewerVersion);
  const std::string older = other_installer(kOlderVersion);
  ASSERT_TRUE(install(kBuild.installer));

  ASSERT_TRUE(install(newer));
  const PrefixState upgraded = state();
  const std::map<std::string, std::string> entries = apps_entries(upgraded);
  ASSERT_EQ(entries.size(), 1U);
  EXPECT_EQ(entries.begin()->second, kNewerVersion);
  EXPECT_EQ(read_file(unix_path(install_dir_ + R"(\README.txt)")),
            read_file(dir_ / ("README-" + kNewerVersion + ".txt")));
  EXPECT_TRUE(file_exists(unix_path(installed_program())));
  EXPECT_EQ(wine_suite::shortcut_fields(desktop_ + R"(\Kestrabin.lnk)", dir_.path())
                .at(shortcut_info::kTarget),
            installed_program());

  const ChildResult refused = msiexec({"/i", windows_path(older), "/qn"});
  EXPECT_EQ(refused.exit_code, kInstallFailure) << refused.out << refused.err;
  const PrefixState after_refusal = state();
  EXPECT_EQ(added(upgraded.files, after_refusal.files), std::vector<std::string>{});
  EXPECT_EQ(added(after_refusal.files, upgraded.files), std::vector<std::string>{});
  EXPECT_EQ(added(upgraded.registry, after_refusal.registry), std::vector<std::string>{});
  EXPECT_EQ(added(after_refusal.registry, upgraded.registry), std::vector<std::string>{});

  ASSERT_TRUE(uninstall());
  EXPECT_EQ(apps_entries(state()), (std::map<std::string, std::string>{}));
}

// Uninstalled silently, the installer leaves the user's folders and the
// registry as they were before it, but for the empty folders and keys that
// Windows Installer keeps for its own bookkeeping.
TEST_F(Installer, UninstallLeavesNothing) {
  ASSERT_TRUE(install(kBuild.installer));
  const PrefixState installed = state();
  ASSERT_FALSE(added(before_.files, installed.files).empty());

  ASSERT_TRUE(uninstall());
  const PrefixState after = state();

  EXPECT_EQ(added(after.files, before_.files), std::vector<std::string>{})
      << "removed, not put back";
  EXPECT_EQ(added(after.registry, before_.registry), std::vector<std::string>{})
      << "removed, not put back";
  std::vector<std::string> left;
  std::vector<std::string> kept_by_windows_installer;
  for (const std::string& line : added(before_.files, after.files)) {
    (line.ends_with("/Installer/") ? kept_by_windows_installer : left).push_back(line);
  }
  for (const std::string& line : added(before_.registry, after.registry)) {
    const bool bookkeeping =
        line.starts_with(R"([HKEY_CURRENT_USER\Software\Microsoft\Installer)") ||
        line.starts_with(
            R"([HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Installer)");
    // A key alone: any value left in it would be a line of its own.
    (bookkeeping && line.ends_with("]") ? kept_by_windows_installer : left).push_back(line);
  }
  EXPECT_EQ(left, std::vector<std::string>{}) << "left behind:" << joined(left);
  std::cout << "Installed: " << added(before_.files, installed.files).size()
            << " files and folders, " << added(before_.registry, installed.registry).size()
            << " registry keys and values; after the uninstall, only Windows Installer's own "
               "empty folders and keys remain:"
            << joined(kept_by_windows_installer) << "\n";
}

// Either build's installer takes the other's place, and the same one again
// its own: after each install, one product registered, one entry in the list
// of apps and that build's program; after the uninstall, none. In a 64-bit
// prefix, the only one where both builds install.
class BothBuilds : public Installer {};

TEST_F(BothBuilds, EitherReplacesTheOtherAndOneUninstallRemovesIt) {
  if (kBuild.prefix_arch != "win64") {
    GTEST_SKIP() << "both builds install only in a 64-bit prefix: run it as the win64 build";
  }
  const WindowsBuild& win32 = windows_build_named("win32");
  const WindowsBuild& win64 = windows_build_named("win64");
  for (const WindowsBuild* build : {&win32, &win64}) {
    if (!file_exists(build->installer)) {
      GTEST_SKIP() << build->installer << " is not built: the " << build->name
                   << " preset makes it";
    }
  }
  for (const WindowsBuild* build : {&win32, &win64, &win32, &win32, &win64}) {
    SCOPED_TRACE("after " + build->name + "'s installer");
    ASSERT_TRUE(install(build->installer));
    const PrefixState now = state();
    const std::set<std::string> products = registered_products(now);
    EXPECT_EQ(products.size(), 1U) << joined({products.begin(), products.end()});
    EXPECT_EQ(apps_entries(now, true).size(), 1U);
    const std::map<std::string, std::string> entries = apps_entries(now);
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_EQ(entries.begin()->first, kAppsEntryKey);
    // Compared whole, but not printed: a program's bytes say nothing in a log.
    EXPECT_TRUE(read_file(unix_path(installed_program())) == read_file(build->exe))
        << "the installed program is not " << build->exe;
  }

  ASSERT_TRUE(uninstall());
  const PrefixState after = state();
  EXPECT_EQ(registered_products(after), std::set<std::string>{});
  EXPECT_EQ(apps_entries(after, true), (std::map<std::string, std::string>{}));
  EXPECT_EQ(apps_entries(after), (std::map<std::string, std::string>{}));
  EXPECT_FALSE(file_exists(unix_path(installed_program())));
}

// The installer run as a double-click runs it, with its pages, on a display
// of its own (Xvfb, no window manager: Wine draws the frames). Each page is
// read through USER32, saved as a picture in the suite's folder, and pressed
// as a user would.
class InstallerPages : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!file_exists(kBuild.installer) || !file_exists(page_reader())) {
      return;
    }
    server_ = std::make_unique<XServer>();
    if (server_->running()) {
      prefix_ = std::make_unique<WinePrefix>(kBuild, server_->display());
      managed_off_ =
          prefix_->set_registry_value(R"(HKCU\Software\Wine\X11 Driver)", "Managed", "N");
    }
  }
  static void TearDownTestSuite() {
    prefix_.reset();
    server_.reset();
  }

  void SetUp() override {
    for (const std::string& file : {kBuild.installer, page_reader()}) {
      if (!file_exists(file)) {
        GTEST_SKIP() << file << " is not built: the " << kBuild.name << " preset makes it";
      }
    }
    ASSERT_TRUE(server_->running()) << "Xvfb did not start";
    ASSERT_TRUE(prefix_ != nullptr && prefix_->ready()) << "wineboot failed";
    ASSERT_TRUE(managed_off_);
    const std::string local = run({"cmd", "/c", "echo %LOCALAPPDATA%"}).out;
    install_dir_ = local.substr(0, local.find_first_of("\r\n")) + R"(\Programs\Kestrabin)";
  }

  void TearDown() override {
    if (prefix_ != nullptr && prefix_->ready()) {
      [[maybe_unused]] const ChildResult removed =
          run({"msiexec", "/x", windows_path(kBuild.installer), "/qn"});
    }
  }

  // The test-only reader of pages, built beside the build's other ones.
  static std::string page_reader() {
    return (std::filesystem::path(kBuild.shortcut_info).parent_path() / "installer_dialog.exe")
        .string();
  }

  // A path on the prefix's drive C: as we see it.
  [[nodiscard]] static std::string unix_path(const std::string& windows) {
    std::string rest = windows.substr(3);
    std::replace(rest.begin(), rest.end(), '\\', '/');
    return prefix_->path() + "/drive_c/" + rest;
  }

  [[nodiscard]] ChildOptions options() const {
    ChildOptions options;
    options.environment = prefix_->environment();
    options.working_directory = dir_.path();
    return options;
  }

  [[nodiscard]] ChildResult run(const std::vector<std::string>& args) const {
    return run_child(prefix_->command(args), options(), 120s);
  }

  [[nodiscard]] std::unique_ptr<ChildProcess> start(const std::vector<std::string>& args) const {
    return std::make_unique<ChildProcess>(prefix_->command(args), options());
  }

  [[nodiscard]] std::vector<std::string> page_args(const std::string& mark, const std::string& name,
                                                   const std::string& button = {}) const {
    std::vector<std::string> args{page_reader(), "Kestrabin Setup", mark,
                                  windows_path(dir_ / (name + ".bmp"))};
    if (!button.empty()) {
      args.push_back(button);
    }
    return args;
  }

  // The texts of the page `name` (one a line), saved as
  // installer-page-NAME-BUILD.png in the suite's folder, where it must show
  // more than a blank window.
  void check_shot(const std::string& name) {
    const std::string shot = "installer-page-" + name + "-" + kBuild.name + ".png";
    const ChildResult converted = run_child({"/usr/bin/convert", dir_ / (name + ".bmp"), shot});
    ASSERT_EQ(converted.exit_code, 0) << converted.err;
    const std::string colours = run_child({"/usr/bin/convert", shot, "-format", "%k", "info:"}).out;
    EXPECT_GE(std::stoi(colours.empty() ? "0" : colours), 3) << shot << " looks blank";
  }

  // Waits for the page that shows `mark`, reads it, saves it and, when
  // `button` is given, presses it.
  std::string page(const std::string& mark, const std::string& name,
                   const std::string& button = {}) {
    const ChildResult read = run(page_args(mark, name, button));
    EXPECT_EQ(read.exit_code, 0) << name << ": " << read.out << read.err;
    check_shot(name);
    return read.out;
  }

  static std::unique_ptr<XServer> server_;
  static std::unique_ptr<WinePrefix> prefix_;
  static bool managed_off_;
  ScratchDir dir_;
  std::string install_dir_;
};

std::unique_ptr<XServer> InstallerPages::server_;
std::unique_ptr<WinePrefix> InstallerPages::prefix_;
bool InstallerPages::managed_off_ = false;

// What is installed where and under which licence, then the progress, then
// how to use it; the install is then in place. The progress page is up for
// as long as the install takes, a moment: it is watched for before the first
// page's button is pressed, and read; where it went before it was drawn, the
// install is made again (at most five times) for its picture.
TEST_F(InstallerPages, SayWhatGoesWhereThenHowToUseIt) {
  constexpr int kAttempts = 5;
  constexpr int kGoneBeforeDrawn = 3;  // installer_dialog's status
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    auto msiexec = start({"msiexec", "/i", windows_path(kBuild.installer)});

    const std::string welcome = page("&Install", "welcome");
    const std::string title = std::string("Install Kestrabin ") + KESTRABIN_VERSION + "\n";
    for (const std::string& text :
         {title, install_dir_ + "\\\n", std::string("README.txt"), std::string("LICENSE.txt"),
          std::string("MIT licence"), std::string("Start menu"), std::string("Send To"),
          std::string("Set SWF Version to 9")}) {
      EXPECT_NE(welcome.find(text), std::string::npos) << text << " not in:\n" << welcome;
    }
    auto progress_reader = std::make_unique<ChildProcess>(
        prefix_->command(page_args("Installing Kestrabin", "progress")), options());
    ASSERT_EQ(run(page_args("&Install", "welcome-pressed", "&Install")).exit_code, 0);
    const ChildResult progress = progress_reader->finish(90s);
    EXPECT_NE(progress.out.find("Installing Kestrabin\n"), std::string::npos) << progress.out;
    EXPECT_EQ(progress.out.find("Removing Kestrabin"), std::string::npos) << progress.out;

    const std::string finish = page("&Finish", "finish", "&Finish");
    EXPECT_NE(finish.find("Kestrabin is installed\n"), std::string::npos) << finish;
    EXPECT_NE(finish.find("To use it, drop a .swf file onto the Kestrabin icon on your desktop, "
                          "or use Send To or the right-click menu.\n"),
              std::string::npos)
        << finish;
    EXPECT_NE(finish.find("Start menu"), std::string::npos) << finish;
    EXPECT_EQ(finish.find("Kestrabin is removed"), std::string::npos) << finish;

    const ChildResult ended = msiexec->finish(60s);
    EXPECT_EQ(ended.exit_code, 0) << ended.out << ended.err;
    EXPECT_TRUE(read_file(unix_path(install_dir_ + R"(\kestrabin.exe)")) == read_file(kBuild.exe))
        << "the installed program is not " << kBuild.exe;
    if (progress.exit_code != kGoneBeforeDrawn) {
      EXPECT_EQ(progress.exit_code, 0) << progress.out << progress.err;
      check_shot("progress");
      return;
    }
    const ChildResult removed = run({"msiexec", "/x", windows_path(kBuild.installer), "/qn"});
    ASSERT_EQ(removed.exit_code, 0) << removed.out << removed.err;
  }
  ADD_FAILURE() << "the progress page went before it was drawn, " << kAttempts << " times";
}

// A drop onto the installed desktop icon of a movie whose path holds
// Cyrillic, Japanese and Latin-1 letters: the console window the run opens
// behind its notice shows the name in those letters, read back from the
// console (console_window), though its code page has none of them.
TEST_F(InstallerPages, ADropOnTheDesktopIconShowsTheNameInTheConsoleWindow) {
  // A Desktop as Windows keeps it, never empty: an earlier removal in this
  // prefix took the emptied folder away with its shortcut, leaving the
  // prefix's link to it (into the prefix's home) with nothing behind it.
  const std::string profile = run({"cmd", "/c", "echo %USERPROFILE%"}).out;
  const std::string desktop = profile.substr(0, profile.find_first_of("\r\n")) + R"(\Desktop)";
  std::filesystem::path folder_behind = unix_path(desktop);
  if (std::filesystem::is_symlink(folder_behind)) {
    folder_behind = folder_behind.parent_path() / std::filesystem::read_symlink(folder_behind);
  }
  std::filesystem::create_directories(folder_behind);
  write_file(folder_behind / "desktop.ini", "[.ShellClassInfo]\r\n");
  const ChildResult installed = run({"msiexec", "/i", windows_path(kBuild.installer), "/qn"});
  ASSERT_EQ(installed.exit_code, 0) << installed.out << installed.err;
  const std::string folder = dir_ / "My Movies ムービー Ünïcødé";
  std::filesystem::create_directory(folder);
  const std::string movie = folder + "/фильм é.swf";
  write_file(movie, "FWS\x05");

  const ChildResult read = run({kBuild.console_window, "Kestrabin", "drop",
                                desktop + R"(\Kestrabin.lnk)", in_quotes(windows_path(movie))});

  ASSERT_EQ(read.exit_code, 0) << read.out << read.err;
  const std::optional<console_window::Shown> shown = console_window::shown_of(read.out);
  ASSERT_TRUE(shown.has_value()) << read.out;
  EXPECT_EQ(shown->status, status::kPatched);
  EXPECT_EQ(shown->text, success_line(windows_path(movie), 5));
  EXPECT_EQ(read_file(movie), "FWS\x09");
}

// Cancelled on its first page, the installer says it installed nothing, and
// it did not.
TEST_F(InstallerPages, CancelledOnTheFirstPageInstallsNothing) {
  auto msiexec = start({"msiexec", "/i", windows_path(kBuild.installer)});
  [[maybe_unused]] const std::string welcome = page("Cancel", "welcome-cancelled", "Cancel");
  const std::string cancelled = page("&Finish", "cancelled", "&Finish");
  EXPECT_NE(cancelled.find("Kestrabin was not installed\n"), std::string::npos) << cancelled;

  const ChildResult ended = msiexec->finish(60s);
  EXPECT_EQ(ended.exit_code, kUserExit) << ended.out << ended.err;
  EXPECT_FALSE(std::filesystem::exists(unix_path(install_dir_)));
}

// Removed with its pages (as from the list of apps), the installer ends by
// saying so, and not with how to use it.
TEST_F(InstallerPages, RemovedWithItsPagesSaysItIsRemoved) {
  const ChildResult installed = run({"msiexec", "/i", windows_path(kBuild.installer), "/qn"});
  ASSERT_EQ(installed.exit_code, 0) << installed.out << installed.err;
  ASSERT_TRUE(file_exists(unix_path(install_dir_ + R"(\kestrabin.exe)")));

  auto msiexec = start({"msiexec", "/x", windows_path(kBuild.installer)});
  const std::string removed = page("&Finish", "removed", "&Finish");
  EXPECT_NE(removed.find("Kestrabin is removed\n"), std::string::npos) << removed;
  EXPECT_EQ(removed.find("Kestrabin is installed"), std::string::npos) << removed;
  EXPECT_EQ(removed.find("To use it"), std::string::npos) << removed;

  const ChildResult ended = msiexec->finish(60s);
  EXPECT_EQ(ended.exit_code, 0) << ended.out << ended.err;
  EXPECT_FALSE(std::filesystem::exists(unix_path(install_dir_)));
}

}  // namespace
