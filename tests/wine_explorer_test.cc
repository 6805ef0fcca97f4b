// The zip's Explorer scripts under Wine, as a user runs them from the unzipped
// folder: the context-menu entry and the Send To shortcut they add for the
// current user, each handing a movie to the program as Explorer does, a second
// run, a moved folder, and the removal. No display: each run's notice fails at
// once and it ends with its status.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "child_process.h"
#include "expected_outcomes.h"
#include "named_case.h"
#include "scratch_dir.h"
#include "shortcut_info.h"
#include "windows_build.h"
#include "wine_prefix.h"
#include "wine_suite.h"

namespace {

using namespace std::chrono_literals;

const WindowsBuild& kBuild = windows_build_under_test();
const std::string kScripts = KESTRABIN_WINDOWS_SCRIPTS;
// The verb, and the entry's key that names it.
const std::string kVerb = "Kestrabin";
const std::string kSwf = R"(HKCU\Software\Classes\SystemFileAssociations\.swf)";
const std::string kSwfShell = kSwf + R"(\shell)";
const std::string kKey = kSwfShell + R"(\)" + kVerb;
// Wine's shell reads neither the current user's classes (its HKEY_CLASSES_ROOT
// is the machine's alone) nor SystemFileAssociations: ShellExecuteEx with the
// verb finds nothing there (ERROR_BAD_EXE_FORMAT, Wine 8.0). To have the shell
// itself invoke the verb, a test copies the entry as the script wrote it under
// a class of the machine's that .swf files belong to in the test's prefix.
const std::string kMachineClasses = R"(HKLM\Software\Classes\)";
const std::string kTestClass = "KestrabinTestMovie";
const std::string kMachineSwf = kMachineClasses + ".swf";
const std::string kMachineClass = kMachineClasses + kTestClass;
const std::string kMachineVerb = kMachineClass + R"(\shell\)" + kVerb;

using wine_suite::g_prefix;

using wine_suite::in_quotes;

// The unzipped folder, its name with a blank, as a user might call it.
class ExplorerScripts : public testing::Test {
 protected:
  void SetUp() override {
    for (const std::string& program : {kBuild.exe, kBuild.shell_execute}) {
      if (!file_exists(program)) {
        GTEST_SKIP() << program << " is not built: the " << kBuild.name << " preset makes it";
      }
    }
    ASSERT_TRUE(g_prefix != nullptr && g_prefix->ready()) << "wineboot failed:\n"
                                                          << g_prefix->boot_log();
    unzip_into(folder_);
  }
  void TearDown() override {
    if (g_prefix != nullptr) {
      for (const std::string& key : {kSwf, kMachineSwf, kMachineClass}) {
        [[maybe_unused]] const ChildResult removed = wine({"reg", "delete", key, "/f"});
      }
      std::filesystem::remove(send_to_shortcut().unix);
    }
  }

  static void unzip_into(const std::string& folder) {
    std::filesystem::create_directory(folder);
    std::filesystem::copy_file(kBuild.exe, folder + "/kestrabin.exe");
    for (const char* script : {"add-to-explorer.cmd", "remove-from-explorer.cmd", "send-to.js"}) {
      std::filesystem::copy_file(kScripts + "/" + script, folder + "/" + script);
    }
  }

  [[nodiscard]] ChildResult wine(const std::vector<std::string>& args,
                                 const std::vector<std::string>& extra_environment = {}) const {
    return wine_suite::run_in_prefix(args, dir_.path(), 60s, extra_environment);
  }

  // Asks the shell to do to `file` (a Windows path) what Explorer does: the
  // verb, or with an empty one a double-click (with `parameters` as a drop's
  // files).
  [[nodiscard]] ChildResult shell_execute(const std::string& verb, const std::string& file,
                                          const std::string& parameters = "") const {
    std::vector<std::string> args{kBuild.shell_execute, verb, file};
    if (!parameters.empty()) {
      args.push_back(parameters);
    }
    return wine(args);
  }

  // Runs one of the scripts in `folder` as a double-click does; a failure
  // shows what it printed.
  [[nodiscard]] ::testing::AssertionResult script_succeeds(const std::string& folder,
                                                           const std::string& script) const {
    const ChildResult run = shell_execute("", windows_path(folder + "/" + script));
    if (run.exit_code == 0) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << script << " ended with " << run.exit_code
                                         << (run.timed_out ? " (timed out)" : "") << ":\n"
                                         << run.out << run.err;
  }

