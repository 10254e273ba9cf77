// Starting a program the way the game is started, and reading its output to the end.
#include "mirvane/launch/game_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <unistd.h>
#include <condition_variable>
#include <fstream>
#include <mutex>

#include "platform/fs.h"

namespace mirvane::launch {
namespace {

namespace fs = std::filesystem;

// Collects decoded console lines. Appends happen under mu because events are delivered through the
// emitter's callback.
struct ConsoleLines {
  std::mutex mu;
  std::condition_variable cv;
  std::vector<std::string> lines;
  bool ended = false;

  std::shared_ptr<install::GameEventEmitter> emitter() {
    auto e = install::GameEventEmitter::create();
    // A payload that fails to decode is recorded as "<undecodable>" instead of being dropped, so
    // the line count still matches.
    e->listen(install::EmitterEvent::Console, [this](std::string_view payload) {
      auto line = install::decode_console_payload(payload);
      std::lock_guard lock(mu);
      lines.push_back(line.value_or("<undecodable>"));
    });
    return e;
  }
};

// Runs the script under sh -c with stdout piped so forward_game_output can read it.
ostrel::ChildProcess start_shell(const std::string& script) {
  ostrel::SpawnOptions o;
  o.program = "/bin/sh";
  o.args = {"-c", script};
  o.pipe_stdout = true;
  auto child = ostrel::spawn_process(o);
  EXPECT_TRUE(child.ok());
  return std::move(*child);
}

// CRLF is trimmed, an empty line is kept, the byte \377 becomes U+FFFD, every occurrence of the
// secret becomes "[hidden]", and a last line without a newline is still delivered. The comparison
// right after wait relies on every line having been handed over by then.
TEST(GameOutput, EveryLineArrivesInOrderAndBadBytesAreReplaced) {
  ConsoleLines seen;
  auto child = start_shell("printf 'one\\r\\n\\ntwo \\377x\\nsecret=TOK-1 TOK-1\\nlast'");
  forward_game_output(child.take_stdout(), seen.emitter(), "TOK-1");
  ASSERT_EQ(child.wait().value(), 0);
  std::vector<std::string> expected = {"one", "", "two \xEF\xBF\xBDx", "secret=[hidden] [hidden]", "last"};
  EXPECT_EQ(seen.lines, expected);
}

// 100000 lines with an empty secret. Checking both the count and the last line shows that none
// were lost or reordered at the end.
TEST(GameOutput, ABurstIsReadToItsEnd) {
  ConsoleLines seen;
  auto child = start_shell("i=0; while [ $i -lt 100000 ]; do echo line$i; i=$((i+1)); done");
  forward_game_output(child.take_stdout(), seen.emitter(), "");
  ASSERT_EQ(child.wait().value(), 0);
  ASSERT_EQ(seen.lines.size(), 100000u);
  EXPECT_EQ(seen.lines.back(), "line99999");
}

// A normal exit returns its code, and death by SIGTERM is reported as 128 + 15. A missing program
// fails at spawn with the OS error text.
TEST(Process, ExitStatusesAndMissingPrograms) {
  EXPECT_EQ(start_shell("exit 7").wait().value(), 7);
  EXPECT_EQ(start_shell("kill -TERM $$").wait().value(), 128 + 15);
  ostrel::SpawnOptions o;
  o.program = "/nonexistent/java";
  auto r = ostrel::spawn_process(o);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().display(), "No such file or directory (os error 2)");
}

TEST(Process, ChildSeesDefaultSignalHandlingAndItsOwnSession) {
  // The launcher ignores SIGPIPE; the child must not inherit that.
  std::signal(SIGPIPE, SIG_IGN);
  ostrel::SpawnOptions o;
  o.program = "/bin/sh";
  o.args = {"-c", "grep SigIgn /proc/self/status; ps -o sid= -p $$; echo $$"};
  o.pipe_stdout = true;
  // new_session makes the shell a session leader, so its session id equals its pid.
  o.new_session = true;
  auto child = ostrel::spawn_process(o);
  ASSERT_TRUE(child.ok());
  ostrel::LineReader reader(child->take_stdout());
  auto ign = reader.next_line();
  ASSERT_TRUE(ign);
  // Skips the label, colon, tabs and spaces to reach the hex mask, in which bit SIGPIPE-1 stands
  // for SIGPIPE.
  unsigned long long ignored = std::stoull(ign->substr(ign->find_first_not_of("SigIgn:\t ")), nullptr, 16);
  EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u) << *ign;
  auto sid = reader.next_line(), pid = reader.next_line();
  ASSERT_TRUE(sid && pid);
  EXPECT_EQ(std::stoi(*sid), std::stoi(*pid));
  child->wait().value();
  // Restores the default so later tests in the process see normal SIGPIPE handling.
  std::signal(SIGPIPE, SIG_DFL);
}

TEST(Launch, MissingProfileAndMissingJava) {
  // The pid in the name keeps concurrent test runs from sharing a directory.
  auto root = fs::temp_directory_path() / ("launch-test-" + std::to_string(::getpid()));
  fs::remove_all(root);
  install::Config c;
  c.root_dir = root / "meta";
  c.version = "1.0";
  c.instance = install::InstanceProfile{"", root / "inst"};
  // With no profile file, reading fails with an IO error.
  auto r = launch_game_process(c, nullptr);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().kind(), ErrorKind::IO);

  ASSERT_TRUE(ostrel::create_dir_all(c.version_dir()).ok());
  // A profile whose "id" is a number fails as a Json error.
  std::ofstream(c.version_json_path()) << "{\"id\":1}";
  r = launch_game_process(c, nullptr);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().kind(), ErrorKind::Json);

  // A real profile parses, but no Java program exists under the unset runtime directory, so
  // spawning fails with the OS error text.
  auto real = std::ifstream(std::string(OSTREL_UPSTREAM_FIXTURES) + "/mojang/versions/1.21.1.json");
  std::string profile((std::istreambuf_iterator<char>(real)), {});
  ASSERT_TRUE(ostrel::write_file_atomic(c.version_json_path(), profile).ok());
  r = launch_game_process(c, nullptr);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().display(), "No such file or directory (os error 2)");
  EXPECT_TRUE(fs::is_directory(root / "inst"));  // made before the start failed
  fs::remove_all(root);
}

}  // namespace
}  // namespace mirvane::launch
