// The modpack update against the fake content server: a large sync under the in-flight limit,
// what is removed and kept, damaged files fetched again, failed files, progress payloads and the
// local copy.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "mirvane/modpack/check.h"
#include "mirvane/modpack/crc.h"
#include "mirvane/modpack/sync.h"
#include "mirvane/modpack/verify.h"
#include "platform/fs.h"
#include "tests/fakeworld/content_server.h"
#include "tests/fakeworld/fixtures.h"
#include "tests/modpack/recorder.h"

namespace {

namespace fs = std::filesystem;
using namespace mirvane::modpack;
using fakeworld::ContentPack;
using fakeworld::ContentServer;
using fakeworld::Fault;
using fakeworld::PackFile;
using std::chrono::milliseconds;

// Takes the vector by value and returns it sorted, so lists built in any order compare equal.
std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// Every file under `root`, relative, '/'-separated, sorted.
std::vector<std::string> files_under(const fs::path& root) {
  // A missing root gives an empty list. Without this, the recursive iterator would throw a
  // filesystem_error.
  std::vector<std::string> out;
  if (!fs::exists(root)) return out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    // Only non-directories are listed. An emptied folder therefore shows nothing, while a leftover
    // temporary file or link would show up.
    if (!e.is_directory()) out.push_back(e.path().lexically_relative(root).generic_string());
  }
  return sorted(out);
}

// Builds the progress payload exactly as the front end receives it: keys in alphabetical order and
// no spaces. The percentage is passed as ready text so that "null" and long float digits can be
// given verbatim.
std::string progress(std::string message, std::string percentage, std::uint64_t current, std::uint64_t total,
                     std::string component = "downloading") {
  return "{\"component\":\"" + component + "\",\"current\":" + std::to_string(current) + ",\"message\":\"" + message +
         "\",\"percentage\":" + percentage + ",\"total\":" + std::to_string(total) + "}";
}

// Each test gets its own temporary folder with the instance under instances/OstrelInstance and
// meta beside it. rec gathers the events of every sync the test runs.
class SyncTest : public ::testing::Test {
 protected:
  fakeworld::TempFolder tmp{"modpack-sync-"};
  ModpackFolders folders{tmp.path() / "instances" / "OstrelInstance", tmp.path() / "meta"};
  modpack_test::Recorder rec;

  // Only meta is created. sync writes the local copy there and fails at that point when meta is
  // missing, while the instance folders are made by the sync itself.
  void SetUp() override { fs::create_directories(folders.meta); }

  // A short retry delay and idle timeout keep the stall and retry cases fast. The idle-limit test
  // uses the defaults instead.
  static SyncOptions quick() {
    SyncOptions o;
    o.engine.retry_delay = milliseconds(20);
    o.engine.idle_timeout = milliseconds(400);
    return o;
  }

  // Points the modpack endpoint at the fake server's base URL and runs the update with the
  // recorder's callbacks.
  ostrel::Result<void, mirvane::MirvaneError> sync(ContentServer& server, SyncOptions options = quick()) {
    mirvane::Endpoints ep = mirvane::Endpoints::defaults();
    ep.modpack = server.base_url();
    return sync_modpack(folders, ep, rec.events(), options);
  }

  // Dereferenced unchecked: callers use it only after a sync that writes the local copy.
  std::string local_copy() { return *ostrel::read_file(local_manifest_path(folders.meta)); }
  std::string expected_copy(const ContentServer& server) {
    // The server's manifest is read and written again with the two-space writer. The local copy is
    // thus expected in written form, not as the server's raw text.
    return serialize_manifest(*deserialize_manifest(server.manifest_text()));
  }
};

