// The install processors: argument templates, class path entries, the jar's main class, which
// processors run, the command line they get, and how a failing one is reported. The "Java" of
// most rows is a small shell script standing in for the runtime's program; the last test runs the
// fake installer's server processor with the machine's Java.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <sstream>

#include "mirvane/core/maven.h"
#include "mirvane/install/config.h"
#include "mirvane/install/processors.h"
#include "tests/archive/zip_writer.h"
#include "tests/fakeworld/fixtures.h"
#include "tests/fakeworld/neoforge_maven.h"

namespace {

namespace fs = std::filesystem;
namespace vj = mirvane::metadata::version_json;
using namespace mirvane::install;
using archive_test::read_file;
using archive_test::write_file;
using mirvane::ErrorKind;

using DataMap = std::unordered_map<std::string, vj::Data>;

// Tests the step that runs installer processors listed in a profile. Each argument is resolved
// against the profile's data map and the libraries folder, and the jar's manifest gives the main
// class. The runtime's java program is then started with -cp, the class path, that class and the
// arguments. run_processors walks the list in order. It skips processors already marked successful
// or not meant for the client, marks each one that exits with zero, and stops at the first
// failure, using its standard error as the message. The ProcessorRun fixture shares a temporary
// root, a profile whose Java component names the runtime folder, and a log the script appends to,
// so command lines can be read back.
TEST(Processors, ArgumentTemplates) {
  const fs::path lib = "/games/meta/libraries";
  // Each Data pair holds the client value first and the server value second; resolution takes the
  // first, as {SIDE} giving client shows.
  const DataMap data = {
      {"SIDE", {"client", "server"}},
      {"MINECRAFT_JAR", {"/games/meta/versions/1.21.1-21.1.215/1.21.1-21.1.215.jar", ""}},
      {"MCP_VERSION", {"'1.21.1-20240808.144430'", "'x'"}},
      {"PATCHED", {"[net.neoforged:neoforge:21.1.215:client]", "[s]"}},
      {"BAD", {"[bad]", ""}},
      {"CLIMB", {"[a:b:../../..]", ""}},
      {"SHORT", {"[", ""}},
  };
  struct Row {
    const char* text;
    std::string expected;
  };
  // A {KEY} is replaced only when the whole text is one known key. A bracketed value is then read
  // as a coordinate and turned into a path under the libraries folder: for example,
  // net.example:tool:1.0:data@txt becomes net/example/tool/1.0/tool-1.0-data.txt. Text that cannot
  // be parsed, or whose path would climb out, is kept as written.
  const Row rows[] = {
      {"{SIDE}", "client"},
      {"{MINECRAFT_JAR}", "/games/meta/versions/1.21.1-21.1.215/1.21.1-21.1.215.jar"},
      {"{MCP_VERSION}", "'1.21.1-20240808.144430'"},
      {"{PATCHED}", "/games/meta/libraries/net/neoforged/neoforge/21.1.215/neoforge-21.1.215-client.jar"},
      {"{BAD}", "[bad]"},
      {"{CLIMB}", "[a:b:../../..]"},
      {"{SHORT}", "["},
      {"[net.example:tool:1.0]", "/games/meta/libraries/net/example/tool/1.0/tool-1.0.jar"},
      {"[net.example:tool:1.0:data@txt]", "/games/meta/libraries/net/example/tool/1.0/tool-1.0-data.txt"},
      {"[bad]", "[bad]"},
      {"[]", "[]"},
      {"[../../x:y:1]", "[../../x:y:1]"},
      {"[a:b:../../..]", "[a:b:../../..]"},
      {"{UNKNOWN}", "{UNKNOWN}"},
      {"{ROOT}/libraries", "{ROOT}/libraries"},
      {"--task", "--task"},
      {"{", "{"},
      {"", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(resolve_processor_arg(row.text, data, lib), row.expected);
  }
  // Without a data map, or with an empty one, a key is left as written.
  EXPECT_EQ(resolve_processor_arg("{SIDE}", std::nullopt, lib), "{SIDE}");
  EXPECT_EQ(resolve_processor_arg("{SIDE}", DataMap{}, lib), "{SIDE}");

  // A class path entry needs group, artifact and version, and comes back as nullopt when it has
  // fewer or its path would climb out.
  EXPECT_EQ(processor_classpath_entry("a.b:c:1", lib), "/games/meta/libraries/a/b/c/1/c-1.jar");
  EXPECT_EQ(processor_classpath_entry("a.b:c", lib), std::nullopt);
  EXPECT_EQ(processor_classpath_entry("a:b:../../..", lib), std::nullopt);
}

// The key matches only with this exact case and only at the start of a line, the value is trimmed,
// and the first of two lines wins. The odd:name row shows that only the part after the last colon
// on the line is kept.
TEST(Processors, MainClassOfAManifest) {
  struct Row {
    const char* manifest;
    std::string expected;  // the class, or the error text
  };
  const Row rows[] = {
      {"Manifest-Version: 1.0\r\nMain-Class:  net.example.Main  \r\n\r\n", "net.example.Main"},
      {"Main-Class: a.B", "a.B"},
      {"Created-By: x\nMain-Class: first.One\nMain-Class: second.Two\n", "first.One"},
      {"main-class: a.B\n", "Main-Class of processor not found"},
      {" Main-Class: a.B\n", "Main-Class of processor not found"},
      {"Manifest-Version: 1.0\n", "Main-Class of processor not found"},
      {"Main-Class: odd:name\n", "name"},
      {"", "Main-Class of processor not found"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.manifest);
    auto r = read_main_class(row.manifest);
    // Compares either the class or the error's display text, so one table covers both outcomes.
    EXPECT_EQ(r ? *r : r.error().display(), row.expected);
  }
}

// An install root whose runtime's "java" is a shell script, and processor jars in its libraries.
class ProcessorRun : public ::testing::Test {
 protected:
  // The program is looked up under runtime_dir by the profile's component, here
  // runtimes/jre-test/bin/java. OUT uses @txt to exercise extensions, and the p:tool:1 jar exists
  // for every test.
  void SetUp() override {
    config_.root_dir = tmp_.path() / "meta";
    config_.version = "1.21.1";
    config_.runtime_dir = tmp_.path() / "runtimes";
    profile_.java_version = vj::JavaVersion{"jre-test", 21};
    profile_.data = DataMap{{"SIDE", {"client", ""}}, {"OUT", {"[out:file:1@txt]", ""}}};
    jar("p:tool:1", "net.example.Tool");
  }

  fs::path libraries() const { return config_.root_dir / "libraries"; }
  fs::path log() const { return tmp_.path() / "java.log"; }

  // A jar at the coordinate's place with that main class (none: no Main-Class line).
  void jar(const std::string& coordinate, const std::string& main_class) {
    // The path is relative to the libraries folder, e.g. p:tool:1 becomes p/tool/1/tool-1.jar.
    auto path = mirvane::maven_name_to_path(coordinate);
    ASSERT_TRUE(path);
    std::string manifest = "Manifest-Version: 1.0\r\n";
    // An empty main class leaves out the Main-Class line, which read_main_class then reports as
    // not found.
    if (!main_class.empty()) manifest += "Main-Class: " + main_class + "\r\n";
    write_file(libraries() / *path, archive_test::make_zip({{"META-INF/MANIFEST.MF", manifest}}));
  }

  // The runtime's program: a script with `body` after a line that appends its arguments (one
  // line, separated by '|') to the log.
  void java(const std::string& body) {
    const fs::path program = config_.runtime_dir.value() / "jre-test/bin/java";
    // The subshell scopes IFS, so $* joins the arguments with '|'. Appending means each started
    // process adds one line in start order.
    write_file(program, "#!/bin/sh\n(IFS='|'; echo \"$*\") >> '" + log().string() + "'\n" + body + "\n");
    ::chmod(program.c_str(), 0755);
  }

  // success defaults to false, so the processor is eligible to run; leaving sides unset means no
  // side restriction.
  vj::Processor processor(std::vector<std::string> args, std::optional<std::vector<std::string>> sides = std::nullopt,
                          bool success = false, std::string jar = "p:tool:1") {
    vj::Processor p;
    p.jar = std::move(jar);
    p.args = std::move(args);
    p.sides = std::move(sides);
    p.success = success;
    return p;
  }

  // One entry per started process, in the order the processes started.
  std::vector<std::string> runs() const {
    std::vector<std::string> lines;
    std::istringstream in(read_file(log()));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  archive_test::TempDir tmp_;
  mirvane::install::Config config_;
  vj::VersionMeta profile_;
};

// Traces one full command. The class path keeps resolvable entries in their order and drops
// "not-a-coordinate". It keeps p:other:2 although no jar exists there, and ends with the
// processor's own jar, all joined by ':'.
TEST_F(ProcessorRun, CommandLine) {
  java("exit 0");
  jar("p:lib:1", "");
  vj::Processor p = processor({"--side", "{SIDE}", "--out", "{OUT}", "[p:lib:1]", "{NONE}", "'q'"});
  p.classpath = {"p:lib:1", "not-a-coordinate", "p:other:2"};
  profile_.processors = std::vector<vj::Processor>{p};
  auto r = run_processors(profile_, config_);
  ASSERT_TRUE(r) << r.error().display();
  const std::string lib = libraries().string();
  EXPECT_EQ(runs(), std::vector<std::string>{"-cp|" + lib + "/p/lib/1/lib-1.jar:" + lib + "/p/other/2/other-2.jar:" +
                                             lib + "/p/tool/1/tool-1.jar|net.example.Tool|--side|client|--out|" + lib +
                                             "/out/file/1/file-1.txt|" + lib + "/p/lib/1/lib-1.jar|{NONE}|'q'"});
  // The success flag is set on the profile passed in, so the caller can see which processors are
  // done.
  EXPECT_TRUE(profile_.processors->at(0).success);

  // An empty class path leaves the separator before the jar.
  fs::remove(log());
  profile_.processors = std::vector<vj::Processor>{processor({})};
  ASSERT_TRUE(run_processors(profile_, config_));
  EXPECT_EQ(runs(), std::vector<std::string>{"-cp|:" + lib + "/p/tool/1/tool-1.jar|net.example.Tool"});
}

// Only processors whose sides are unset or contain exactly "client" run; an empty list or "Client"
// does not. Those already marked successful are skipped.
TEST_F(ProcessorRun, WhichProcessorsRun) {
  java("exit 0");
  profile_.processors = std::vector<vj::Processor>{
      processor({"no-sides"}),
      processor({"server-only"}, std::vector<std::string>{"server"}),
      processor({"both"}, std::vector<std::string>{"client", "server"}),
      processor({"no-side-at-all"}, std::vector<std::string>{}),
      processor({"Client"}, std::vector<std::string>{"Client"}),
      processor({"done-before"}, std::nullopt, true),
      processor({"client-only"}, std::vector<std::string>{"client"}),
  };
  auto r = run_processors(profile_, config_);
  ASSERT_TRUE(r) << r.error().display();
  std::vector<std::string> first_args;
  // Each processor has a single argument, so the text after the last '|' tells which one ran.
  for (const auto& line : runs()) first_args.push_back(line.substr(line.rfind('|') + 1));
  EXPECT_EQ(first_args, (std::vector<std::string>{"no-sides", "both", "client-only"}));
  std::vector<bool> flags;
  for (const auto& p : *profile_.processors) flags.push_back(p.success);
  // Processors that ran become true, done-before keeps its preset true, and skipped ones stay
  // false.
  EXPECT_EQ(flags, (std::vector<bool>{true, false, true, false, false, true, true}));

  // A second pass runs nothing.
  fs::remove(log());
  // Every eligible processor is now marked, so nothing starts and the log is never recreated.
  ASSERT_TRUE(run_processors(profile_, config_));
  EXPECT_FALSE(fs::exists(log()));
}

// Each row fails on the first processor. The error is of kind Fail with standard error appended,
// while standard output ("out") stays out of the message, and invalid bytes are replaced in the
// text.
TEST_F(ProcessorRun, FailureTextIsTheStandardError) {
  struct Row {
    const char* what;
    std::string script;
    std::string expected;
  };
  const Row rows[] = {
      {"error text", "echo out; printf 'bad input\\n' >&2; exit 3",
       "Operation failed: Processor failed: bad input\n"},
      {"nothing on standard error", "exit 1", "Operation failed: Processor failed: "},
      {"bytes that are not UTF-8", "printf 'caf\\303 \\377!' >&2; exit 2",
       "Operation failed: Processor failed: caf\xEF\xBF\xBD \xEF\xBF\xBD!"},
      {"ended by a signal", "kill -9 $$", "Operation failed: Processor failed: "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The script is rewritten and the log removed for each row, so runs() counts only this row's
    // starts.
    java(row.script);
    profile_.processors = std::vector<vj::Processor>{processor({"first"}), processor({"second"})};
    fs::remove(log());
    auto r = run_processors(profile_, config_);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), ErrorKind::Fail);
    EXPECT_EQ(r.error().display(), row.expected);
    EXPECT_EQ(runs().size(), 1u) << "the processors after a failing one do not run";
    EXPECT_FALSE(profile_.processors->at(0).success);
  }

  // The second fails: the first is marked (in memory), the second not.
  java("case \"$*\" in *second*) exit 4;; esac; exit 0");
  profile_.processors = std::vector<vj::Processor>{processor({"first"}), processor({"second"})};
  ASSERT_FALSE(run_processors(profile_, config_));
  EXPECT_TRUE(profile_.processors->at(0).success);
  EXPECT_FALSE(profile_.processors->at(1).success);
}

// Writes far more than a pipe holds to both streams. A run that read one stream to its end before
// the other could block here, so the call returning at all is the check.
TEST_F(ProcessorRun, MuchOutputOnBothStreams) {
  java("i=0; while [ $i -lt 3000 ]; do echo \"line $i of standard output, long enough to fill a pipe\"; "
       "echo \"line $i of standard error, long enough to fill a pipe\" >&2; i=$((i+1)); done; exit 0");
  profile_.processors = std::vector<vj::Processor>{processor({"chatty"})};
  auto r = run_processors(profile_, config_);
  EXPECT_TRUE(r) << r.error().display();
}

// Every row fails before any program starts, each on one missing or malformed input: data,
// coordinate, jar, zip, manifest, Main-Class line or the Java program.
TEST_F(ProcessorRun, WhatStopsTheStep) {
  java("exit 0");
  jar("p:no-main:1", "");
  write_file(libraries() / "p/no-manifest/1/no-manifest-1.jar", archive_test::make_zip({{"a.class", "x"}}));
  // Content that no zip reader accepts, for the "not a zip" row.
  write_file(libraries() / "p/not-a-zip/1/not-a-zip-1.jar", "plain text, not an archive of any kind at all");
  struct Row {
    const char* what;
    void (*change)(vj::VersionMeta&, mirvane::install::Config&);
    std::string jar;
    ErrorKind kind;
    std::string expected;  // display text, or its beginning when it ends with "..."
  };
  const Row rows[] = {
      {"processors without data", [](vj::VersionMeta& p, mirvane::install::Config&) { p.data.reset(); }, "p:tool:1",
       ErrorKind::NotFound, "Forge Installer Data not found"},
      {"jar not a coordinate", nullptr, "p:tool", ErrorKind::Parse, "Could not parse: Invalid artifact format: p:tool"},
      {"jar missing", nullptr, "p:missing:1", ErrorKind::IO, "No such file or directory (os error 2)"},
      {"jar not a zip", nullptr, "p:not-a-zip:1", ErrorKind::Zip, "invalid Zip archive: ..."},
      {"no manifest", nullptr, "p:no-manifest:1", ErrorKind::NotFound,
       "File 'META-INF/MANIFEST.MF' in the ZIP archive not found"},
      {"no Main-Class line", nullptr, "p:no-main:1", ErrorKind::NotFound, "Main-Class of processor not found"},
      {"no Java program",
       [](vj::VersionMeta& p, mirvane::install::Config&) { p.java_version = vj::JavaVersion{"jre-missing", 21}; },
       "p:tool:1", ErrorKind::IO, "No such file or directory (os error 2)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Profile and config are copied, so a row's change does not carry into the next row.
    vj::VersionMeta profile = profile_;
    mirvane::install::Config config = config_;
    profile.processors = std::vector<vj::Processor>{processor({}, std::nullopt, false, row.jar)};
    if (row.change) row.change(profile, config);
    auto r = run_processors(profile, config);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), row.kind);
    const std::string& e = row.expected;
    // For rows ending in "...", only the text before the dots is compared.
    if (e.size() > 3 && e.substr(e.size() - 3) == "...") {
      EXPECT_EQ(r.error().display().substr(0, e.size() - 3), e.substr(0, e.size() - 3));
    } else {
      EXPECT_EQ(r.error().display(), e);
    }
  }
  EXPECT_FALSE(fs::exists(log())) << "nothing was started";

  // Without processors nothing is needed, not even data; an empty list still needs data.
  vj::VersionMeta vanilla;
  EXPECT_TRUE(run_processors(vanilla, config_));
  vanilla.processors = std::vector<vj::Processor>{};
  auto r = run_processors(vanilla, config_);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "Forge Installer Data not found");
}

