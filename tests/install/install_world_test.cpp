// install_game against the loopback fake of the game's world: cold and warm installs, damaged
// files, failing and stalling hosts, concurrency, legacy assets, the loader merge, escapes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <future>
#include <map>
#include <mutex>

#include "mirvane/install/download_job.h"
#include "mirvane/install/install_game.h"
#include "mirvane/install/steps.h"
#include "mirvane/metadata/version_meta.h"
#include "mirvane/net/http.h"
#include "support.h"
#include "tests/fakeworld/fakeworld.h"
#include "tests/support/owners.h"

namespace {

using namespace mirvane::install;
namespace fs = std::filesystem;
using install_test::TempDir;

// Records every "MultipleDownloadProgress" event.
struct Progress {
  std::mutex mutex;
  std::vector<MultipleDownloadProgress> events;

  void attach(GameEventEmitter& emitter) {
    emitter.listen(EmitterEvent::MultipleDownloadProgress, [this](std::string_view payload) {
      auto p = decode_multiple_download_progress(payload);
      ASSERT_TRUE(p);
      std::lock_guard lock(mutex);
      events.push_back(*p);
    });
  }
};

class InstallWorld : public ::testing::Test {
 protected:
  void SetUp() override { make_world({}); }

  void make_world(fakeworld::WorldOptions options) {
    world_.reset();
    world_ = std::make_unique<fakeworld::World>(std::move(options));
  }

  fakeworld::World& world() { return *world_; }
  fs::path root() const { return tmp_.path() / "meta"; }
  fs::path runtime_folder() const { return root() / "java_versions/default/bin" / fakeworld::World::kJavaComponent; }

  Config config() const {
    Config c;
    c.root_dir = root();
    c.version = fakeworld::World::kVersion;
    c.runtime_dir = root() / "java_versions/default/bin";
    c.endpoints = world_->endpoints();
    return c;
  }

  InstallOptions options() const {
    InstallOptions o;
    o.downloads.retry_delay = std::chrono::milliseconds(20);
    return o;
  }

  StepResult install(const Config& c, GameEventEmitter* emitter = nullptr) { return install_game(c, emitter, options()); }
  StepResult install(GameEventEmitter* emitter = nullptr) { return install(config(), emitter); }

  fs::path on_disk(const fakeworld::PlannedFile& f) const { return f.under(root(), runtime_folder()); }

  // The native libraries unpacked into the version's natives folder, sorted (META-INF left out).
  std::vector<std::string> unpacked_natives() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(root() / "natives/1.21.1", ec))
      if (e.path().filename() != "META-INF") names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // A world whose game has two native archives, installed but for its natives (that install's
  // natives step does nothing): the next install's natives step fetches and unpacks both.
  void install_all_but_two_natives() {
    fakeworld::WorldOptions wo;
    wo.second_natives_library = true;
    make_world(wo);
    ASSERT_EQ(world().native_archives().size(), 2u);
    ASSERT_TRUE(install_game(config(), nullptr, options_without_natives()));
  }
  // The second native archive's path on the libraries server.
  std::string second_native_archive() {
    return world().native_archives()[1].url.substr(world().libraries().base_url().size());
  }
  // options() with a natives step that does nothing.
  InstallOptions options_without_natives() const {
    InstallOptions o = options();
    o.natives = [](const InstallContext&, const fs::path&, const std::vector<mirvane::metadata::version_json::File>&) {
      return StepResult{};
    };
    return o;
  }
  // The native libraries of the two archives, as unpacked_natives() gives them.
  static inline const std::vector<std::string> kTwoNatives = {"libjinput-linux64.so", "liblwjgl64.so"};
  // What lies in the natives folder's parent: the version's folder and any staging folders.
  std::vector<std::string> beside_natives() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(root() / "natives")) names.push_back(e.path().filename().string());
    return names;
  }

  TempDir tmp_;
  std::unique_ptr<fakeworld::World> world_;
};

