// The loader's install processors (install step 15): every processor of the version profile
// that the client needs and that has not yet succeeded runs, in list order, as a Java program of
// the profile's runtime, with its class path and its arguments filled from the profile's "data";
// each that ends with exit status 0 is marked in the profile (the install stores the marks).
// Processor jars and class path entries are Maven coordinates below root/"libraries".
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "mirvane/core/error.h"
#include "mirvane/install/config.h"
#include "mirvane/metadata/version_meta.h"
#include "platform/result.h"

namespace mirvane::install {

// The file of one class path coordinate below `libraries_dir`, as text; nothing when the
// coordinate cannot be read or its place would leave the folder.
std::optional<std::string> processor_classpath_entry(std::string_view coordinate,
                                                     const std::filesystem::path& libraries_dir);

// One argument template filled in:
//   "[coordinate]"  the coordinate's file below `libraries_dir`, as text (unchanged when the
//                   coordinate cannot be read or its place would leave the folder);
//   "{KEY}"         the client value of data entry KEY, itself read as "[coordinate]" when it
//                   is one, otherwise used as it is (quotes included); unchanged when there is
//                   no such entry or no data at all;
//   anything else, and texts shorter than two characters, unchanged.
std::string resolve_processor_arg(std::string_view text,
                                  const std::optional<std::unordered_map<std::string, metadata::version_json::Data>>& data,
                                  const std::filesystem::path& libraries_dir);

// The main class a jar manifest names: the first line that begins with "Main-Class:" (exact
// case), the part after its last ':' without surrounding white space. NotFound
// "Main-Class of processor" ("Main-Class of processor not found") when there is none.
ostrel::Result<std::string, MirvaneError> read_main_class(std::string_view manifest);

// Runs the profile's processors (nothing without "processors"). Failures, as the player reads
// them (the first failing processor ends the step; those after it do not run):
//   "processors" without "data"             NotFound -> "Forge Installer Data not found"
//   "jar" is not a coordinate               Parse    -> "Could not parse: Invalid artifact format: ..."
//   the jar is missing / not a zip / has no manifest or no "Main-Class:" line
//                                           IO / Zip / NotFound (archive/jar.h, read_main_class)
//   Java cannot be started or waited for    IO       -> the system's text
//   it exits with another status than 0     Fail     -> "Operation failed: Processor failed: {its standard error}"
// The program is Config::runtimes_dir/component/"bin"/the host's Java program (component "" when
// the profile has no "javaVersion"); its arguments are "-cp", the class path entries and the jar
// joined with the host's separator, the main class, then the filled-in arguments. Standard output
// is read and dropped, standard error kept (decoded as UTF-8, bad bytes as U+FFFD).
ostrel::Result<void, MirvaneError> run_processors(metadata::version_json::VersionMeta& profile, const Config& config);


}  // namespace mirvane::install
