// Maven coordinates ("group:artifact:version[:classifier][@extension]") turned into the relative
// path of the artifact in a Maven repository. The result is '/'-separated and always relative;
// callers join it to a folder (with the checked join) or to a base address themselves.
#pragma once

#include <string>
#include <string_view>

#include "mirvane/core/error.h"
#include "platform/result.h"

namespace mirvane {

// "alpha.beta:core:2.0:natives@zip" -> "alpha/beta/core/2.0/core-2.0-natives.zip". The group's
// dots become '/'; the extension is "jar" unless '@' gives one (on the classifier when there is
// one, else on the version); fields after the fourth are ignored and empty fields are kept as
// empty path parts. Fewer than three ':'-separated fields: Parse with
// "Invalid artifact format: {coordinate}" (shown "Could not parse: Invalid artifact format: ...").
ostrel::Result<std::string, MirvaneError> maven_name_to_path(std::string_view coordinate);

}  // namespace mirvane