TEST_F(InstallWorld, ColdInstallFetchesEachPlannedFileOnceWithProgress) {
  auto emitter = GameEventEmitter::create();
  Progress progress;
  progress.attach(*emitter);

  std::map<std::string, SingleDownloadProgress> last_piece;  // per file
  emitter->listen(EmitterEvent::SingleDownloadProgress, [&](std::string_view payload) {
    auto p = decode_single_download_progress(payload);
    ASSERT_TRUE(p);
    last_piece[p->path] = *p;
  });

  auto r = install(emitter.get());
  ASSERT_TRUE(r) << r.error().display();

  const auto planned = world().planned_files();
  const auto metadata = world().metadata_urls();
  ASSERT_EQ(last_piece.size(), planned.size());
  for (const auto& f : planned) {
    const auto& piece = last_piece[on_disk(f).string()];
    EXPECT_EQ(piece.received, f.size) << f.url;
    EXPECT_EQ(piece.total, f.size) << f.url;
  }
  // Each planned file once; the native archives once more, to unpack them.
  const auto natives = world().native_archives();
  auto is_native = [&](const fakeworld::PlannedFile& f) {
    return std::any_of(natives.begin(), natives.end(), [&](const auto& n) { return n.url == f.url; });
  };
  for (const auto& f : planned) {
    SCOPED_TRACE(f.url);
    EXPECT_EQ(world().requests(f.url), is_native(f) ? 2u : 1u);
    auto sha1 = mirvane::file_sha1(on_disk(f));
    ASSERT_TRUE(sha1);
    EXPECT_EQ(*sha1, f.sha1);
  }
  for (const auto& url : metadata) EXPECT_EQ(world().requests(url), 1u) << url;
  EXPECT_EQ(world().total_requests(), planned.size() + natives.size() + metadata.size());

  // One event per file, counting 1..N of N, each naming its file and kind.
  const std::uint64_t n = planned.size();
  ASSERT_EQ(progress.events.size(), n);
  std::map<std::string, std::string> kind_of;
  for (const auto& f : planned) {
    static const char* names[] = {"Library", "Asset", "Library", "Java"};  // Client, Asset, Library, Java
    kind_of[on_disk(f).string()] = names[static_cast<int>(f.kind)];
  }
  for (std::uint64_t i = 0; i < n; ++i) {
    const auto& e = progress.events[i];
    EXPECT_EQ(e.current, i + 1);
    EXPECT_EQ(e.total, n);
    ASSERT_TRUE(kind_of.count(e.path)) << e.path;
    EXPECT_EQ(e.kind, kind_of[e.path]);
  }

  // What stays on disk besides the files: the profile, the asset index, the natives folder, the
  // runtime's execute bit and link, and no temporary file anywhere.
  auto stored = mirvane::metadata::version_json::parse_version_meta_str(install_test::read_file(config().version_json_path()));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->id, "1.21.1");
  EXPECT_TRUE(fs::exists(root() / "assets/indexes" / (world().asset_index_id() + ".json")));
  EXPECT_TRUE(fs::is_directory(root() / "natives/1.21.1"));
  EXPECT_NE(fs::status(runtime_folder() / "bin/java").permissions() & fs::perms::owner_exec, fs::perms::none);
  EXPECT_EQ(fs::read_symlink(runtime_folder() / "legal/java.desktop/LICENSE"), fs::path("../java.base/LICENSE"));
  for (const auto& e : fs::recursive_directory_iterator(root())) {
    EXPECT_EQ(e.path().filename().string().find(".part-"), std::string::npos) << e.path();
    EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
  }
}

TEST_F(InstallWorld, WarmInstallFetchesOnlyTheMetadataDocuments) {
  ASSERT_TRUE(install());
  world().reset_counts();
  auto emitter = GameEventEmitter::create();
  Progress progress;
  progress.attach(*emitter);
  auto r = install(emitter.get());
  ASSERT_TRUE(r) << r.error().display();
  const auto metadata = world().metadata_urls(ostrel::host_platform(), false);
  for (const auto& url : metadata) EXPECT_EQ(world().requests(url), 1u) << url;
  EXPECT_EQ(world().total_requests(), metadata.size());
  EXPECT_TRUE(progress.events.empty());
}

