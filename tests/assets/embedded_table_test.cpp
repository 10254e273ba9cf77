// The table compiled into the program from the real front-end build, and the generator's refusals.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include <unistd.h>

#include "assets/asset_table.h"

namespace {

using namespace ostrel::assets;
namespace fs = std::filesystem;

// Builds the quoted form 'sha256-<base64>' for a byte string: EVP_Digest yields the 32-byte
// SHA-256 digest and EVP_EncodeBlock turns it into 44 base64 characters, so the result is 1 + 7 +
// 44 + 1 = 53 characters. A failed digest is reported with EXPECT, not ASSERT, because the
// function returns a value.
std::string sha256_source(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EXPECT_EQ(EVP_Digest(bytes.data(), bytes.size(), digest, &len, EVP_sha256(), nullptr), 1);
  unsigned char b64[64];
  const int n = EVP_EncodeBlock(b64, digest, static_cast<int>(len));
  return "'sha256-" + std::string(reinterpret_cast<char*>(b64), static_cast<std::size_t>(n)) + "'";
}

// The size check comes first so the subtraction never underflows; an empty suffix always matches.
bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

TEST(AssetEmbeddedTable, EveryEntryDecodesAndEveryModuleHasItsHash) {
  const auto entries = embedded_table().entries();
  ASSERT_FALSE(entries.empty());
  std::vector<std::string> expected_hashes;
  // Walks the table in stored order. Each path must be strictly greater than the one before it.
  // get_by_path must return exactly decoded_size bytes for it. Each .js entry adds its hash in
  // that same order.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const AssetEntry& e = entries[i];
    SCOPED_TRACE(std::string(e.path));
    if (i > 0) {
      EXPECT_LT(entries[i - 1].path, e.path);  // sorted, no duplicates
    }
    auto bytes = get_by_path(e.path);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(bytes->size(), e.decoded_size);
    if (ends_with(e.path, ".js")) expected_hashes.push_back(sha256_source(*bytes));
  }
  EXPECT_FALSE(expected_hashes.empty());
  // script_hashes must return the .js hashes in table order, and the same list whichever page is
  // asked for.
  EXPECT_EQ(script_hashes("/"), expected_hashes);
  EXPECT_EQ(script_hashes("/home"), expected_hashes);
  for (const std::string& h : script_hashes("/")) EXPECT_EQ(h.size(), 53u) << h;
}

TEST(AssetEmbeddedTable, EntryPageAndEverythingItLinksAreServed) {
  auto page = serve_request("/");
  ASSERT_TRUE(page.has_value());
  EXPECT_EQ(page->content_type, "text/html");
  EXPECT_NE(page->bytes.find("id=\"app\""), std::string::npos);

  // Each of these URLs must be answered with the very bytes and type of the entry page served for
  // "/".
  for (const char* url : {"/index.html", "/home", "/home/", "/favicon.ico", "/logo192.png", "/manifest.json"}) {
    auto served = serve_request(url);
    ASSERT_TRUE(served.has_value()) << url;
    EXPECT_EQ(served->bytes, page->bytes) << url;
    EXPECT_EQ(served->content_type, "text/html") << url;
  }

  // Every script and style sheet the entry page names must come back under a type the web view
  // accepts for module scripts and style sheets.
  const std::regex ref(R"re((src|href)="(/assets/[^"]+)")re");
  int linked = 0;
  // Group 2 of each match is the /assets/ URL of a src or href attribute. Each one must be served
  // with the table's own bytes, and .value() throws if get_by_path has no entry for it.
  for (std::sregex_iterator it(page->bytes.begin(), page->bytes.end(), ref), end; it != end; ++it) {
    const std::string url = (*it)[2];
    SCOPED_TRACE(url);
    auto served = serve_request(url);
    ASSERT_TRUE(served.has_value());
    EXPECT_EQ(served->bytes, get_by_path(url).value());
    if (ends_with(url, ".js")) {
      EXPECT_EQ(served->content_type, "text/javascript");
    } else if (ends_with(url, ".css")) {
      EXPECT_EQ(served->content_type, "text/css");
    }
    ++linked;
  }
  EXPECT_GE(linked, 1);
}

class AssetGenerator : public ::testing::Test {
 protected:
  // Each test gets its own directory, named by process id and test name. It is cleared first so
  // that leftovers from an earlier run cannot leak into the generator's input.
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("embed-assets-test-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "dist");
  }
  void TearDown() override { fs::remove_all(dir_); }

  static void write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  // Runs the generator binary named by OSTREL_EMBED_ASSETS on dir_/dist through the shell. Each
  // path is in single quotes and all output is discarded; the std::system status is nonzero when
  // the generator fails.
  int run(const fs::path& out) {
    const std::string cmd = std::string("'") + OSTREL_EMBED_ASSETS + "' --dist '" + (dir_ / "dist").string() +
                            "' --output '" + out.string() + "' >/dev/null 2>&1";
    return std::system(cmd.c_str());
  }
  static std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  fs::path dir_;
};

TEST_F(AssetGenerator, RefusesAFolderWithoutAnEntryPage) {
  write(dir_ / "dist/assets/index-A.js", "export {}");
  EXPECT_NE(run(dir_ / "out.cpp"), 0);
  // A refusal must leave no output file behind, not merely return a failure status.
  EXPECT_FALSE(fs::exists(dir_ / "out.cpp"));
}

TEST_F(AssetGenerator, CarriesRegularFilesOnlyAndNeverFollowsLinks) {
  write(dir_ / "dist/index.html", "<!doctype html>");
  write(dir_ / "outside/secret.txt", "not part of the front end");
  // A file link and a directory link both point outside dist. The generated source must hold
  // neither link name nor the target file's name.
  fs::create_symlink(dir_ / "outside/secret.txt", dir_ / "dist/linked.txt");
  fs::create_directory_symlink(dir_ / "outside", dir_ / "dist/linked-dir");
  ASSERT_EQ(run(dir_ / "out.cpp"), 0);
  const std::string generated = slurp(dir_ / "out.cpp");
  EXPECT_NE(generated.find("\"/index.html\""), std::string::npos);
  EXPECT_EQ(generated.find("linked"), std::string::npos);
  EXPECT_EQ(generated.find("secret"), std::string::npos);
}

TEST_F(AssetGenerator, WritesEveryFileNameAsOneEscapedLiteral) {
  write(dir_ / "dist/index.html", "<!doctype html>");
  write(dir_ / "dist/a\"b\\c\nd?.txt", "x");
  ASSERT_EQ(run(dir_ / "out.cpp"), 0);
  const std::string generated = slurp(dir_ / "out.cpp");
  // The name's double quote, backslash, newline and question mark must each appear as a
  // three-digit octal escape inside one string literal, the quote for example as \042, followed by
  // its data reference.
  EXPECT_NE(generated.find("{\"/a\\042b\\134c\\012d\\077.txt\", k_data_"), std::string::npos) << generated;
}

}  // namespace