TEST_F(SyncTest, HundredTwentyFilesUnderTheLimit) {
  // Each of the 120 files holds 4096 bytes, and every file request is held for 40 ms so that many
  // downloads overlap.
  ContentServer server(fakeworld::numbered_pack(120, 4096));
  server.server().set_fault("/files/", Fault::delay(milliseconds(40)));  // keeps many requests under way
  // This file exists but holds other bytes, so it is fetched again; its request count below is 1.
  fakeworld::write_file(folders.instance / "mods" / "file-000.jar", "already here, other bytes");  // fetched again
  // Files in managed folders that the manifest does not list are removed, while config is not
  // managed and stays.
  fakeworld::write_file(folders.instance / "mods" / "old.jar", "untracked");
  fakeworld::write_file(folders.instance / "emotes" / "old.json", "untracked");
  fakeworld::write_file(folders.instance / "config" / "mine.toml", "not a managed folder");

  auto r = sync(server);
  ASSERT_TRUE(r) << r.error().display();

  std::vector<std::string> expected;
  for (const auto& f : server.pack().files) expected.push_back(f.path);
  expected.push_back("config/mine.toml");
  // Comparing the full listing shows the untracked files are gone and no temporary download file
  // remains.
  EXPECT_EQ(files_under(folders.instance), sorted(expected));  // old files gone, no temporary file left
  for (const auto& f : server.pack().files) {
    EXPECT_EQ(*ostrel::read_file(folders.instance / f.path), f.bytes) << f.path;
  }

  EXPECT_EQ(server.file_requests("mods/file-000.jar"), 1u);
  // The manifest is fetched once per sync.
  EXPECT_EQ(server.server().requests("/manifest.json"), 1u);
  // The measured peak is stored in the test report to help diagnose a failing bound.
  RecordProperty("peak_in_flight", static_cast<int>(server.server().peak_in_flight()));
  // Downloads run side by side but never more than 50 at once.
  EXPECT_LE(server.server().peak_in_flight(), 50u);
  EXPECT_GE(server.server().peak_in_flight(), 10u);  // downloads do run side by side

  // Progress: the first, every tenth, the last.
  std::vector<std::string> want = {progress("Preparing modpack update...", "0.0", 0, 120)};
  // A share is current divided by total times 100. The digits are those of a single-precision
  // value widened to double, so 10/120 prints as 8.333333969116211, while exact shares such as
  // 30/120 print as 25.0.
  const char* shares[] = {"8.333333969116211",  "16.666667938232422", "25.0",
                          "33.333335876464844", "41.666664123535156", "50.0",
                          "58.33333206176758",  "66.66667175292969",  "75.0",
                          "83.33332824707031",  "91.66667175292969",  "100.0"};
  // A report is made after every tenth processed file: i from 1 to 12 gives 10 to 120.
  for (int i = 1; i <= 12; ++i) {
    want.push_back(progress("Processing files... (" + std::to_string(i * 10) + "/120)", shares[i - 1], i * 10, 120));
  }
  // The final event switches the component to "launch".
  want.push_back(progress("Download complete", "100.0", 120, 120, "launch"));
  EXPECT_EQ(rec.progress, want);

  // Each scanned folder is announced and each removal is named relative to the instance with
  // backslash separators. The scans appear in folder order, mods before emotes.
  EXPECT_EQ(rec.lines, (std::vector<std::string>{"INFO Scanning mods for untracked files...",
                                                 "INFO Removing untracked file: mods\\old.jar",
                                                 "INFO Scanning emotes for untracked files...",
                                                 "INFO Removing untracked file: emotes\\old.json"}));
  // After a successful update the local copy equals the server manifest in written form.
  EXPECT_EQ(local_copy(), expected_copy(server));
}