TEST_F(InstallWorld, DamagedFilesAreFetchedAgain) {
  ASSERT_TRUE(install());
  const auto planned = world().planned_files();
  auto find = [&](fakeworld::FileKind kind) {
    return *std::find_if(planned.begin(), planned.end(), [&](auto& f) { return f.kind == kind; });
  };
  const auto library = find(fakeworld::FileKind::Library);
  const auto asset = find(fakeworld::FileKind::Asset);
  const auto java = find(fakeworld::FileKind::Java);
  install_test::write_file(on_disk(library), "corrupted");
  {
    std::string bytes = install_test::read_file(on_disk(java));
    bytes[0] ^= 0x20;  // same size, other content
    install_test::write_file(on_disk(java), bytes);
  }
  fs::remove(on_disk(asset));
  world().reset_counts();

  auto r = install();
  ASSERT_TRUE(r) << r.error().display();
  for (const auto& f : {library, asset, java}) {
    SCOPED_TRACE(f.url);
    EXPECT_EQ(world().requests(f.url), 1u);
    EXPECT_EQ(*mirvane::file_sha1(on_disk(f)), f.sha1);
  }
  EXPECT_EQ(world().total_requests(), world().metadata_urls(ostrel::host_platform(), false).size() + 3);
}

TEST_F(InstallWorld, NotFoundFailsAfterThreeAttempts) {
  const auto planned = world().planned_files();
  const auto library = *std::find_if(planned.begin(), planned.end(),
                                     [](auto& f) { return f.kind == fakeworld::FileKind::Library; });
  const std::string path = library.url.substr(world().libraries().base_url().size());
  world().libraries().set_fault(path, fakeworld::Fault::error_status(404));
  auto r = install();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "Download failed with status code: 404 Not Found");
  EXPECT_EQ(world().requests(library.url), 3u);
  EXPECT_FALSE(fs::exists(on_disk(library)));

  // The files that did arrive stay; the next install fetches only the missing one.
  world().libraries().clear_faults();
  world().reset_counts();
  ASSERT_TRUE(install());
  EXPECT_EQ(world().requests(library.url), 1u);
  EXPECT_LE(world().total_requests(), world().metadata_urls(ostrel::host_platform(), false).size() + 10);
}

TEST_F(InstallWorld, AlteredBytesInTransitAreRefusedAndRetried) {
  const auto planned = world().planned_files();
  const auto client = planned.front();
  const std::string path = client.url.substr(world().version_meta().base_url().size());
  world().version_meta().set_fault(path, fakeworld::Fault::corrupt(), 1);  // the first answer is altered
  auto r = install();
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(world().requests(client.url), 2u);
  EXPECT_EQ(*mirvane::file_sha1(on_disk(client)), client.sha1);

  world().version_meta().set_fault(path, fakeworld::Fault::corrupt());  // every answer
  fs::remove(on_disk(client));
  r = install();
  ASSERT_FALSE(r);
  const std::string expected =
      "Download failed with status code: SHA-1 mismatch for " + client.url + ": expected " + client.sha1 + ", got ";
  EXPECT_EQ(r.error().display().substr(0, expected.size()), expected);
  EXPECT_EQ(world().requests(client.url), 2u + 3u);
  EXPECT_FALSE(fs::exists(on_disk(client)));  // never renamed into place
}

TEST_F(InstallWorld, StallGivesTimeoutAfterThreeAttempts) {
  const auto planned = world().planned_files();
  const auto asset = *std::find_if(planned.begin(), planned.end(),
                                   [](auto& f) { return f.kind == fakeworld::FileKind::Asset; });
  const std::string path = asset.url.substr(world().assets().base_url().size());
  world().assets().set_fault(path, fakeworld::Fault::stall(std::chrono::milliseconds(5000)));
  InstallOptions o = options();
  o.downloads.idle_timeout = std::chrono::seconds(1);  // kept by the files served at once, on a busy machine too
  auto r = install_game(config(), nullptr, o);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "Timeout error");
  EXPECT_EQ(world().requests(asset.url), 3u);
}

