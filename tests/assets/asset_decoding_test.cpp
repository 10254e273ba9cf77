// The building blocks of serving: brotli decoding (and damaged streams counting as absent),
// percent-decoding with UTF-8 replacement, and the choice of content type.
#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "assets/asset_table.h"

namespace {

using namespace ostrel::assets;

std::string brotli(const std::string& bytes, int quality) {
  std::size_t size = BrotliEncoderMaxCompressedSize(bytes.size());
  if (size == 0) size = bytes.size() + 1024;
  std::string out(size, '\0');
  EXPECT_TRUE(BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                                    reinterpret_cast<const uint8_t*>(bytes.data()), &size,
                                    reinterpret_cast<uint8_t*>(out.data())));
  out.resize(size);
  return out;
}

std::string random_bytes(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

TEST(AssetBrotliDecode, RoundTripsAcrossBufferBoundaries) {
  struct Case {
    const char* name;
    std::string bytes;
    int quality;
  };
  std::string repetitive;
  while (repetitive.size() < 1'000'000) repetitive += "export const x = 'ostrel';\n";
  const std::vector<Case> cases = {
      {"empty", "", 11},
      {"one byte", "x", 11},
      {"just under a chunk", random_bytes(4095, 1), 5},
      {"one chunk", random_bytes(4096, 2), 5},
      {"just over a chunk", random_bytes(4097, 3), 5},
      {"incompressible, stored blocks", random_bytes(300'000, 4), 1},
      {"far larger than its stream", repetitive, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string stream = brotli(c.bytes, c.quality);
    auto decoded = brotli_decode(stream, stream.size());
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, c.bytes);
  }
}

TEST(AssetBrotliDecode, RejectsDamagedStreams) {
  const std::string good = brotli(random_bytes(20'000, 7) + std::string(20'000, 'a'), 5);
  std::string flipped = good;
  flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x5A);
  struct Case {
    const char* name;
    std::string stream;
  };
  const std::vector<Case> cases = {
      {"no bytes at all", ""},
      {"not brotli", "<!doctype html><html></html>"},
      {"ends early", good.substr(0, good.size() - 1)},
      {"cut in half", good.substr(0, good.size() / 2)},
      {"stray bytes after the end", good + "x"},
      {"a second stream after the first", good + good},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(brotli_decode(c.stream, c.stream.size()).has_value()) << c.name;
  }
  // A flipped bit either breaks the stream or changes the output; it never goes unnoticed as the
  // original content.
  auto damaged = brotli_decode(flipped, flipped.size());
  EXPECT_TRUE(!damaged.has_value() || *damaged != brotli_decode(good, good.size()).value());
}

// A hand-made table: damaged entries must count as absent and serving must move on to the next
// candidate.
TEST(AssetTable, DamagedEntriesCountAsAbsentAndServingMovesOn) {
  const std::string page = "<!doctype html><title>entry</title>";
  const std::string guide = "<!doctype html><title>guide</title>";
  const std::string module = "export default 1;\n";
  const std::string page_z = brotli(page, 11), guide_z = brotli(guide, 11), module_z = brotli(module, 11);
  const std::string cut = module_z.substr(0, module_z.size() - 2);
  const std::string garbage = "definitely not a brotli stream";

  // Sorted by path, as the generator writes them.
  const AssetEntry entries[] = {
      {"/bad.html", garbage.data(), garbage.size(), 10},
      {"/bad/index.html", guide_z.data(), guide_z.size(), guide.size()},
      {"/cut.js", cut.data(), cut.size(), module.size()},
      {"/index.html", page_z.data(), page_z.size(), page.size()},
      {"/ok.js", module_z.data(), module_z.size(), module.size()},
      {"/wrong-size.js", module_z.data(), module_z.size(), module.size() + 1},
  };
  const AssetTable table{entries, {}};

  EXPECT_EQ(table.get_by_path("/ok.js"), module);
  for (const char* key : {"/bad.html", "/cut.js", "/wrong-size.js"}) {
    EXPECT_FALSE(table.get_by_path(key).has_value()) << key;
  }

  struct Case {
    const char* url;
    const std::string& bytes;
    const char* type;
  };
  const std::vector<Case> cases = {
      {"/cut.js", page, "text/html"},          // damaged module: the entry page answers
      {"/wrong-size.js", page, "text/html"},
      {"/bad", guide, "text/html"},            // damaged bad.html: bad/index.html is next
      {"/ok.js", module, "text/javascript"},
  };
  for (const Case& c : cases) {
    auto served = table.serve_request(c.url);
    ASSERT_TRUE(served.has_value()) << c.url;
    EXPECT_EQ(served->bytes, c.bytes) << c.url;
    EXPECT_EQ(served->content_type, c.type) << c.url;
  }

  // Without a readable entry page, a path that names nothing cannot be served at all.
  const AssetEntry broken[] = {{"/index.html", garbage.data(), garbage.size(), page.size()},
                               {"/ok.js", module_z.data(), module_z.size(), module.size()}};
  const AssetTable no_entry_page{broken, {}};
  EXPECT_FALSE(no_entry_page.serve_request("/").has_value());
  EXPECT_FALSE(no_entry_page.serve_request("/home").has_value());
  EXPECT_TRUE(no_entry_page.serve_request("/ok.js").has_value());
}

TEST(AssetPercentDecode, DecodesEscapesAndReplacesInvalidUtf8) {
  const std::string r = "\xEF\xBF\xBD";  // U+FFFD
  struct Case {
    std::string in, out;
  };
  const std::vector<Case> cases = {
      {"/index%2Ehtml", "/index.html"},
      {"/a%2fb", "/a/b"},
      {"/caf%C3%A9", "/caf\xC3\xA9"},
      {"/%F0%9F%98%80", "/\xF0\x9F\x98\x80"},
      {"/already/\xC3\xA9", "/already/\xC3\xA9"},
      {"/%", "/%"},            // escapes that are not two hex digits stay as written
      {"/%4", "/%4"},
      {"/%zz%4g", "/%zz%4g"},
      {"/%2", "/%2"},
      {"/%25", "/%"},          // decoded once only
      {"/%2541", "/%41"},
      {"/%FF", "/" + r},
      {"/%C3", "/" + r},                       // cut short at the end
      {"/%C3x", "/" + r + "x"},
      {"/%E2%82x", "/" + r + "x"},             // one replacement for the whole broken sequence
      {"/%C0%AF", "/" + r + r},                // overlong form
      {"/%ED%A0%80", "/" + r + r + r},         // UTF-16 surrogate
      {"/%F4%90%80%80", "/" + r + r + r + r},  // beyond U+10FFFF
      {"/\xFF", "/" + r},                      // raw bytes are read the same way
  };
  for (const Case& c : cases) EXPECT_EQ(percent_decode_lossy(c.in), c.out) << "input: " << c.in;
}

TEST(AssetContentType, LeadingBytesFirstExceptForSvgThenTheName) {
  struct Case {
    const char* path;
    std::string bytes;
    const char* type;
  };
  const std::string png = "\x89PNG\r\n\x1A\n....";
  const std::vector<Case> cases = {
      {"assets/a.js", "export {}", "text/javascript"},
      {"assets/a.mjs", "export {}", "text/javascript"},
      {"assets/a.CSS", "body{}", "text/css"},
      {"assets/a.svg", png, "image/svg+xml"},                 // never sniffed
      {"assets/a.jpg", png, "image/png"},                     // content wins over the name
      {"assets/a.png", std::string("\xFF\xD8\xFF\xE0", 4), "image/jpeg"},
      {"home", "<!doctype html>", "text/html"},
      {"notes.txt", "  \n<HTML>", "text/html"},               // whitespace, then an upper-case tag
      {"notes.txt", "<htmlx>", "text/plain"},                 // a tag name must end at space or ">"
      {"assets/a.js", "<p>not a module</p>", "text/html"},
      {"assets/font.woff2", "wOF2....", "font/woff2"},
      {"data.json", "{}", "application/json"},
      {"LICENSE", "MIT", "text/html"},                       // no known ending
      {"archive.xyz", "", "text/html"},
      {"dir.v2/file", "x", "text/html"},                     // a dot in a folder name is no ending
  };
  for (const Case& c : cases) EXPECT_EQ(content_type_for(c.path, c.bytes), c.type) << c.path;
}

}  // namespace
