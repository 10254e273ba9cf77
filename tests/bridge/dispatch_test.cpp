/*
 * Drives the command dispatcher through call_command, which runs a named command with an argument
 * text and reports whether the name was taken, whether and how the call was answered, its ok flag,
 * its text or JSON answer and the events it emitted. The cases cover exact name matching, which
 * command answers before its handler returns, the wording of argument rejections, bytes payloads
 * and arguments that reach a body. A bad argument gives a handled call that fails and emits no
 * events.
 */
#include <gtest/gtest.h>

#include "tests/support/recording_app.h"
#include "tests/support/temp_home.h"

namespace ostrel::bridge {
namespace {

using testing::call_command;
using testing::CallOptions;
using testing::TempHome;

// Name matching is exact: only the 16 names are taken, anything else is left to the shell.
TEST(DispatchTest, OnlyExactNamesAreTaken) {
  TempHome home;
  // Near misses differ by letter case, a leading or trailing space, a missing or extra last
  // character, or an embedded NUL. The 13-byte name ending in NUL is refused, so the comparison
  // covers the whole length and does not stop at the NUL.
  struct Case {
    std::string name;
    bool handled;
  } cases[] = {
      {"get_root_dir", true},
      {"set_root_dir", true},  // taken; its missing "path" is its own rejection
      {"GET_ROOT_DIR", false},
      {"Get_root_dir", false},
      {"get_root_dir ", false},
      {" get_root_dir", false},
      {"get_root", false},
      {"get_root_dirs", false},
      {"", false},
      {"plugin:opener|open_url", false},
      {"get_system_ram", true},
      {"get_system_rat", false},  // same length as three commands, equal to none
      {"open_microsoft_auth_and_get_url", true},    // 31 bytes
      {"open_microsoft_auth_and_get_urlx", false},  // 32 bytes
      {"check_launcher_update_command", true},
      {"check_launcher_update_commands", false},  // 30 bytes, not the 30-byte command
      {std::string("get_root_dir\0", 13), false},
  };
  for (const Case& c : cases) {
    auto r = call_command(c.name, "{}");
    EXPECT_EQ(r.handled, c.handled) << c.name;
    // Every call must end with an answer, whether or not its name was taken.
    ASSERT_TRUE(r.answered) << c.name;
    // An unknown name fails with "Command <name> not found" and emits no events.
    if (!c.handled) {
      EXPECT_FALSE(r.ok) << c.name;
      EXPECT_EQ(r.text(), "Command " + c.name + " not found");
      EXPECT_TRUE(r.events.empty());
    }
  }
}

// is_minecraft_running answers while its handler is still running, and its JSON is only true or
// false; get_system_ram answers later, from its task, so answered is true but answered_inline is
// false.
TEST(DispatchTest, OnlyIsMinecraftRunningIsAnsweredBeforeTheHandlerReturns) {
  TempHome home;
  auto inline_call = call_command("is_minecraft_running", "{}");
  EXPECT_TRUE(inline_call.handled);
  EXPECT_TRUE(inline_call.answered_inline);
  EXPECT_TRUE(inline_call.ok);
  EXPECT_TRUE(inline_call.json == "true" || inline_call.json == "false") << inline_call.json;

  auto task_call = call_command("get_system_ram", "{}");
  EXPECT_TRUE(task_call.handled);
  EXPECT_TRUE(task_call.answered);
  EXPECT_FALSE(task_call.answered_inline);
}

// Arguments are read inside the task: a bad argument is still a handled call, rejected with
// "invalid args `key` for command `name`: cause".
TEST(DispatchTest, ArgumentErrorsRejectWithTheirCause) {
  // Key matching is case-sensitive, so Path and refresh_token count as missing keys. For u64, -1
  // is an invalid value, while 1.5 and 1e3 are floating point, with 1e3 shown as 1000.0;
  // 18446744073709551616, one past the u64 maximum, is read as a float. In the second
  // update-command case, repoOwner is missing and token is also wrong, but the rejection names
  // repoOwner: the first key that fails is the one reported.
  struct Case {
    std::string name;
    std::string args;
    std::string want;  // the rejection text
  } cases[] = {
      {"set_root_dir", "{}",
       "invalid args `path` for command `set_root_dir`: command set_root_dir missing required key path"},
      {"set_root_dir", R"({"path":5})",
       "invalid args `path` for command `set_root_dir`: invalid type: integer `5`, expected a string"},
      {"set_root_dir", R"({"path":null})",
       "invalid args `path` for command `set_root_dir`: invalid type: null, expected a string"},
      {"set_root_dir", R"({"Path":"/x"})",
       "invalid args `path` for command `set_root_dir`: command set_root_dir missing required key path"},
      {"validate_microsoft_token", R"({"exp":-1})",
       "invalid args `exp` for command `validate_microsoft_token`: invalid value: integer `-1`, expected u64"},
      {"validate_microsoft_token", R"({"exp":1.5})",
       "invalid args `exp` for command `validate_microsoft_token`: invalid type: floating point `1.5`, expected u64"},
      {"validate_microsoft_token", R"({"exp":1e3})",
       "invalid args `exp` for command `validate_microsoft_token`: invalid type: floating point `1000.0`, expected u64"},
      {"validate_microsoft_token", R"({"exp":"1"})",
       "invalid args `exp` for command `validate_microsoft_token`: invalid type: string \"1\", expected u64"},
      {"validate_microsoft_token", R"({"exp":18446744073709551616})",
       "invalid args `exp` for command `validate_microsoft_token`: invalid type: floating point `1.8446744073709552e19`, expected u64"},
      {"check_launcher_update_command", R"({"currentVersion":"1.0.0","repoOwner":"o","repoName":"r","token":5})",
       "invalid args `token` for command `check_launcher_update_command`: invalid type: integer `5`, expected a string"},
      {"check_launcher_update_command", R"({"currentVersion":"1.0.0","repoName":"r","token":5})",
       "invalid args `repoOwner` for command `check_launcher_update_command`: command check_launcher_update_command missing required key repoOwner"},
      {"authenticate_microsoft", R"({"refreshToken":"x"})",
       "invalid args `code` for command `authenticate_microsoft`: command authenticate_microsoft missing required key code"},
      {"refresh_microsoft_token", R"({"refresh_token":"x"})",
       "invalid args `refreshToken` for command `refresh_microsoft_token`: command refresh_microsoft_token missing required key refreshToken"},
      {"extract_code_from_redirect_url", R"({"url":["x"]})",
       "invalid args `url` for command `extract_code_from_redirect_url`: invalid type: sequence, expected a string"},
      {"launch_ostrel", R"({"settings":"x"})",
       "invalid args `settings` for command `launch_ostrel`: invalid type: string \"x\", expected struct UserSettings"},
      {"launch_ostrel", R"({"settings":null})",
       "invalid args `settings` for command `launch_ostrel`: invalid type: null, expected struct UserSettings"},
      {"launch_ostrel", "{}",
       "invalid args `settings` for command `launch_ostrel`: command launch_ostrel missing required key settings"},
  };
  // Argument reading fails before any body work, so each case is still handled and answered but
  // emits no events.
  for (const Case& c : cases) {
    auto r = call_command(c.name, c.args);
    ASSERT_TRUE(r.handled) << c.name;
    ASSERT_TRUE(r.answered) << c.name << " " << c.args;
    EXPECT_FALSE(r.ok) << c.name << " " << c.args;
    EXPECT_EQ(r.text(), c.want) << c.args;
    EXPECT_TRUE(r.events.empty()) << c.name;
  }
}

// A bytes payload has no keys, so each command that takes arguments rejects on its first key with
// the bytes-payload cause.
TEST(DispatchTest, BytesPayloadCannotCarryArguments) {
  struct Case {
    std::string name;
    std::string key;
  } cases[] = {{"set_root_dir", "path"}, {"validate_microsoft_token", "exp"}, {"launch_ostrel", "settings"}};
  CallOptions bytes;
  bytes.bytes_payload = true;
  for (const Case& c : cases) {
    auto r = call_command(c.name, "\x01\x02", bytes);
    EXPECT_EQ(r.text(), "invalid args `" + c.key + "` for command `" + c.name + "`: command " + c.name +
                            " expected a value for key " + c.key + " but the IPC call used a bytes payload");
  }
  // A command without arguments does not look at the payload.
  auto ram = call_command("get_system_ram", "\x01", bytes);
  // get_system_ram reads no arguments, so its bytes payload is never looked at and the call
  // succeeds.
  EXPECT_TRUE(ram.ok);
}

// Arguments that read correctly reach the body; the bodies of later subsystems then say they
// are not available, with their command's failure prefix.
TEST(DispatchTest, ReadableArgumentsReachTheBody) {
  // validate_microsoft_token answers true for exp at the u64 maximum and false for 0 and
  // 1000000000, and it ignores unknown keys such as other.
  struct Case {
    std::string name;
    std::string args;
    bool ok;
    std::string json;  // the answer as JSON text
  } cases[] = {
      {"validate_microsoft_token", R"({"exp":18446744073709551615})", true, "true"},
      {"validate_microsoft_token", R"({"exp":0})", true, "false"},
      {"validate_microsoft_token", R"({"exp":1000000000,"other":[1]})", true, "false"},
      // The bodies of the install, modpack, release and sign-in commands go out to their services:
      // their own suites call them against the loopback fakes.
  };
  for (const Case& c : cases) {
    auto r = call_command(c.name, c.args);
    ASSERT_TRUE(r.answered) << c.name;
    EXPECT_EQ(r.ok, c.ok) << c.name << " " << c.args;
    EXPECT_EQ(r.json, c.json) << c.name << " " << c.args;
  }
}

}  // namespace
}  // namespace ostrel::bridge