// Every metadata document the install fetches is held to the download engine's idle limit: a
// server that never answers, or stops inside the document, fails the install with "Timeout
// error" once the limit has passed.
TEST_F(InstallWorld, SilentMetadataServersTimeOut) {
  struct Case {
    std::string name;
    std::string url;
  };
  const std::vector<Case> documents = {
      {"version manifest", world().manifest_url()},
      {"version profile", world().profile_url()},
      {"asset index", world().asset_index_url()},
      {"runtime listing", world().runtime_list_url()},
      {"runtime file manifest", world().runtime_manifest_url(ostrel::host_platform())},
  };
  const fakeworld::Fault faults[] = {fakeworld::Fault::delay(std::chrono::hours(1)), fakeworld::Fault::stall()};
  // A limit of 1 s, which the documents served at once keep on a busy machine too; a document held
  // only to the install's default limit (10 s) or to none is still waiting after 8 s.
  InstallOptions o = options();
  o.downloads.idle_timeout = std::chrono::seconds(1);
  int n = 0;
  for (const Case& d : documents) {
    for (const fakeworld::Fault& fault : faults) {
      const std::string name = d.name + (fault.kind == fakeworld::Fault::Kind::Delay ? ", no head" : ", stalled body");
      fakeworld::FakeServer* server = nullptr;
      for (fakeworld::FakeServer* s : {&world().version_meta(), &world().launcher_meta()})
        if (d.url.rfind(s->base_url() + "/", 0) == 0) server = s;
      ASSERT_NE(server, nullptr) << name;
      const std::string path = d.url.substr(server->base_url().size());
      server->set_fault(path, fault);
      auto c = std::make_shared<Config>(config());
      c->root_dir = tmp_.path() / ("silent-" + std::to_string(++n));
      c->runtime_dir = c->root_dir / "java_versions/default/bin";
      const auto started = std::chrono::steady_clock::now();
      auto run = std::async(std::launch::async, [c, o] { return install_game(*c, nullptr, o); });
      if (run.wait_for(std::chrono::seconds(8)) != std::future_status::ready) {
        ADD_FAILURE() << name << ": still waiting after 8 s";
        make_world({});  // stopping the servers ends the request
        run.wait();
        return;
      }
      auto r = run.get();
      ASSERT_FALSE(r) << name;
      EXPECT_EQ(r.error().kind(), mirvane::ErrorKind::Timeout) << name;
      EXPECT_EQ(r.error().display(), "Timeout error") << name;
      EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::seconds(1)) << name;
      EXPECT_EQ(server->requests(path), 1u) << name;
      server->clear_faults();
      server->reset_counts();
    }
  }
}

TEST_F(InstallWorld, AtMostTenDownloadsUnderWay) {
  fakeworld::WorldOptions o;
  o.extra_assets = 400;
  o.extra_asset_size = 4096;
  make_world(o);
  // Slow answers keep many requests open at once.
  world().assets().set_fault("/", fakeworld::Fault::delay(std::chrono::milliseconds(5)));
  auto r = install();
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_LE(world().peak_in_flight(), 10u);
  EXPECT_GE(world().peak_in_flight(), 5u);  // and they do run side by side
}