  // The Send To shortcut, in the user's Send To folder on drive C: its path
  // as Windows programs see it, and as we do. Asked of the suite's one prefix
  // once.
  struct Shortcut {
    std::string windows;
    std::string unix;
  };
  [[nodiscard]] const Shortcut& send_to_shortcut() const {
    static const Shortcut shortcut = [this] {
      std::string appdata = wine({"cmd", "/c", "echo %APPDATA%"}).out;
      appdata.erase(appdata.find_last_not_of("\r\n") + 1);
      Shortcut found{appdata + R"(\Microsoft\Windows\SendTo\Kestrabin.lnk)",
                     g_prefix->path() + "/drive_c"};
      // C:\users\... under the prefix's drive_c.
      std::string rest = found.windows.substr(2);
      std::replace(rest.begin(), rest.end(), '\\', '/');
      found.unix += rest;
      return found;
    }();
    return shortcut;
  }

  // Sends `movie` to Kestrabin as Send To does.
  [[nodiscard]] ::testing::AssertionResult send_to_patches(const std::string& movie) const {
    return wine_suite::shortcut_patches(send_to_shortcut().windows, movie, dir_.path());
  }

  // Has the shell itself invoke the verb on `movie` (made a version 5 movie),
  // once the entry is where Wine's shell looks for it (see kMachineClass):
  // the program the entry names patches it.
  [[nodiscard]] ::testing::AssertionResult the_verb_patches(const std::string& movie) const {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"reg", "add", kMachineSwf, "/ve", "/d", kTestClass, "/f"},
          {"reg", "copy", kKey, kMachineVerb, "/s", "/f"}}) {
      const ChildResult run = wine(args);
      if (run.exit_code != 0) {
        return ::testing::AssertionFailure()
               << args[1] << " " << args[2] << ": " << run.out << run.err;
      }
    }
    write_file(movie, "FWS\x05");
    const ChildResult run = shell_execute(kVerb, windows_path(movie));
    if (run.exit_code != status::kPatched || read_file(movie) != "FWS\x09") {
      return ::testing::AssertionFailure()
             << "the verb ended with " << run.exit_code << ": " << run.out << run.err;
    }
    return ::testing::AssertionSuccess();
  }

  // What `reg query` prints of one value of the entry (/ve: its default); empty
  // when the value is not there.
  [[nodiscard]] std::string value_of(const std::string& subkey, const std::string& name) const {
    std::vector<std::string> args{"reg", "query", kKey + subkey};
    if (name.empty()) {
      args.emplace_back("/ve");
    } else {
      args.insert(args.end(), {"/v", name});
    }
    const ChildResult run = wine(args);
    if (run.exit_code != 0) {
      return "";
    }
    // "    NAME    REG_SZ    DATA\r\n": the data after the type.
    const auto type = run.out.find("REG_SZ");
    if (type == std::string::npos) {
      return "";
    }
    const auto data = run.out.find_first_not_of(' ', type + 6);
    return run.out.substr(data, run.out.find("\r\n", data) - data);
  }

  [[nodiscard]] bool entry_exists() const { return wine({"reg", "query", kKey}).exit_code == 0; }

  // The command line Explorer makes of the entry for `file`: %1 replaced.
  [[nodiscard]] std::string command_for(const std::string& file) const {
    std::string line = value_of(R"(\command)", "");
    const auto at = line.find("%1");
    return at == std::string::npos ? "" : line.replace(at, 2, windows_path(file));
  }

  ScratchDir dir_;
  // Letters cmd reads as its own unless the script takes care.
  std::string folder_ = dir_ / "Kestrabin & Co (x86)";
};

TEST_F(ExplorerScripts, AddMakesTheEntryForTheCurrentUser) {
  ASSERT_TRUE(script_succeeds(folder_, "add-to-explorer.cmd"));

  EXPECT_EQ(value_of("", ""), "Set SWF Version to 9");
  EXPECT_EQ(value_of("", "MultiSelectModel"), "Single");
  const std::string exe = windows_path(folder_ + "/kestrabin.exe");
  EXPECT_EQ(value_of(R"(\command)", ""), in_quotes(exe) + " " + in_quotes("%1"));
  EXPECT_EQ(value_of("", "Icon"), in_quotes(exe) + ",0");
  EXPECT_TRUE(file_exists(send_to_shortcut().unix)) << send_to_shortcut().unix;
}

