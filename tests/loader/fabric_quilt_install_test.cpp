// install_game with the Fabric and the Quilt loader against the loopback fakes (the game's world
// and the loader's metadata service): the three documents fetched once, in order; the stored
// profile merged (vanilla libraries the loader replaces gone, the loader's libraries appended as
// Maven downloads, its arguments appended, its main class, every other member the vanilla
// profile's, no processors); the loader's libraries downloaded from the addresses the merge made;
// a second install reads the stored profile and asks the metadata service nothing.
#include <gtest/gtest.h>

#include "mirvane/install/config.h"
#include "mirvane/install/install_game.h"
#include "mirvane/loader/select.h"
#include "mirvane/metadata/version_meta.h"
#include "tests/archive/zip_writer.h"
#include "tests/fakeworld/fabric_meta.h"
#include "tests/fakeworld/fakeworld.h"

namespace {

namespace fs = std::filesystem;
namespace vj = mirvane::metadata::version_json;
using archive_test::read_file;
using fakeworld::LoaderMeta;
using namespace mirvane::install;

// Adds the library the loader replaces to the fake world's vanilla profile, so the merge has
// something to remove and the install can be checked for not fetching it.
fakeworld::WorldOptions with_replaced_library() {
  fakeworld::WorldOptions o;
  o.extra_libraries.emplace_back(LoaderMeta::kReplacedLibrary);
  return o;
}

// Plain string arguments come out as themselves and rule objects as their written JSON, so mixed
// argument lists compare as string vectors.
std::vector<std::string> texts(const std::vector<vj::Element>& elements) {
  std::vector<std::string> out;
  for (const auto& e : elements) out.push_back(e.as_text() ? *e.as_text() : mirvane::json::write_json(e));
  return out;
}

// Runs once per loader flavor. world_ serves the game's files and meta_ the loader's metadata
// service, and every test installs into a fresh temporary folder under meta.
class MetadataLoaderInstall : public ::testing::TestWithParam<LoaderMeta::Flavor> {
 protected:
  MetadataLoaderInstall() : world_(with_replaced_library()), meta_(GetParam()) {}

  bool fabric() const { return GetParam() == LoaderMeta::Flavor::Fabric; }
  fs::path root() const { return tmp_.path() / "meta"; }
  // The installed version id is the game version and the loader version joined by a hyphen: game V
  // with loader L gives "V-L".
  std::string id() const { return std::string(fakeworld::World::kVersion) + "-" + meta_.loader_version(); }

  Config config() const {
    Config c;
    c.root_dir = root();
    c.version = fakeworld::World::kVersion;
    c.runtime_dir = root() / "java_versions/default/bin";
    c.endpoints = world_.endpoints();
    (fabric() ? c.endpoints.fabric_meta : c.endpoints.quilt_meta) = meta_.base_url();
    // The flavor is named in mixed case ("Fabric", "QUILT"), and the test expects selection to
    // accept both spellings. Only the flavor's own endpoint is pointed at the fake service.
    auto loader = mirvane::loader::select_mod_loader(fabric() ? "Fabric" : "QUILT", meta_.loader_version());
    EXPECT_TRUE(loader);
    // If selection fails, the EXPECT has already failed the test and the config carries no loader.
    if (loader) c.loader = std::move(*loader);
    return c;
  }

  StepResult install() {
    InstallOptions o;
    // Keeps any download retry short so a failing case does not stall the suite.
    o.downloads.retry_delay = std::chrono::milliseconds(20);
    return install_game(config(), nullptr, o);
  }

