// Serving the front end from a table generated (by tools/embed_assets, at build time) from the small
// folder fixture_dist/: lookup, fallbacks, percent-decoding and content types.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/asset_table.h"

namespace ostrel::assets {
const AssetTable& fixture_table();  // generated from fixture_dist/
}

namespace {

using ostrel::assets::fixture_table;
namespace fs = std::filesystem;

const fs::path k_fixture = OSTREL_ASSET_FIXTURE_DIR;

std::string read_fixture(const std::string& relative) {
  std::ifstream in(k_fixture / relative, std::ios::binary);
  EXPECT_TRUE(in) << relative;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string fallback(const std::string& path, const std::string& to) {
  return "Asset `" + path + "` not found; fallback to " + to;
}

TEST(AssetServe, AnswersEachPathWithTheRightFileTypeAndFallbacks) {
  const std::string u = "\xEF\xBF\xBD";  // U+FFFD
  struct Case {
    std::string url;
    std::string file;  // fixture file whose exact bytes are served
    std::string type;
    std::vector<std::string> log;
  };
  const std::vector<Case> cases = {
      {"/", "index.html", "text/html", {}},
      {"", "index.html", "text/html", {}},
      {"/index.html", "index.html", "text/html", {}},
      {"/index%2Ehtml", "index.html", "text/html", {}},
      {"/index%2ehtml", "index.html", "text/html", {}},
      // Route paths name no file: every candidate is tried in order, the entry page ends it.
      {"/home",
       "index.html",
       "text/html",
       {fallback("home", "home.html"), fallback("home", "home/index.html"), fallback("home", "index.html")}},
      {"/assets/",
       "index.html",
       "text/html",
       {fallback("assets", "assets.html"), fallback("assets", "assets/index.html"), fallback("assets", "index.html")}},
      // Names the entry page links but the table lacks: the bytes, not the name, give the type.
      {"/favicon.ico", "index.html", "text/html", {fallback("favicon.ico", "favicon.ico.html"),
                                                    fallback("favicon.ico", "favicon.ico/index.html"),
                                                    fallback("favicon.ico", "index.html")}},
      {"/manifest.json", "index.html", "text/html", {fallback("manifest.json", "manifest.json.html"),
                                                      fallback("manifest.json", "manifest.json/index.html"),
                                                      fallback("manifest.json", "index.html")}},
      // The match is exact and case-sensitive.
      {"/Index.html", "index.html", "text/html", {fallback("Index.html", "Index.html.html"),
                                                  fallback("Index.html", "Index.html/index.html"),
                                                  fallback("Index.html", "index.html")}},
      {"/ASSETS/index-Fx1.js", "index.html", "text/html", {fallback("ASSETS/index-Fx1.js", "ASSETS/index-Fx1.js.html"),
                                                            fallback("ASSETS/index-Fx1.js", "ASSETS/index-Fx1.js/index.html"),
                                                            fallback("ASSETS/index-Fx1.js", "index.html")}},
      // key.html comes before key/index.html; one trailing "/" is dropped first.
      {"/docs", "docs.html", "text/html", {fallback("docs", "docs.html")}},
      {"/docs/", "docs.html", "text/html", {fallback("docs", "docs.html")}},
      {"/guide", "guide/index.html", "text/html", {fallback("guide", "guide.html"), fallback("guide", "guide/index.html")}},
      {"/guide/", "guide/index.html", "text/html", {fallback("guide", "guide.html"), fallback("guide", "guide/index.html")}},
      // Files under their own names.
      {"/assets/index-Fx1.js", "assets/index-Fx1.js", "text/javascript", {}},
      {"/assets/index-Fx1.js/", "assets/index-Fx1.js", "text/javascript", {}},
      {"/assets%2Fhome-Fx3.js", "assets/home-Fx3.js", "text/javascript", {}},
      {"/assets/index-Fx2.css", "assets/index-Fx2.css", "text/css", {}},
      {"/assets/logo.svg", "assets/logo.svg", "image/svg+xml", {}},
      {"/assets/photo-Fx4.jpg", "assets/photo-Fx4.jpg", "image/jpeg", {}},
      {"/assets/shot-Fx5.jpg", "assets/shot-Fx5.jpg", "image/png", {}},  // PNG data under a .jpg name
      {"/data.json", "data.json", "application/json", {}},
      // Invalid UTF-8 after decoding is read with replacement characters, then falls back.
      {"/%FF", "index.html", "text/html", {fallback(u, u + ".html"), fallback(u, u + "/index.html"), fallback(u, "index.html")}},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE("url: " + c.url);
    std::vector<std::string> log;
    auto served = fixture_table().serve_request(c.url, [&](std::string_view line) { log.emplace_back(line); });
    ASSERT_TRUE(served.has_value());
    EXPECT_EQ(served->bytes, read_fixture(c.file));
    EXPECT_EQ(served->content_type, c.type);
    EXPECT_EQ(log, c.log);
  }
}

TEST(AssetLookup, ReturnsExactlyTheFilesOfTheFolderUnderTheirKeys) {
  std::vector<std::string> on_disk;
  for (const auto& e : fs::recursive_directory_iterator(k_fixture)) {
    if (e.is_regular_file()) on_disk.push_back("/" + e.path().lexically_relative(k_fixture).generic_string());
  }
  std::sort(on_disk.begin(), on_disk.end());

  std::vector<std::string> in_table;
  for (const auto& entry : fixture_table().entries()) in_table.emplace_back(entry.path);
  EXPECT_EQ(in_table, on_disk);  // every file, sorted by path

  for (const std::string& key : on_disk) {
    SCOPED_TRACE(key);
    auto bytes = fixture_table().get_by_path(key);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, read_fixture(key.substr(1)));
  }
}

TEST(AssetLookup, MatchesOnlyTheWholeExactPath) {
  for (const char* key : {"", "/", "index.html", "/index.htm", "/index.html/", "/INDEX.HTML", "/index.html ",
                          "/assets", "/assets/index-Fx1", "assets/index-Fx1.js", "/docs/"}) {
    EXPECT_FALSE(fixture_table().get_by_path(key).has_value()) << "key: " << key;
  }
}

TEST(AssetScriptHashes, ListsEveryModuleInPathOrderForAnyPage) {
  // Digests computed independently (openssl dgst -sha256 -binary | base64) from the fixture files.
  const std::vector<std::string> expected = {
      "'sha256-hGKSr0poiYY4mx0qCPyK4uKXauGfMuP5K791SuGLi/M='",  // /assets/home-Fx3.js
      "'sha256-eL0oeQuDowMvcTeBlFftzLwh7qZPs48ZSUYiTCtPjfw='",  // /assets/index-Fx1.js
  };
  for (const char* page : {"/", "index.html", "/home", "/assets/index-Fx1.js"}) {
    EXPECT_EQ(fixture_table().script_hashes(page), expected) << "page: " << page;
  }
  for (const std::string& h : expected) EXPECT_EQ(h.size(), 53u);
}

}  // namespace