// The command line as Explorer starts it, whole and as the registry holds it
// (cmd takes it from a variable, so nothing quotes it again on the way), on a
// name with blanks and letters outside ASCII: the file is patched.
TEST_F(ExplorerScripts, TheEntrysCommandPatchesTheFile) {
  ASSERT_TRUE(script_succeeds(folder_, "add-to-explorer.cmd"));
  const std::string movie = dir_ / "mon film été ムービー.swf";
  write_file(movie, "FWS\x05");
  const std::string command = command_for(movie);
  ASSERT_NE(command, "");

  const ChildResult run =
      wine({"cmd", "/c", "%KESTRABIN_COMMAND%"}, {"KESTRABIN_COMMAND=" + command});

  EXPECT_EQ(run.exit_code, status::kPatched) << run.out << run.err;
  EXPECT_EQ(read_file(movie), "FWS\x09");
}

// The shell itself invokes the verb on the file, expanding "%1" as Explorer
// does, once the entry is where Wine's shell looks (see kMachineClass).
TEST_F(ExplorerScripts, TheShellInvokesTheVerb) {
  ASSERT_TRUE(script_succeeds(folder_, "add-to-explorer.cmd"));

  EXPECT_TRUE(the_verb_patches(dir_ / "mon film été ムービー.swf"));
}

// From a folder named outside the ANSI code page (1252 in the suite's
// prefix), the script hands the whole name to Windows: the verb runs the
// program there, and the shortcut's icon names it. Wine 8's WScript.Shell
// stores the shortcut's target through the ANSI code page, each letter
// outside it as "?", so under Wine that shortcut starts nothing (error 193);
// its icon, set from the same name by the same script, shows that the name
// was lost in Wine, not in the script. The case says which it saw.
TEST_F(ExplorerScripts, AFolderNamedOutsideTheCodePage) {
  const std::string folder = dir_ / "Mes outils – é ü ムービー";
  unzip_into(folder);
  ASSERT_TRUE(script_succeeds(folder, "add-to-explorer.cmd"));
  EXPECT_TRUE(the_verb_patches(dir_ / "movie.swf"));

  const std::map<std::string, std::string> link =
      wine_suite::shortcut_fields(send_to_shortcut().windows, dir_.path());
  ASSERT_TRUE(link.contains(shortcut_info::kIcon) && link.contains(shortcut_info::kTarget));
  const std::string exe = windows_path(folder + "/kestrabin.exe");
  EXPECT_EQ(link.at(shortcut_info::kIcon), exe + ",0");
  const std::string& target = link.at(shortcut_info::kTarget);
  const std::string through_the_code_page =
      windows_path(dir_ / "Mes outils – é ü ????") + R"(\kestrabin.exe)";
  if (target == exe) {
    EXPECT_TRUE(send_to_patches(dir_ / "sent.swf"));
  } else {
    EXPECT_EQ(target, through_the_code_page);
    std::cout << "Wine kept the Send To shortcut's target through the ANSI code page: " << target
              << "\n";
  }
}

// Send To > Kestrabin with a movie: the shortcut starts the program on it.
TEST_F(ExplorerScripts, SendToPatchesTheFile) {
  ASSERT_TRUE(script_succeeds(folder_, "add-to-explorer.cmd"));

  EXPECT_TRUE(send_to_patches(dir_ / "mon film été ムービー.swf"));
}

// Run again it changes nothing; after the folder has moved both the entry and
// the shortcut point there (the old folder is gone, so only a repaired
// shortcut can patch).
TEST_F(ExplorerScripts, RunAgainRepairsAMovedFolder) {
  ASSERT_TRUE(script_succeeds(folder_, "add-to-explorer.cmd"));
  const std::string first = value_of(R"(\command)", "");
  ASSERT_TRUE(script_succeeds(folder_, "add-to-explorer.cmd"));
  EXPECT_EQ(value_of(R"(\command)", ""), first);

  const std::string moved = dir_ / "Moved Tools";
  std::filesystem::rename(folder_, moved);
  ASSERT_TRUE(script_succeeds(moved, "add-to-explorer.cmd"));

  EXPECT_EQ(value_of(R"(\command)", ""),
            in_quotes(windows_path(moved + "/kestrabin.exe")) + " " + in_quotes("%1"));
  EXPECT_TRUE(send_to_patches(dir_ / "moved.swf"));
}

