// Helpers for the metadata tests: read a record the two ways the program does (downloaded bytes
// and stored text), write it, and read the written form back.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "mirvane/json/json.h"

namespace metadata_test {

// Reads `input` as T from bytes and from text (both must agree), and for a record that reads,
// checks that its written form reads back to an equal record and is written again unchanged
// (rows keep maps to one entry, whose written order is fixed).
// Returns the written form, or the error's display text.
template <class T>
std::string check(std::string_view input) {
  auto from_bytes = mirvane::json::parse_json<T>(input);
  auto from_text = mirvane::json::parse_json_text<T>(input);
  if (!from_bytes) {
    EXPECT_FALSE(from_text) << "text input read what byte input refused";
    if (!from_text) {
      EXPECT_EQ(from_text.error().display(), from_bytes.error().display());
    }
    return from_bytes.error().display();
  }
  EXPECT_TRUE(from_text) << "text input refused: " << from_text.error().display();
  if (from_text) {
    EXPECT_TRUE(*from_text == *from_bytes) << "byte and text readers disagree";
  }
  std::string written = mirvane::json::write_json(*from_bytes);
  auto again = mirvane::json::parse_json_text<T>(written);
  EXPECT_TRUE(again) << "written form does not read back: " << written;
  if (again) {
    EXPECT_TRUE(*again == *from_bytes) << "written form reads back different: " << written;
    EXPECT_EQ(mirvane::json::write_json(*again), written);
  }
  return written;
}

using Check = std::string (*)(std::string_view);

// One row of a record table: what the row shows, the reader, the input, and the written form
// (or the error text) it must give.
struct Case {
  const char* what;
  Check run;
  std::string_view input;
  std::string_view expected;
};

inline void run_cases(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ": " + std::string(c.input));
    EXPECT_EQ(c.run(c.input), c.expected);
  }
}

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << "cannot open " << path;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace metadata_test
