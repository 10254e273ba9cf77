// What a command body gets and gives: its call (name, payload, application handle, the launcher's
// context) and its answer as JSON text.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "mirvane/json/error.h"
#include "mirvane/json/value.h"
#include "mirvane/json/writer.h"
#include "platform/result.h"
#include "src/bridge/app_handle.h"
#include "src/bridge/invoke.h"
#include "src/bridge/launcher_context.h"

namespace ostrel::bridge {

// A body's answer: the JSON value to resolve the call with, or, as the error, the JSON value to
// reject it with (almost always a JSON string; check_manifest_update rejects with false).
using CommandAnswer = Result<std::string, std::string>;

// One started command as its body sees it.
struct CommandCall {
  std::string name;
  InvokePayload payload;
  std::shared_ptr<AppHandle> app;
  std::shared_ptr<const LauncherContext> context;
  // The payload parsed on the first argument read and kept for the others (a call belongs to
  // one task, so no lock is needed).
  mutable std::optional<Result<mirvane::json::Value, mirvane::json::JsonError>> parsed_args = {};
};

// `text` as a JSON string literal (mirvane/json/writer.h).
using mirvane::json::json_string;

// A rejection with the text `text` (written as a JSON string).
Unexpected<std::string> reject_text(std::string_view text);

}  // namespace ostrel::bridge