TEST_F(SyncTest, FailedFilesAfterThreeAttempts) {
  // A pack of seven files in which six fail in different ways; only ok.jar should install.
  ContentPack pack;
  pack.version = "7";
  auto add = [&](std::string name, std::string bytes) {
    PackFile f;
    f.path = "mods/" + name;
    f.directory = "mods";
    f.bytes = std::move(bytes);
    pack.files.push_back(f);
    return &pack.files.back();
  };
  add("ok.jar", "fine bytes");
  // unserved makes the server answer 404.
  add("missing.jar", "never served")->unserved = true;
  add("wrong.jar", "bytes to corrupt");
  add("stall.jar", "bytes that never come");
  // The listed size of 3 does not match the 26 bytes served, so the file fails even though its
  // checksum matches.
  add("short.jar", "right checksum, wrong size")->listed_size = 3;
  // This hash text fails the eight-lower-case-digit rule, so the file is rejected before any
  // request is made.
  add("upper.jar", "abc")->listed_hash = "352441C2";  // crc32("abc") in upper case: never matches
  // This path climbs out of the instance, so it has no target and is never requested.
  add("../escape.jar", "no target");
  ContentServer server(pack);
  server.server().set_fault(server.file_path("mods/wrong.jar"), Fault::corrupt());
  // The corrupt fault alters one byte of the body, and the stall fault never finishes it.
  server.server().set_fault(server.file_path("mods/stall.jar"), Fault::stall());

  auto r = sync(server);
  ASSERT_FALSE(r);
  // The first three failed files in manifest order, the first one's cause, the count of the rest.
  EXPECT_EQ(r.error().display(),
            "6 of 7 files could not be downloaded: mods/missing.jar (Download failed with status code: 404 Not Found), "
            "mods/wrong.jar, mods/stall.jar and 3 more");

  // Failed downloads leave nothing behind, not even partial or temporary files.
  EXPECT_EQ(files_under(folders.instance), (std::vector<std::string>{"mods/ok.jar"}));  // no partial file anywhere
  // Each file that fails during download is tried three times in all.
  for (const char* p : {"mods/missing.jar", "mods/wrong.jar", "mods/stall.jar", "mods/short.jar"}) {
    EXPECT_EQ(server.file_requests(p), 3u) << p;
  }
  // Files rejected before download (bad hash text, no target) are never requested.
  EXPECT_EQ(server.file_requests("mods/upper.jar"), 0u);
  EXPECT_EQ(server.server().requests("/files/escape.jar"), 0u);
  std::vector<std::string> errors;
  // Errors are compared after sorting, so the order in which parallel downloads logged them does
  // not matter.
  for (const auto& l : rec.lines) {
    if (l.rfind("ERROR", 0) == 0) errors.push_back(l);
  }
  std::string corrupted = "bytes to corrupt";
  // Rebuilds the bytes the corrupt fault serves, with the middle byte (index 8 of 16) XORed with
  // 0xFF, to predict the "got" checksum in the error.
  corrupted[corrupted.size() / 2] = static_cast<char>(corrupted[corrupted.size() / 2] ^ 0xFF);
  const std::string failed = "ERROR Failed to download ";
  EXPECT_EQ(sorted(errors),
            sorted({failed + "mods/missing.jar: Download failed with status code: 404 Not Found",
                    failed + "mods/wrong.jar: Download failed with status code: CRC-32 mismatch for " +
                        server.file_url("mods/wrong.jar") + ": expected " + crc32_hex("bytes to corrupt") + ", got " +
                        crc32_hex(corrupted),
                    failed + "mods/stall.jar: Timeout error",
                    failed + "mods/short.jar: Download failed with status code: size mismatch for " +
                        server.file_url("mods/short.jar") + ": expected 3 bytes, got 26",
                    failed + "mods/upper.jar: hash is not eight lower-case hexadecimal digits: 352441C2",
                    failed + "mods/../escape.jar: path escapes the instance folder"}));
  // Failed files count as finished; the local copy is written anyway.
  ASSERT_FALSE(rec.progress.empty());
  // Failed files count as finished, so the final events still read 7 of 7.
  EXPECT_EQ(rec.progress.back(), progress("Download complete", "100.0", 7, 7, "launch"));
  EXPECT_EQ(rec.progress[rec.progress.size() - 2], progress("Processing files... (7/7)", "100.0", 7, 7));
  EXPECT_EQ(local_copy(), expected_copy(server));

  // A second run fetches only what is still missing; what the server cannot mend still fails.
  server.server().clear_faults();
  server.server().reset_counts();
  rec.progress.clear();
  r = sync(server);
  ASSERT_FALSE(r);
  // Four failures remain: the 404, the size mismatch, the hash text and the path without a target.
  // The files that failed only because of a fault now succeed.
  EXPECT_EQ(r.error().display(),
            "4 of 7 files could not be downloaded: mods/missing.jar (Download failed with status code: 404 Not Found), "
            "mods/short.jar, mods/upper.jar and 1 more");
  // An intact installed file is not fetched again.
  EXPECT_EQ(server.file_requests("mods/ok.jar"), 0u);
  EXPECT_EQ(server.file_requests("mods/wrong.jar"), 1u);
  EXPECT_EQ(*ostrel::read_file(folders.instance / "mods" / "stall.jar"), "bytes that never come");
}

