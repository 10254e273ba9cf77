// Small records and kinds that exercise every feature of the record framework.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "mirvane/json/json.h"

namespace jtest {

enum class Action { Allow, Disallow };
MIRVANE_JSON_ENUM(Action, "allow", "disallow")
enum class Color { Red, Green, Blue };
MIRVANE_JSON_ENUM(Color, "red", "green", "blue")
enum class Solo { Only };
MIRVANE_JSON_ENUM(Solo, "only")

struct Inner {
  std::string id;
  std::optional<std::int64_t> n;
  friend bool operator==(const Inner&, const Inner&) = default;
};
MIRVANE_JSON_RECORD(Inner)

// name required; note optional (skipped); path optional (null); tags required list; action
// required enum; inner optional record; total required u64 with second key "totalSize";
// enabled defaulted to true; sizes defaulted map.
struct Sample {
  std::string name;
  std::optional<std::string> note;
  std::optional<std::string> path;
  std::vector<std::string> tags;
  Action action = Action::Allow;
  std::optional<Inner> inner;
  std::uint64_t total = 0;
  bool enabled = false;
  std::unordered_map<std::string, std::int64_t> sizes;
  friend bool operator==(const Sample&, const Sample&) = default;
};
MIRVANE_JSON_RECORD(Sample)

// An untagged choice: a string, or a list of strings.
struct Text {
  std::vector<std::string> items;
  bool single = false;
  friend bool operator==(const Text&, const Text&) = default;
};
bool json_read(mirvane::json::Reader& r, Text& out);
bool json_read(mirvane::json::TreeReader& r, const mirvane::json::Value& v, Text& out);
void json_write(mirvane::json::Writer& w, const Text& v);

struct Cond {
  std::vector<Action> rules;
  Text value;
  friend bool operator==(const Cond&, const Cond&) = default;
};
MIRVANE_JSON_RECORD(Cond)

// An untagged choice tried in order: a Cond record, then a plain string.
struct Entry {
  std::optional<Cond> cond;
  std::string plain;
  friend bool operator==(const Entry&, const Entry&) = default;
};
bool json_read(mirvane::json::Reader& r, Entry& out);
bool json_read(mirvane::json::TreeReader& r, const mirvane::json::Value& v, Entry& out);
void json_write(mirvane::json::Writer& w, const Entry& v);

struct Lists {
  std::vector<Entry> game;
  std::vector<Entry> jvm;
};
MIRVANE_JSON_RECORD(Lists)

// A record with a raw value member and a float member.
struct Loose {
  float ram = 0;
  mirvane::json::Value extra;
};
MIRVANE_JSON_RECORD(Loose)

// A member read through its own codec: a u64 held as its decimal text.
struct Coded {
  std::string id;
  std::optional<std::string> other;
};
MIRVANE_JSON_RECORD(Coded)

}  // namespace jtest
