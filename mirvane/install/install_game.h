// install_game: makes sure everything the configured game version needs lies under the
// configuration's root: the version profile (merged with the loader's when one is configured),
// the asset index and objects, the client jar, the libraries, the Java runtime, the native
// libraries and the loader's processor outputs. Runs to the end on the calling thread.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "mirvane/core/error.h"
#include "mirvane/install/config.h"
#include "mirvane/install/emitter.h"
#include "mirvane/metadata/version_meta.h"
#include "mirvane/net/download.h"
#include "platform/result.h"

namespace mirvane::install {

struct InstallOptions;

// What every step of one install sees.
struct InstallContext {
  const Config& config;
  GameEventEmitter* emitter;  // may be null
  const InstallOptions& options;
};

using StepResult = ostrel::Result<void, MirvaneError>;

// Step 14, called only when the plan listed native archives (their "path"s are absolute targets);
// fetch_and_extract_natives below unless a test replaces it.
using NativesStep = std::function<StepResult(const InstallContext& ctx, const std::filesystem::path& natives_dir,
                                             const std::vector<metadata::version_json::File>& archives)>;
// Step 15: run the loader's install processors on `profile`, setting the success flag of each
// one that succeeds (the final write stores them).
using ProcessorsStep = std::function<StepResult(const InstallContext& ctx, metadata::version_json::VersionMeta& profile)>;

// Step 14: creates `natives_dir` (missing or empty), then for each archive in list order (those
// without a "path" skipped) fetches its "url" to its "path" in one attempt, checked against its
// SHA-1 and size when the record gives them ("SingleDownloadProgress" per piece), and unpacks it
// (archive::extract_natives) into a staging folder of this process beside `natives_dir`
// ("{name}.part-{pid}-{n}"), which is renamed onto `natives_dir` once every archive is unpacked;
// when another launch has moved its own whole folder there first, that one is kept and this one
// removed. The first failure ends the step and removes the staging folder, leaving `natives_dir`
// as it was.
StepResult fetch_and_extract_natives(const InstallContext& ctx, const std::filesystem::path& natives_dir,
                                     const std::vector<metadata::version_json::File>& archives);

// Step 15 as install_game runs it unless told otherwise: run_processors (processors.h) with the
// install's configuration.
StepResult run_processors_step(const InstallContext& ctx, metadata::version_json::VersionMeta& profile);

// Told after each step of install_game that ran to its end (failed ones included): the step's
// numbers as one text ("1", "2-5", "12" ...), its name, and how long it took.
using StepObserver = std::function<void(std::string_view step, std::string_view name, std::chrono::nanoseconds took)>;

struct InstallOptions {
  // The download run: 10 in flight, 3 attempts 5 s apart, 10 s idle limit. Its `client` is
  // replaced by the configuration's when that has one. Its idle limit holds for the metadata
  // documents too.
  net::EngineOptions downloads = net::EngineOptions::game_install();
  // Step 14: the native libraries fetched and unpacked.
  NativesStep natives = fetch_and_extract_natives;
  // Step 15: the loader's processors.
  ProcessorsStep processors = run_processors_step;
  // Sees each step's time; none by default.
  StepObserver on_step;
};

// Steps 1 to 16 in order; the first failure ends the call with its error (see steps.h for each
// step's failures). Files written before a failure stay.
StepResult install_game(const Config& config, GameEventEmitter* emitter, const InstallOptions& options = {});

}  // namespace mirvane::install