// After an update, whatever verification would not accept at a target is fetched again and
// replaced, and the pack verifies; intact files are not fetched.
TEST_F(SyncTest, DamagedTargetsAreFetchedAgain) {
  // Nine files of 300 bytes each; the first sync installs them all.
  ContentServer server(fakeworld::numbered_pack(9, 300));
  ASSERT_TRUE(sync(server));
  const auto& files = server.pack().files;
  auto target = [&](std::size_t i) { return folders.instance / files[i].path; };
  // Removes the target so that something other than the right file can be put in its place.
  auto replace = [&](std::size_t i) { fs::remove(target(i)); };
  // The file is emptied, so its size and checksum no longer match.
  fakeworld::write_file(target(0), "");  // emptied
  std::string changed = files[1].bytes;
  // One bit of byte 150 is flipped, so the size stays the same but the checksum differs.
  changed[150] = static_cast<char>(changed[150] ^ 1);
  fakeworld::write_file(target(1), changed);  // one byte changed
  replace(2);                                 // missing
  replace(4);
  // A dangling link: there is no file behind it.
  fs::create_symlink(folders.instance / "nowhere", target(4));  // a link to nothing
  replace(5);
  const fs::path elsewhere = folders.instance / "config" / "elsewhere.jar";
  fakeworld::write_file(elsewhere, "someone else's");
  // A link to a real file elsewhere. The update has to replace the link itself, and the check
  // further down shows the linked file is untouched.
  fs::create_symlink(elsewhere, target(5));  // a link to another file
  replace(6);
  // target(6) becomes a folder holding a file. The clean-up removes the file, leaving an empty
  // folder where the jar belongs.
  fakeworld::write_file(target(6) / "untracked.txt", "untracked");  // a folder, emptied by the clean-up
  // Verification runs before the pipe is made, since a pipe at a target would make it reject with
  // an error instead of answering false.
  EXPECT_FALSE(*verify_modpack(folders));
  replace(3);
  // A named pipe at target(3). Opening it for reading would block until a writer appears.
  ASSERT_EQ(::mkfifo(target(3).c_str(), 0644), 0);  // a pipe: never opened, it would wait for a writer

  server.server().reset_counts();
  rec.lines.clear();
  auto r = sync(server);
  ASSERT_TRUE(r) << r.error().display();
  for (std::size_t i = 0; i < files.size(); ++i) {
    // Files 0 to 6 were damaged and are fetched once each. Files 7 and 8 are intact and are not
    // fetched.
    EXPECT_EQ(server.file_requests(files[i].path), i <= 6 ? 1u : 0u) << files[i].path;
    // symlink_status does not follow links, so a link left at a target fails here instead of
    // passing through to its file.
    if (!fs::is_regular_file(fs::symlink_status(target(i)))) {
      ADD_FAILURE() << files[i].path << " is no file";
      continue;
    }
    EXPECT_EQ(crc32_hex(*ostrel::read_file(target(i))), crc32_hex(files[i].bytes)) << files[i].path;
  }
  EXPECT_EQ(*ostrel::read_file(elsewhere), "someone else's");  // the file the link named stays
  // The only removal logged is the file inside the folder at file-006.jar. The other damaged
  // targets are simply replaced.
  EXPECT_EQ(rec.lines, (std::vector<std::string>{"INFO Scanning mods for untracked files...",
                                                 "INFO Removing untracked file: mods\\file-006.jar\\untracked.txt"}));
  EXPECT_EQ(*verify_modpack(folders), true);

  // A folder that still holds something stays, and the update says so; nothing is requested.
  fs::remove(target(7));
  fs::create_directories(target(7) / "sub");
  server.server().reset_counts();
  r = sync(server);
  ASSERT_FALSE(r);
  // The failure is the system's "Is a directory" error. Only the manifest is requested, so the
  // folder is found before any download starts.
  EXPECT_EQ(r.error().display(), "1 of 9 files could not be downloaded: mods/file-007.jar (Is a directory (os error 21))");
  EXPECT_EQ(rec.lines.back(), "ERROR Failed to download mods/file-007.jar: Is a directory (os error 21)");
  EXPECT_TRUE(fs::is_directory(target(7) / "sub"));
  EXPECT_EQ(server.server().total_requests(), 1u);  // the manifest
}

