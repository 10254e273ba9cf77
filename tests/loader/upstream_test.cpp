// The real NeoForge 21.1.255 documents (install_profile.json and version.json as published):
// read from bytes and from text, written, and read back equal.
#include <gtest/gtest.h>

#include <string>

#include "mirvane/loader/loader_json.h"
#include "tests/metadata/record_check.h"

namespace {

namespace lj = mirvane::loader_json;

// Builds a path under the fixture root named by OSTREL_UPSTREAM_FIXTURES, which the build has to
// define, and returns what read_file gives for that path.
std::string upstream(const std::string& relative) {
  return metadata_test::read_file(std::string(OSTREL_UPSTREAM_FIXTURES) + "/" + relative);
}

// The same text is read twice, once by the text parser and once by the generic parse_json reader,
// and both results must compare equal before any field is checked.
TEST(NeoForgeDocuments, InstallProfileReadsWritesAndReadsBack) {
  const std::string text = upstream("neoforge/installer_manifests/21.1.255.json");
  auto installer = lj::parse_installer_str(text);
  ASSERT_TRUE(installer) << installer.error().display();
  auto from_bytes = mirvane::json::parse_json<lj::Installer>(text);
  ASSERT_TRUE(from_bytes) << from_bytes.error().display();
  EXPECT_TRUE(*from_bytes == *installer);

  // These counts and picked values pin the published document, so a reader that dropped, merged or
  // reordered entries changes at least one of them.
  EXPECT_EQ(installer->libraries.size(), 70u);
  ASSERT_TRUE(installer->processors);
  EXPECT_EQ(installer->processors->size(), 10u);
  ASSERT_TRUE(installer->data);
  EXPECT_EQ(installer->data->size(), 10u);
  EXPECT_EQ(installer->data->at("BINPATCH").client, "/data/client.lzma");
  // The single quotes belong to the stored value and are kept as read.
  EXPECT_EQ(installer->data->at("MCP_VERSION").client, "'1.21.1-20240808.144430'");
  EXPECT_EQ(installer->mirror_list, "https://mirrors.neoforged.net");
  // The first processor is limited to the server side and its success flag is false.
  const auto& first = installer->processors->front();
  EXPECT_EQ(first.sides, std::vector<std::string>{"server"});
  EXPECT_FALSE(first.success);
  const auto& split = installer->processors->at(6);
  EXPECT_EQ(split.jar, "net.neoforged.installertools:jarsplitter:2.1.2");
  EXPECT_EQ(split.sides, std::vector<std::string>{"client"});
  const auto& lib = installer->libraries.front();
  EXPECT_EQ(lib.name, "net.neoforged.fancymodloader:earlydisplay:4.0.45");
  // This library has neither a top-level url nor a sha1, so its hash and size come only from
  // downloads.artifact.
  EXPECT_FALSE(lib.url);
  EXPECT_FALSE(lib.sha1);
  ASSERT_TRUE(lib.downloads && lib.downloads->artifact);
  EXPECT_EQ(lib.downloads->artifact->sha1, "dc7a8b1370054dd0e2d70c1db4ddf4092793c115");
  EXPECT_EQ(lib.downloads->artifact->size, 261719);

  // Round trip: the serialized installer, read again, must equal the first read, so writing loses
  // no member that the comparison covers.
  const std::string written = lj::serialize_installer(*installer);
  auto back = lj::parse_installer_str(written);
  ASSERT_TRUE(back) << back.error().display();
  EXPECT_TRUE(*back == *installer);
}

// Same pattern for the version document, read through both the text and the byte entry points of
// the custom meta reader.
TEST(NeoForgeDocuments, VersionJsonReadsWritesAndReadsBack) {
  const std::string text = upstream("neoforge/version_manifests/21.1.255.json");
  auto meta = lj::parse_custom_meta_str(text);
  ASSERT_TRUE(meta) << meta.error().display();
  auto from_bytes = lj::parse_custom_meta(text);
  ASSERT_TRUE(from_bytes) << from_bytes.error().display();
  EXPECT_TRUE(*from_bytes == *meta);

  EXPECT_EQ(meta->id, "neoforge-21.1.255");
  EXPECT_EQ(meta->inherits_from, "1.21.1");
  EXPECT_EQ(meta->type, "release");
  EXPECT_EQ(meta->main_class, "cpw.mods.bootstraplauncher.BootstrapLauncher");
  EXPECT_EQ(meta->libraries.size(), 47u);
  ASSERT_TRUE(meta->arguments.game && meta->arguments.jvm);
  EXPECT_EQ(meta->arguments.game->size(), 10u);
  EXPECT_EQ(meta->arguments.jvm->size(), 15u);
  // The ASSERT has to come before the dereference, because as_text can come back empty.
  ASSERT_TRUE(meta->arguments.game->front().as_text());
  EXPECT_EQ(*meta->arguments.game->front().as_text(), "--fml.neoForgeVersion");

  const std::string written = lj::serialize_custom_meta(*meta);
  auto back = lj::parse_custom_meta(written);
  ASSERT_TRUE(back) << back.error().display();
  EXPECT_TRUE(*back == *meta);
  // Writing the re-read value must give the same text as the first write, so the written form is
  // stable after one round, not only equal in value.
  EXPECT_EQ(lj::serialize_custom_meta(*back), written);
}

}  // namespace