TEST_F(InstallWorld, LegacyAssetsAreCopiedUnderTheirNames) {
  struct Case {
    fakeworld::AssetsForm form;
    const char* folder;
  } cases[] = {{fakeworld::AssetsForm::Virtual, "assets/virtual/legacy"},
               {fakeworld::AssetsForm::MapToResources, "resources"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    TempDir tmp;
    fakeworld::WorldOptions o;
    o.assets = c.form;
    make_world(o);
    Config conf = config();
    conf.root_dir = tmp.path();
    ASSERT_TRUE(install(conf));
    std::vector<fs::path> copies;
    for (const auto& f : world().planned_files()) {
      if (f.kind != fakeworld::FileKind::Asset) continue;
      EXPECT_EQ(*mirvane::file_sha1(tmp.path() / c.folder / f.name), f.sha1) << f.name;
      copies.push_back(tmp.path() / c.folder / f.name);
    }

    // A killed copy's temporary beside a copy in place goes with the next install; one of a
    // launcher at work stays.
    ASSERT_FALSE(copies.empty());
    ostrel::testing::RunningOwner other;
    auto temporary = [&](const std::string& owner) {
      return copies.front().parent_path() / ("." + copies.front().filename().string() + ".tmp-" + owner + "-0");
    };
    install_test::write_file(temporary(ostrel::testing::kDeadOwner), "half");
    install_test::write_file(temporary(other.pid()), "half");
    ASSERT_TRUE(install(conf));
    EXPECT_FALSE(fs::exists(temporary(ostrel::testing::kDeadOwner)));
    EXPECT_TRUE(fs::exists(temporary(other.pid())));
  }
}

TEST_F(InstallWorld, SharedClientServesEveryRequest) {
  Config c = config();
  c.client = mirvane::net::Client::create();
  auto r = install(c);
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(world().total_requests(),
            world().planned_files().size() + world().native_archives().size() + world().metadata_urls().size());
  world().reset_counts();
  ASSERT_TRUE(install(c));
  EXPECT_EQ(world().total_requests(), world().metadata_urls(ostrel::host_platform(), false).size());
}

TEST_F(InstallWorld, LoaderMergesOncePerVersionId) {
  int merges = 0;
  Config seen;
  Config c = config();
  c.auth.value = AuthMethod::Microsoft{"Steve", "x1", "u1", "token"};
  c.instance = InstanceProfile{"", "/r/instances/OstrelInstance"};
  c.extra_jvm_args = {"-Da=b"};
  c.extra_game_args = {"--demo"};
  c.memory = Memory{Memory::Gigabytes{4}};
  c.client = mirvane::net::Client::create();
  c.loader = std::make_unique<install_test::TestLoader>("21.1.215", &merges, &seen);
  ASSERT_TRUE(install(c));
  // The merge sees the whole configuration but its loader, and shares its client.
  EXPECT_EQ(seen.loader, nullptr);
  EXPECT_EQ(seen.client.get(), c.client.get());
  EXPECT_EQ(seen.root_dir, c.root_dir);
  EXPECT_EQ(seen.version, c.version);
  EXPECT_EQ(seen.auth, c.auth);
  EXPECT_EQ(seen.instance, c.instance);
  EXPECT_EQ(seen.runtime_dir, c.runtime_dir);
  EXPECT_EQ(seen.extra_jvm_args, c.extra_jvm_args);
  EXPECT_EQ(seen.extra_game_args, c.extra_game_args);
  EXPECT_EQ(seen.memory, c.memory);
  EXPECT_EQ(seen.endpoints.assets, c.endpoints.assets);
  EXPECT_EQ(seen.version_id(), "1.21.1");  // without the loader: the game version
  ASSERT_TRUE(install(c));
  EXPECT_EQ(merges, 1);
  const fs::path stored = root() / "versions/1.21.1-21.1.215/1.21.1-21.1.215.json";
  auto meta = mirvane::metadata::version_json::parse_version_meta_str(install_test::read_file(stored));
  ASSERT_TRUE(meta);
  EXPECT_EQ(meta->main_class, "test.loader.Main");
  EXPECT_TRUE(fs::exists(root() / "versions/1.21.1-21.1.215/1.21.1-21.1.215.jar"));
}

TEST_F(InstallWorld, NativesAndProcessorsSeams) {
  int natives_calls = 0;
  bool fill_natives = false;
  InstallOptions o = options();
  o.natives = [&](const InstallContext& ctx, const fs::path& dir, const std::vector<mirvane::metadata::version_json::File>& archives) {
    ++natives_calls;
    EXPECT_EQ(dir, root() / "natives/1.21.1");
    const auto expected = world().native_archives();
    EXPECT_EQ(archives.size(), expected.size());
    for (std::size_t i = 0; i < std::min(archives.size(), expected.size()); ++i) {
      EXPECT_EQ(archives[i].url, expected[i].url);
      EXPECT_EQ(archives[i].path, on_disk(expected[i]).string());
      EXPECT_TRUE(fs::exists(*archives[i].path));  // downloaded with the other files
    }
    if (fill_natives) install_test::write_file(dir / "liblwjgl64.so", "x");
    return StepResult{};
  };
  bool processors_fail = false;
  o.processors = [&](const InstallContext&, mirvane::metadata::version_json::VersionMeta& profile) -> StepResult {
    mirvane::metadata::version_json::Processor p;
    p.jar = "a:b:1";
    p.success = true;
    profile.processors = std::vector<mirvane::metadata::version_json::Processor>{p};
    if (processors_fail) return ostrel::fail(mirvane::MirvaneError::fail("processor exited with 1"));
    return {};
  };
  auto stored_processors = [&] {
    auto meta = mirvane::metadata::version_json::parse_version_meta_str(install_test::read_file(config().version_json_path()));
    return meta && meta->processors ? meta->processors->size() : 0u;
  };

  processors_fail = true;
  auto r = install_game(config(), nullptr, o);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "Operation failed: processor exited with 1");
  EXPECT_EQ(stored_processors(), 0u);  // the flags of a failed run are not written
  processors_fail = false;
  fill_natives = true;
  ASSERT_TRUE(install_game(config(), nullptr, o));
  EXPECT_EQ(stored_processors(), 1u);  // the final write stores them
  ASSERT_TRUE(install_game(config(), nullptr, o));  // natives folder filled: not needed again
  EXPECT_EQ(natives_calls, 2);
}

