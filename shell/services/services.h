// The shell's "plugin:" services, one file each: application information (app.cpp), windows
// (window.cpp), events (event.cpp), dialogs (dialog.cpp), the URL opener (opener.cpp) and
// protected storage (secrets.cpp). Each runs one admitted command for a page of `view` and
// answers through the resolver. Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "mirvane/json/value.h"
#include "shell/state.h"
#include "src/bridge/invoke.h"

namespace ostrel::shell::services {

using bridge::Resolver;

// A service command's arguments: the object the page sent (see bridge_message.h).
using Args = mirvane::json::Value;

// The member `key` of `args` when it is a string, a boolean or a number; nothing when it is
// missing or of another type.
std::optional<std::string> arg_string(const Args& args, std::string_view key);
std::optional<bool> arg_bool(const Args& args, std::string_view key);
std::optional<double> arg_number(const Args& args, std::string_view key);

// Runs one admitted service command; a service whose commands this application does not use
// rejects every command.
void run_service(Shell& shell, View& view, const std::string& service, const std::string& command,
                 const Args& args, Resolver resolver);

void app_service(Shell& shell, const std::string& cmd, Resolver& r);
void window_service(Shell& shell, View& caller, const std::string& cmd, const Args& args, Resolver& r);
void event_service(Shell& shell, View& view, const std::string& cmd, const Args& args, Resolver& r);
void dialog_service(Shell& shell, View& view, const std::string& cmd, const Args& args, Resolver& r);
void opener_service(Shell& shell, const std::string& cmd, const Args& args, Resolver& r);
void secrets_service(Shell& shell, const std::string& cmd, const Args& args, Resolver& r);

// Rejects with "Command plugin:{service}|{cmd} is not available in this application".
void reject_unavailable(Resolver& r, std::string_view service, std::string_view cmd);

// Pushes an event to the listeners of every view (or of the view labelled `only_label`): it joins
// each such view's outbox, which reaches the page in batches, in order.
void deliver_event(Shell& shell, const std::string& event, const std::string& payload,
                   const std::optional<std::string>& only_label);

// Runs `answer` (which answers one of the page's calls) once the events owed to the page of `view`
// before now have been handed to it, so the page sees them first; at once when there are none, or
// when more than one batch of them waits (an answer does not wait behind a chatty game).
void after_events(View& view, std::function<void()> answer);

// A new page has started in `view`: it has no event subscriptions yet, and the events owed to the
// page before it are dropped.
void new_page(View& view);

// Opens `uri` with the system's default handler, started without the variables the program set
// for itself only (platform/own_environment.h); an error text on failure.
std::optional<std::string> open_with_system(const std::string& uri);

// "true" or "false".
inline std::string json_bool(bool b) { return b ? "true" : "false"; }

}  // namespace ostrel::shell::services