// Remove takes the entry and the shortcut away, and a second run finds
// nothing to do.
TEST_F(ExplorerScripts, RemoveLeavesNothing) {
  ASSERT_TRUE(script_succeeds(folder_, "add-to-explorer.cmd"));
  ASSERT_TRUE(entry_exists());
  ASSERT_TRUE(file_exists(send_to_shortcut().unix));

  for (int run = 1; run <= 2; ++run) {
    EXPECT_TRUE(script_succeeds(folder_, "remove-from-explorer.cmd")) << "run " << run;
    EXPECT_FALSE(entry_exists()) << "run " << run;
    // The keys the entry was made under, which a fresh account does not have.
    for (const std::string& parent : {kSwfShell, kSwf}) {
      EXPECT_NE(wine({"reg", "query", parent}).exit_code, 0) << parent << " is left, run " << run;
    }
    EXPECT_FALSE(file_exists(send_to_shortcut().unix)) << "run " << run;
  }
}

// Remove takes only what add made: keys above the entry that hold anything
// else stay, with what they hold.
TEST_F(ExplorerScripts, RemoveKeepsWhatOthersKeepBesideTheEntry) {
  ASSERT_TRUE(script_succeeds(folder_, "add-to-explorer.cmd"));
  const std::string other_verb = kSwfShell + R"(\OtherTool)";
  ASSERT_EQ(wine({"reg", "add", other_verb, "/ve", "/d", "Other", "/f"}).exit_code, 0);
  ASSERT_EQ(wine({"reg", "add", kSwf, "/v", "PerceivedType", "/d", "video", "/f"}).exit_code, 0);

  EXPECT_TRUE(script_succeeds(folder_, "remove-from-explorer.cmd"));

  EXPECT_FALSE(entry_exists());
  EXPECT_EQ(wine({"reg", "query", other_verb}).exit_code, 0);
  EXPECT_EQ(wine({"reg", "query", kSwf, "/v", "PerceivedType"}).exit_code, 0);
}

// Started by a double-click a script has a window of its own, which closes
// as the script ends: it waits for a key first, so that its lines can be
// read. Typed in cmd by its name, it ends at once. The terminal stands for
// the console window's screen and keyboard.
struct ScriptStart : cases::Named {
  const char* script;
  const char* says;  // a line the script prints
  bool double_clicked;
};

class ScriptWindow : public ExplorerScripts, public testing::WithParamInterface<ScriptStart> {};

TEST_P(ScriptWindow, WaitsForAKeyOnlyWhenDoubleClicked) {
  const ScriptStart& c = GetParam();
  constexpr const char* kWaiting = "Press any key";
  ChildOptions options;
  options.environment = g_prefix->environment();
  options.working_directory = folder_;
  options.terminal = Terminal::Pseudo;
  const std::vector<std::string> args =
      c.double_clicked ? std::vector<std::string>{kBuild.shell_execute, "",
                                                  windows_path(folder_ + "/" + c.script)}
                       : std::vector<std::string>{"cmd", "/c", c.script};
  // One run, with a key typed where the script waits; whether it waited
  // for that key, still running once it asked for it.
  const auto run_script = [&]() {
    ChildProcess child(g_prefix->command(args), options);
    bool waited = false;
    if (c.double_clicked && child.wait_for_output(kWaiting, 60s)) {
      std::this_thread::sleep_for(1s);
      waited = child.running();
      child.type("\r");
    }
    return std::pair{child.finish(60s), waited};
  };
  auto [run, waited] = run_script();
  // Wine's cmd on a loaded machine at times fails to start a system program
  // that is there ("Can't recognize ... reg.exe"): that run tells nothing of
  // the script, and is made once more, as run_in_prefix does for a program.
  if (run.out.find("Can't recognize") != std::string::npos) {
    std::tie(run, waited) = run_script();
  }

  EXPECT_EQ(waited, c.double_clicked) << c.script << ": " << run.out;
  EXPECT_FALSE(run.timed_out) << c.script << " was still waiting: " << run.out;
  EXPECT_EQ(run.exit_code, 0) << run.out;
  EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find(kWaiting) != std::string::npos, c.double_clicked) << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, ScriptWindow,
    testing::Values(
        ScriptStart{"AddDoubleClicked", "add-to-explorer.cmd", "Added", true},
        ScriptStart{"AddTypedInCmd", "add-to-explorer.cmd", "Added", false},
        ScriptStart{"RemoveDoubleClicked", "remove-from-explorer.cmd", "Nothing to remove", true},
        ScriptStart{"RemoveTypedInCmd", "remove-from-explorer.cmd", "Nothing to remove", false}),
    CaseName());

}  // namespace