// The fake installer's server processor, run with the machine's Java, as a client install would
// if it did not skip it.
TEST_F(ProcessorRun, AJavaProcessorThatFails) {
  // Skips when no Java programs were compiled for the test Maven at build time.
  if (!fakeworld::NeoForgeMaven::java_programs_available()) GTEST_SKIP() << "javac was not available at build time";
  fakeworld::NeoForgeMaven maven;
  const fs::path program = config_.runtime_dir.value() / "jre-test/bin/java";
  fs::create_directories(program.parent_path());
  // The runtime program is a symlink to the machine's java, so the processor jar really runs under
  // a JVM.
  fs::create_symlink(fakeworld::machine_java(), program);
  const std::string coordinate = fakeworld::NeoForgeMaven::kServerProcessor;
  // The jar bytes for the coordinate are written where the resolver looks for them under the
  // libraries folder.
  write_file(libraries() / *mirvane::maven_name_to_path(coordinate), maven.library_bytes(coordinate));

  profile_.processors = std::vector<vj::Processor>{processor({"--task", "{SIDE}"}, std::nullopt, false, coordinate)};
  auto r = run_processors(profile_, config_);
  ASSERT_FALSE(r);
  // The processor's own standard error, trailing newline included, becomes the error text, and the
  // processor stays unmarked.
  EXPECT_EQ(r.error().display(), "Operation failed: Processor failed: the server processor must not run on a client\n");
  EXPECT_FALSE(profile_.processors->at(0).success);
}

}  // namespace
