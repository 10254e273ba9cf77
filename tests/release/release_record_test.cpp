// The release records: reading the API's answer and writing the front end's form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mirvane/release/release.h"

namespace {

using namespace mirvane::release;

// Either the record read back and written in the front end's form, or the reader's error text.
// This lets one table hold both outcomes.
std::string outcome(const std::string& input) {
  auto r = read_release(input);
  return r ? write_release(*r) : r.error().display();
}

TEST(ReleaseRecords, Table) {
  struct C {
    std::string input, expected;
  };
  // The input asset carries members that the record drops (id, label, uploader); asset_out holds
  // the three that remain.
  const std::string asset = R"({"id":5,"name":"setup.exe","label":null,"size":42,"browser_download_url":"https://d/setup.exe","uploader":{"login":"x"}})";
  const std::string asset_out = R"({"name":"setup.exe","browser_download_url":"https://d/setup.exe","size":42})";
  // Error columns point at the last character of the offending token. In the null-name row,
  // `{"tag_name":"1","name":null` is 27 characters long, giving column 27. A missing field is
  // reported at the closing '}', which is column 47 in its row. An exponent makes 2e3 a floating
  // point value (2000.0) even though it is whole. The array form lists the fields by position:
  // tag, name, body, published_at, then assets as [name, url, size].
  const std::vector<C> cases = {
      // Extra members are dropped, also inside assets; the order is the record's.
      {R"({"url":"u","id":1,"assets":[)" + asset + R"(],"published_at":"2024-11-02T10:00:00Z","body":"notes","name":"R","tag_name":"v1.0","draft":false})",
       R"({"tag_name":"v1.0","name":"R","body":"notes","published_at":"2024-11-02T10:00:00Z","assets":[)" + asset_out + "]}"},
      // body missing or null: written as null. Empty assets stay empty.
      {R"({"tag_name":"1","name":"","published_at":"p","assets":[]})",
       R"({"tag_name":"1","name":"","body":null,"published_at":"p","assets":[]})"},
      {R"({"tag_name":"1","name":"n","body":null,"published_at":"p","assets":[]})",
       R"({"tag_name":"1","name":"n","body":null,"published_at":"p","assets":[]})"},
      // The array forms.
      {R"(["t","n",null,"p",[["a","u",0]]])", R"({"tag_name":"t","name":"n","body":null,"published_at":"p","assets":[{"name":"a","browser_download_url":"u","size":0}]})"},
      // Refusals.
      {R"({"tag_name":"1","name":null,"published_at":"p","assets":[]})", "invalid type: null, expected a string at line 1 column 27"},
      {R"({"tag_name":"1","published_at":"p","assets":[]})", "missing field `name` at line 1 column 47"},
      {R"({"tag_name":"1","name":"n","name":"m","published_at":"p","assets":[]})", "duplicate field `name` at line 1 column 33"},
      {R"({"tag_name":"1","name":"n","published_at":"p","assets":null})", "invalid type: null, expected a sequence at line 1 column 59"},
      {R"({"tag_name":"1","name":"n","published_at":"p","assets":[{"name":"a","browser_download_url":"u","size":-1}]})",
       "invalid value: integer `-1`, expected u64 at line 1 column 104"},
      {R"({"tag_name":"1","name":"n","published_at":"p","assets":[{"name":"a","browser_download_url":"u","size":1.0}]})",
       "invalid type: floating point `1.0`, expected u64 at line 1 column 105"},
      {R"({"tag_name":"1","name":"n","published_at":"p","assets":[{"name":"a","browser_download_url":"u","size":2e3}]})",
       "invalid type: floating point `2000.0`, expected u64 at line 1 column 105"},
      {R"({"tag_name":"1","name":"n","published_at":"p","assets":[{"name":"a","size":1}]})",
       "missing field `browser_download_url` at line 1 column 77"},
      {R"({"tag_name":1,"name":"n","published_at":"p","assets":[]})", "invalid type: integer `1`, expected a string at line 1 column 13"},
  };
  // The input is printed with each failure, since many rows differ only slightly.
  for (const auto& c : cases) EXPECT_EQ(outcome(c.input), c.expected) << c.input;
}

}  // namespace