// The natives folder is filled only when every archive is unpacked: a failing archive or a killed
// run leaves it empty, so the next install unpacks them all, and removes what a killed run left.
TEST_F(InstallWorld, NativesCountOnlyWhenEveryArchiveIsUnpacked) {
  // Every file in place first, so that the natives step fetches the archives itself.
  ASSERT_NO_FATAL_FAILURE(install_all_but_two_natives());
  const fs::path natives = root() / "natives/1.21.1";

  {
    SCOPED_TRACE("the second archive answers 503 once");
    world().libraries().set_fault(second_native_archive(), fakeworld::Fault::error_status(503), 1);
    auto r = install();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), "Download failed with status code: 503 Service Unavailable");
    EXPECT_EQ(unpacked_natives(), std::vector<std::string>{});
    EXPECT_EQ(beside_natives(), std::vector<std::string>{"1.21.1"});
    ASSERT_TRUE(install());
    EXPECT_EQ(unpacked_natives(), kTwoNatives);
  }
  {
    SCOPED_TRACE("a run killed while unpacking");
    fs::remove_all(natives);
    fs::create_directories(natives);
    install_test::write_file(root() / "natives/1.21.1.part-Ab3dEf/liblwjgl64.so.part-4242-0", "half");
    install_test::write_file(root() / "natives/1.21.1.part-Zz9yXw", "");
    ASSERT_TRUE(install());
    EXPECT_EQ(unpacked_natives(), kTwoNatives);
    EXPECT_EQ(beside_natives(), std::vector<std::string>{"1.21.1"});
  }
}

// Two launches at once on one root: while the first waits for its second native archive (the
// first one unpacked into its staging folder), a second launch runs; both end with the whole
// natives folder, whichever moves it into place.
TEST_F(InstallWorld, TwoLaunchesAtOnceEndWithAWholeNativesFolder) {
  ASSERT_NO_FATAL_FAILURE(install_all_but_two_natives());  // every other file in place
  const std::string second_archive = second_native_archive();
  const fs::path natives = root() / "natives/1.21.1";

  struct Case {
    const char* name;
    InstallOptions second;
  };
  const Case cases[] = {
      {"the second launch stops before its natives step", options_without_natives()},
      {"the second launch unpacks the natives too, and first", options()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(natives);
    auto gate = std::make_shared<fakeworld::Gate>();
    world().libraries().set_fault(second_archive, fakeworld::Fault::hold(gate), 1);
    auto first = std::async(std::launch::async, [&] { return install(); });
    const bool held = gate->wait_for_arrivals(1, std::chrono::seconds(60));
    auto second = install_game(config(), nullptr, c.second);
    gate->open();
    auto first_result = first.get();
    ASSERT_TRUE(held);
    ASSERT_TRUE(second) << second.error().display();
    ASSERT_TRUE(first_result) << first_result.error().display();
    EXPECT_EQ(unpacked_natives(), kTwoNatives);
    EXPECT_EQ(beside_natives(), std::vector<std::string>{"1.21.1"});
  }
}

TEST_F(InstallWorld, MetadataFailures) {
  {
    Config c = config();
    c.version = "9.99";
    auto r = install(c);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), "Unknown Vanilla version");
    EXPECT_FALSE(fs::exists(root() / "versions"));
  }
  {
    world().version_meta().set_fault(fakeworld::World::kManifestPath, fakeworld::Fault::error_status(404));
    auto r = install();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), "error decoding response body");
    world().version_meta().clear_faults();
  }
  {
    Config c = config();
    c.endpoints.launcher_meta = "http://127.0.0.1:1";
    auto r = install(c);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), mirvane::ErrorKind::Http);
    EXPECT_NE(r.error().display().find("error sending request"), std::string::npos) << r.error().display();
  }
}