// Every pack gets one extra unmanaged config entry. It is counted in no total and never fetched.
TEST_F(SyncTest, ProgressCounts) {
  struct C {
    std::size_t managed;
    std::vector<std::string> events;
  };
  // With zero managed files the starting percentage is null, not a division by zero, and no
  // processing event is made. With 25 files the reports come at 10, 20 and the last, 25. With 3
  // files only the final 3/3 appears.
  const std::vector<C> cases = {
      {0, {progress("Preparing modpack update...", "null", 0, 0), progress("Download complete", "100.0", 0, 0, "launch")}},
      {25,
       {progress("Preparing modpack update...", "0.0", 0, 25), progress("Processing files... (10/25)", "40.0", 10, 25),
        progress("Processing files... (20/25)", "80.0", 20, 25), progress("Processing files... (25/25)", "100.0", 25, 25),
        progress("Download complete", "100.0", 25, 25, "launch")}},
      {3,
       {progress("Preparing modpack update...", "0.0", 0, 3), progress("Processing files... (3/3)", "100.0", 3, 3),
        progress("Download complete", "100.0", 3, 3, "launch")}},
  };
  for (const auto& c : cases) {
    ContentPack pack = fakeworld::numbered_pack(c.managed, 100);
    PackFile unmanaged;
    unmanaged.path = "config/notes.txt";
    unmanaged.directory = "config";
    unmanaged.bytes = "not fetched";
    pack.files.push_back(unmanaged);
    ContentServer server(pack);
    // The instance is removed between cases so that each sync starts from nothing.
    fs::remove_all(folders.instance);
    rec.progress.clear();
    ASSERT_TRUE(sync(server));
    EXPECT_EQ(rec.progress, c.events) << c.managed;
    EXPECT_EQ(server.file_requests("config/notes.txt"), 0u);
    EXPECT_EQ(local_copy(), expected_copy(server));
  }
}

TEST_F(SyncTest, ManifestFailuresStopBeforeAnyChange) {
  fakeworld::write_file(folders.instance / "mods" / "old.jar", "untracked");
  std::string dead_url;
  {
    // The server is created and destroyed inside this block, so dead_url names an address where
    // nothing answers any more.
    ContentServer gone;
    dead_url = gone.base_url();
  }
  mirvane::Endpoints ep = mirvane::Endpoints::defaults();
  ep.modpack = dead_url;
  auto r = sync_modpack(folders, ep, rec.events(), quick());
  ASSERT_FALSE(r);
  // An unreachable server is reported as an HTTP error carrying the manifest address.
  EXPECT_EQ(r.error().display(), "error sending request for url (" + dead_url + "/manifest.json)");
  EXPECT_EQ(r.error().kind(), mirvane::ErrorKind::Http);

  ContentServer server;
  // An error page sent with status 502 is still parsed as the manifest, so it fails as JSON at
  // column 1.
  server.serve_manifest("<html><body>502 Bad Gateway</body></html>", 502);
  r = sync(server);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "expected value at line 1 column 1");
  EXPECT_EQ(r.error().kind(), mirvane::ErrorKind::Json);
  // An entry without size fails the whole manifest, with the position counted in the full manifest
  // text.
  server.serve_manifest("{\"version\":\"1\",\"files\":[{\"path\":\"mods/a.jar\"}]}");
  r = sync(server);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "missing field `size` at line 1 column 45");

  // None of the three failures reported progress or logged a line. They also removed nothing and
  // wrote no local copy.
  EXPECT_TRUE(rec.all.empty());
  EXPECT_TRUE(fs::exists(folders.instance / "mods" / "old.jar"));
  EXPECT_FALSE(fs::exists(local_manifest_path(folders.meta)));

  // An error status with a valid manifest: the body is used.
  server.serve_manifest(ContentServer::manifest_json(server.pack(), server.base_url()), 503);
  ASSERT_TRUE(sync(server));
  EXPECT_FALSE(fs::exists(folders.instance / "mods" / "old.jar"));
  // These emotes come from the default pack of the fake server.
  EXPECT_EQ(files_under(folders.instance / "emotes"), (std::vector<std::string>{"bow.json", "wave.json"}));
}

