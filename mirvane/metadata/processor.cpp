/*
 * Binds the install-step records to their JSON keys and answers two questions about them: whether
 * a step belongs to a client install, and where a key sits in the Processor shape.
 */
#include "mirvane/metadata/processor.h"

#include <algorithm>

#include "mirvane/json/record.h"

namespace mirvane::metadata::version_json {

MIRVANE_JSON_RECORD_DEFINE(Processor, "Processor",
                           required("classpath", &Processor::classpath),
                           required("args", &Processor::args),
                           optional("sides", &Processor::sides, write_null),
                           optional("outputs", &Processor::outputs, write_null),
                           required("jar", &Processor::jar),
                           defaulted("success", &Processor::success, false))

MIRVANE_JSON_RECORD_DEFINE(Data, "Data",
                           required("client", &Data::client),
                           required("server", &Data::server))

bool Processor::runs_on_client() const {
  // The check is an exact string match. Absent sides gives true; sides {"server"} gives false; a
  // present but empty sides list also gives false, since nothing in it matches "client".
  return !sides || std::find(sides->begin(), sides->end(), "client") != sides->end();
}

std::size_t processor_field_key(std::string_view key) {
  // Indices follow the order of the definition above. An unknown key gives 6, the member count.
  return mirvane_json_record_of(static_cast<const Processor*>(nullptr)).shape().index_of(key);
}

}  // namespace mirvane::metadata::version_json