TEST_F(InstallWorld, EscapingRuntimeLinkStopsTheInstallBeforeAnyDownload) {
  const std::string url = world().runtime_manifest_url(ostrel::host_platform());
  std::string doc = world().runtime_manifest_bytes(ostrel::host_platform());
  auto files = doc.find("\"files\"");
  auto brace = doc.find('{', files);
  doc.insert(brace + 1, "\"lib/evil\":{\"type\":\"link\",\"target\":\"../../../../../../etc/passwd\"},");
  world().launcher_meta().serve(url.substr(world().launcher_meta().base_url().size()), doc, "application/json");
  auto r = install();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "path escapes its folder: ../../../../../../etc/passwd (Java runtime link lib/evil)");
  EXPECT_EQ(world().total_requests(), world().metadata_urls().size());
  EXPECT_FALSE(fs::exists(fs::symlink_status(runtime_folder() / "lib/evil")));
}

// A stored document that no longer reads counts as missing: it is fetched once more and stored
// again; when the server cannot give it either, the error names the stored file.
TEST_F(InstallWorld, DamagedStoredDocumentsAreFetchedAgain) {
  struct Case {
    const char* what;
    fs::path stored;
    std::string url;
    std::string refetch_failure;  // how fetching it again fails when the server answers 404
  };
  ASSERT_TRUE(install());
  const Case cases[] = {
      {"profile", config().version_json_path(), world().profile_url(), "error decoding response body"},
      {"asset index", root() / "assets/indexes" / (world().asset_index_id() + ".json"), world().asset_index_url(),
       "Download failed with status code: size mismatch for " + world().asset_index_url() + ": expected "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string good = install_test::read_file(c.stored);
    install_test::write_file(c.stored, good.substr(0, good.size() / 2));  // cut short
    world().reset_counts();
    auto r = install();
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(world().requests(c.url), 1u);
    EXPECT_EQ(install_test::read_file(c.stored), good);

    install_test::write_file(c.stored, "{");
    const std::string path = c.url.substr(world().version_meta().base_url().size());
    world().version_meta().set_fault(path, fakeworld::Fault::error_status(404));
    r = install();
    world().version_meta().clear_faults();
    ASSERT_FALSE(r);
    const std::string named =
        " (stored copy " + c.stored.string() + " does not read: EOF while parsing an object at line 1 column 1)";
    const std::string e = r.error().display();
    EXPECT_EQ(e.substr(0, c.refetch_failure.size()), c.refetch_failure) << e;
    ASSERT_GE(e.size(), named.size());
    EXPECT_EQ(e.substr(e.size() - named.size()), named);
    ASSERT_TRUE(install());
    EXPECT_EQ(install_test::read_file(c.stored), good);
  }
}

TEST_F(InstallWorld, AssetIndexUnlikeTheProfileSaysIsRefused) {
  const std::string url = world().asset_index_url();
  const std::string good = world().asset_index_bytes();
  std::string same_size = good;
  const std::size_t hash = same_size.find('"', same_size.find(':', same_size.find("\"hash\""))) + 1;
  same_size[hash] = same_size[hash] == 'a' ? 'b' : 'a';
  struct Case {
    const char* what;
    std::string served;
    std::string expected;
  } cases[] = {
      {"another size", good + "\n",
       "Download failed with status code: size mismatch for " + url + ": expected " + std::to_string(good.size()) +
           " bytes, got " + std::to_string(good.size() + 1)},
      {"the same size, other bytes", same_size,
       "Download failed with status code: SHA-1 mismatch for " + url + ": expected " + fakeworld::sha1_hex(good) +
           ", got " + fakeworld::sha1_hex(same_size)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(world().replace(url, c.served));
    auto r = install();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), c.expected);
    EXPECT_FALSE(fs::exists(root() / "assets/indexes" / (world().asset_index_id() + ".json")));
  }
  ASSERT_TRUE(world().replace(url, good));
  ASSERT_TRUE(install());
}

