// A mod loader's install steps (processors) and their named values (data), as a version
// profile carries them once a loader has been merged in.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "mirvane/json/json.h"

namespace mirvane::metadata::version_json {

// Record "Processor": one install step. All six members are always written ("sides" and
// "outputs" as null when absent).
struct Processor {
  std::vector<std::string> classpath;  // "classpath": Maven coordinates, in order
  std::vector<std::string> args;       // "args"
  std::optional<std::vector<std::string>> sides;                      // "sides"; absent: every side
  std::optional<std::unordered_map<std::string, std::string>> outputs;  // "outputs"; carried only
  std::string jar;                     // "jar": Maven coordinate of the step's program
  bool success = false;                // "success": the step has run to exit status 0 here

  // Whether the step is meant for a client install: no sides, or sides holding "client".
  bool runs_on_client() const;

  friend bool operator==(const Processor&, const Processor&) = default;
};
MIRVANE_JSON_RECORD(Processor)

// Record "Data": one processor variable.
struct Data {
  std::string client;  // "client": the value the launcher uses
  std::string server;  // "server": carried, never used

  friend bool operator==(const Data&, const Data&) = default;
};
MIRVANE_JSON_RECORD(Data)

// Readers at the reader's position (object or array form, from bytes or text) and compact
// writers.
inline bool deserialize_processor(json::Reader& r, Processor& out) { return json_read(r, out); }
inline bool deserialize_data(json::Reader& r, Data& out) { return json_read(r, out); }
inline std::string serialize_processor(const Processor& v) { return json::write_json(v); }
inline std::string serialize_data(const Data& v) { return json::write_json(v); }

// Member index of a processor key: "classpath" 0, "args" 1, "sides" 2, "outputs" 3, "jar" 4,
// "success" 5; any other key 6 (its value is skipped).
std::size_t processor_field_key(std::string_view key);

}  // namespace mirvane::metadata::version_json