  archive_test::TempDir tmp_;
  fakeworld::World world_;
  LoaderMeta meta_;
};

INSTANTIATE_TEST_SUITE_P(Loaders, MetadataLoaderInstall,
                         ::testing::Values(LoaderMeta::Flavor::Fabric, LoaderMeta::Flavor::Quilt),
                         [](const auto& info) { return info.param == LoaderMeta::Flavor::Fabric ? "Fabric" : "Quilt"; });

TEST_P(MetadataLoaderInstall, InstallsTheMergedProfileAndTheLoadersLibraries) {
  auto r = install();
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(config().version_id(), id());

  // The three documents, once each, in order.
  EXPECT_EQ(meta_.document_requests(),
            (std::vector<std::string>{meta_.loader_list_path(), meta_.game_list_path(), meta_.default_profile_path()}));

  // The merged profile is stored under the loader-specific id, while its own id member stays the
  // game version, as checked below.
  auto stored = vj::parse_version_meta_str(read_file(root() / "versions" / id() / (id() + ".json")));
  ASSERT_TRUE(stored) << stored.error().display();
  auto vanilla = vj::parse_version_meta(world_.profile_bytes());
  ASSERT_TRUE(vanilla) << vanilla.error().display();

  // Libraries: the vanilla ones but the replaced asm, in order, then the loader's kept ones.
  std::vector<std::string> expected;
  for (const auto& l : vanilla->libraries)
    if (l.name != LoaderMeta::kReplacedLibrary) expected.push_back(l.name);
  // Exactly one vanilla library is removed, because the world was built with the replaced one
  // added.
  ASSERT_EQ(expected.size() + 1, vanilla->libraries.size()) << "the world carries the replaced library";
  std::vector<const LoaderMeta::Library*> kept;
  for (const auto& l : meta_.libraries())
    if (l.kept) {
      expected.push_back(l.name);
      kept.push_back(&l);
    }
  std::vector<std::string> got;
  for (const auto& l : stored->libraries) got.push_back(l.name);
  EXPECT_EQ(got, expected);

  // Each kept library: its artifact as the merge made it, downloaded once from there.
  const std::size_t first = vanilla->libraries.size() - 1;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const LoaderMeta::Library& lib = *kept[i];
    SCOPED_TRACE(lib.name);
    const vj::Library& entry = stored->libraries.at(first + i);
    ASSERT_TRUE(entry.downloads && entry.downloads->artifact);
    const vj::File& artifact = *entry.downloads->artifact;
    EXPECT_EQ(artifact.url, lib.url);
    EXPECT_EQ(artifact.path, lib.path);
    // A library the service lists without a checksum gets an empty sha1 and size 0, not values
    // computed from its bytes.
    EXPECT_EQ(artifact.sha1, lib.has_checksum ? fakeworld::sha1_hex(lib.bytes) : "");
    EXPECT_EQ(artifact.size, lib.has_checksum ? static_cast<std::int64_t>(lib.bytes.size()) : 0);
    EXPECT_FALSE(entry.downloads->classifiers);
    EXPECT_FALSE(entry.rules || entry.extract || entry.natives || entry.skip_args);
    EXPECT_EQ(read_file(root() / "libraries" / lib.path), lib.bytes);
    // The request path is the library URL minus the service's base URL. One request shows the file
    // was fetched once, from the address the merge wrote.
    EXPECT_EQ(meta_.server().requests(lib.url.substr(meta_.base_url().size())), 1u);
  }
  EXPECT_EQ(meta_.server().requests("/nowhere/intermediary.jar"), 0u) << "a library's own downloads play no part";
  EXPECT_FALSE(fs::exists(root() / "libraries/org/ow2/asm/asm/9.3")) << "the replaced library is not installed";

  // Arguments appended, the loader's main class, the rest the vanilla profile's.
  ASSERT_TRUE(stored->arguments && vanilla->arguments);
  auto jvm = texts(vanilla->arguments->jvm);
  for (const auto& a : meta_.jvm_arguments()) jvm.push_back(a);
  auto game = texts(vanilla->arguments->game);
  for (const auto& a : meta_.game_arguments()) game.push_back(a);
  EXPECT_EQ(texts(stored->arguments->jvm), jvm);
  EXPECT_EQ(texts(stored->arguments->game), game);
  EXPECT_EQ(stored->main_class, meta_.main_class());
  EXPECT_EQ(stored->id, fakeworld::World::kVersion);
  EXPECT_FALSE(stored->processors);
  EXPECT_FALSE(stored->data);
  // Restoring the three merged members to their vanilla values must give back the vanilla profile,
  // so no other member was touched.
  vj::VersionMeta rest = *stored;
  rest.libraries = vanilla->libraries;
  rest.arguments = vanilla->arguments;
  rest.main_class = vanilla->main_class;
  EXPECT_EQ(rest, *vanilla);
}

TEST_P(MetadataLoaderInstall, ASecondInstallAsksTheServiceNothing) {
  ASSERT_TRUE(install());
  const std::string stored = read_file(root() / "versions" / id() / (id() + ".json"));
  // Clearing both counters after the first install makes the next check see only the second
  // install's traffic.
  meta_.clear_document_requests();
  meta_.server().reset_counts();

  auto r = install();
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(meta_.server().total_requests(), 0u);
  // The stored profile is reused as is: zero requests, and its bytes are unchanged.
  EXPECT_EQ(read_file(root() / "versions" / id() / (id() + ".json")), stored);
}

TEST_P(MetadataLoaderInstall, AFailedMergeLeavesNoProfileAndTheNextInstallMerges) {
  // The trailing 1 limits the 502 fault to one answer, so only the first install's merge fails.
  meta_.server().set_fault(meta_.game_list_path(), fakeworld::Fault::error_status(502), 1);
  auto failed = install();
  ASSERT_FALSE(failed);
  // The error page behind the 502 surfaces as a body-decoding error.
  EXPECT_EQ(failed.error().display(), "error decoding response body");
  EXPECT_FALSE(fs::exists(root() / "versions" / id() / (id() + ".json")));

  auto r = install();
  ASSERT_TRUE(r) << r.error().display();
  // The loader list is fetched once per install, and the profile, never reached by the failed
  // merge, once in all. Nothing from the failed attempt was stored.
  EXPECT_EQ(meta_.server().requests(meta_.loader_list_path()), 2u);
  EXPECT_EQ(meta_.server().requests(meta_.default_profile_path()), 1u);
  EXPECT_TRUE(fs::exists(root() / "versions" / id() / (id() + ".json")));
}

}  // namespace