// What killed runs left in the folders the install writes goes, also beside files that are in
// place; what a launcher at work holds (this one or another) stays.
TEST_F(InstallWorld, LeftoverTemporaryFilesOfAKilledRunAreRemoved) {
  ASSERT_TRUE(install());
  ostrel::testing::RunningOwner other;
  const std::string dead = ostrel::testing::kDeadOwner;
  const std::string alive = std::to_string(::getpid());
  // The killed run was fetching an asset object: it is missing, its temporary file left beside.
  // Another one it had fetched already, in another folder.
  std::vector<fs::path> objects;
  for (const auto& f : world().planned_files())
    if (f.kind == fakeworld::FileKind::Asset) objects.push_back(on_disk(f));
  const fs::path missing = objects.front();
  const auto other_folder = std::find_if(objects.begin(), objects.end(),
                                         [&](const fs::path& o) { return o.parent_path() != missing.parent_path(); });
  ASSERT_NE(other_folder, objects.end());
  const fs::path present = *other_folder;
  fs::remove(missing);
  const fs::path index = root() / "assets/indexes" / (world().asset_index_id() + ".json");
  auto beside = [](const fs::path& file, const std::string& suffix) {
    return file.parent_path() / (file.filename().string() + suffix);
  };
  const fs::path leftovers[] = {
      runtime_folder() / ("bin/java.part-" + dead + "-0"),
      root() / "libraries/org/lwjgl" / ("lwjgl.jar.part-" + dead + "-12"),
      beside(missing, ".part-" + dead + "-3"),
      beside(present, ".part-" + dead + "-4"),
      config().version_dir() / ("1.21.1.jar.part-" + dead + "-1"),
      config().version_dir() / (".1.21.1.json.tmp-" + dead + "-5"),
      index.parent_path() / ("." + index.filename().string() + ".tmp-" + dead + "-6"),
      root() / "natives" / ("1.21.1.part-" + dead + "-7") / "liblwjgl64.so",
  };
  const fs::path kept[] = {
      runtime_folder() / ("bin/java.part-" + alive + "-0"),  // runs that are still under way
      beside(present, ".part-" + other.pid() + "-0"),
      config().version_dir() / (".1.21.1.json.tmp-" + other.pid() + "-1"),
      root() / "natives" / ("1.21.1.part-" + other.pid() + "-2") / "liblwjgl64.so",
      runtime_folder() / ("bin/notes.part-" + dead),  // not temporary names
      runtime_folder() / ("bin/notes.part-" + dead + "-1.txt"),
      runtime_folder() / "bin/notes.part-x-1",
      root() / ("elsewhere.part-" + dead + "-0"),  // not in a folder the install writes
  };
  for (const auto& f : leftovers) install_test::write_file(f, "partial");
  for (const auto& f : kept) install_test::write_file(f, "keep");
  const fs::path link = runtime_folder() / (".LICENSE.link-" + dead + "-0");
  fs::create_symlink("../java.base/LICENSE", link);

  auto r = install();
  ASSERT_TRUE(r) << r.error().display();
  for (const auto& f : leftovers) EXPECT_FALSE(fs::exists(f)) << f;
  EXPECT_FALSE(fs::exists(leftovers[std::size(leftovers) - 1].parent_path()));
  for (const auto& f : kept) EXPECT_EQ(install_test::read_file(f), "keep") << f;
  EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
}

TEST_F(InstallWorld, SizeZeroCountsAsUnknown) {
  fakeworld::WorldOptions o;
  o.unknown_sizes = true;
  make_world(o);
  auto r = install();
  ASSERT_TRUE(r) << r.error().display();
  for (const auto& f : world().planned_files()) EXPECT_EQ(*mirvane::file_sha1(on_disk(f)), f.sha1) << f.url;
}

TEST_F(InstallWorld, RuntimeLinksThatLeadOutThroughOtherLinksAreRefused) {
  using Entry = fakeworld::WorldOptions::ExtraRuntimeEntry;
  struct Case {
    const char* what;
    std::vector<Entry> entries;
    std::string expected;
    const char* refused;  // the link that must not be there, below the runtime folder
  } cases[] = {
      {"a target checked against the folder the link really lands in",
       {Entry("d", "link", "", false, "."), Entry("d/d/d/name", "link", "", false, "../../../outside")},
       "path escapes its folder: ../../../outside (Java runtime link d/d/d/name)", "name"},
      {"a target that climbs out through another link",
       {Entry("d", "link", "", false, "."), Entry("x", "link", "", false, "d/../escaped")},
       "path escapes its folder: d/../escaped (Java runtime link x)", "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fakeworld::WorldOptions o;
    o.extra_runtime_entries = c.entries;
    make_world(o);
    fs::remove_all(root());
    auto r = install();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), c.expected);
    EXPECT_FALSE(fs::exists(fs::symlink_status(runtime_folder() / c.refused)));
    r = install();  // and again, with the first run's links on disk
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), c.expected);
    EXPECT_FALSE(fs::exists(fs::symlink_status(runtime_folder() / c.refused)));
  }
}

}  // namespace