// A content server that stops answering ends the update and the update check after the
// default idle limit of 10 seconds, with the HTTP client's text: no head at all is an unsendable
// request, a reply that stops inside its body a body that cannot be read. All run at once.
TEST(ModpackIdleLimit, SilentManifestEndsUpdateAndCheckAfterTenSeconds) {
  struct Case {
    std::string name;
    Fault fault;
    bool check;  // check_manifest_update instead of the update
    bool head_sent;
  };
  // An hour-long delay means no response head ever arrives. The stall fault sends the head and
  // then stops inside the body.
  const std::vector<Case> cases = {
      {"update, no head", Fault::delay(std::chrono::hours(1)), false, false},
      {"update, stalled body", Fault::stall(), false, true},
      {"check, no head", Fault::delay(std::chrono::hours(1)), true, false},
  };
  fakeworld::TempFolder tmp{"modpack-idle-"};
  // The servers are kept alive until the end; destroying one ends its pending request.
  std::vector<std::unique_ptr<ContentServer>> servers;
  std::vector<std::future<std::string>> runs;
  const auto started = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    servers.push_back(std::make_unique<ContentServer>());
    servers.back()->server().set_fault("/manifest.json", cases[i].fault);
    mirvane::Endpoints ep = mirvane::Endpoints::defaults();
    ep.modpack = servers.back()->base_url();
    ModpackFolders folders{tmp.path() / std::to_string(i) / "instance", tmp.path() / std::to_string(i) / "meta"};
    fs::create_directories(folders.meta);
    // Each case runs on its own thread so that the three 10-second waits overlap. folders and ep
    // are captured by value because the loop's copies go away.
    runs.push_back(std::async(std::launch::async, [folders, ep, check = cases[i].check]() -> std::string {
      if (check) {
        auto r = check_manifest_update(folders, ep);
        return r ? "answered" : r.error().display();
      }
      modpack_test::Recorder rec;
      auto r = sync_modpack(folders, ep, rec.events());
      return r ? "updated" : r.error().display();
    }));
  }
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const Case& c = cases[i];
    // Every case shares one deadline of 20 s from the common start.
    if (runs[i].wait_until(started + std::chrono::seconds(20)) != std::future_status::ready) {
      ADD_FAILURE() << c.name << " still waits after 20 s";
      servers[i].reset();  // stopping the fake ends the request
      runs[i].wait();
      continue;
    }
    const std::string text = runs[i].get();
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(text, c.head_sent ? "error decoding response body"
                                : "error sending request for url (" + servers[i]->base_url() + "/manifest.json)")
        << c.name;
    // The time is measured from the common start. It must be at least the 10 s default and below
    // 14 s.
    EXPECT_GE(took, std::chrono::seconds(10)) << c.name;
    EXPECT_LT(took, std::chrono::seconds(14)) << c.name;
  }
}

TEST_F(SyncTest, MissingMetaFolderFailsOnlyAtTheEnd) {
  // Without the meta folder the update still installs files, and fails only when writing the local
  // copy, with an IO error.
  fs::remove_all(folders.meta);
  ContentServer server;
  auto r = sync(server);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "No such file or directory (os error 2)");
  EXPECT_EQ(r.error().kind(), mirvane::ErrorKind::IO);
  // The last progress event is the "launch" one. find returns 1 because the payload starts with
  // {"component".
  EXPECT_EQ(rec.progress.back().find("\"component\":\"launch\""), 1u);
  EXPECT_EQ(files_under(folders.instance / "shaderpacks"), (std::vector<std::string>{"clear-sky.zip", "soft-light.zip"}));
  EXPECT_FALSE(fs::exists(folders.instance / "config"));  // listed but not managed
}

}  // namespace
