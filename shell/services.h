// The shell's state and its "plugin:" services (application information, events, windows,
// dialogs, the URL opener). Main thread only.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/app_config.h"
#include "shell/app_shell.h"

namespace ostrel::shell {

class MainQueue;

struct Listener {
  std::string event;
  long id = 0;
  long handler = 0;  // the page's callback number
};

// A window of ours with its web view.
struct View {
  std::string window_label;
  std::string label;
  const config::WindowConfig* config = nullptr;
  GtkWindow* window = nullptr;
  WebKitWebView* web = nullptr;
  WebKitUserContentManager* content = nullptr;  // set when the view has the bridge
  std::vector<Listener> listeners;
};

struct Shell {
  config::AppContext ctx;
  std::vector<std::string> services;  // installed services
  CommandHandler handler;
  std::shared_ptr<AppHandle> handle;
  MainQueue* queue = nullptr;
  GtkApplication* app = nullptr;
  WebKitWebContext* web_context = nullptr;
  std::vector<std::unique_ptr<View>> views;
  long next_event_id = 1;

  bool has_service(std::string_view name) const;
};

// Runs one admitted service command for a page of `view`.
void run_service(Shell& shell, View& view, const std::string& service, const std::string& command,
                 JSCValue* args, Resolver resolver);

// Pushes an event to the listeners of every view (or of the view labelled `only_label`).
void deliver_event(Shell& shell, const std::string& event, const std::string& payload,
                   const std::optional<std::string>& only_label);

// Opens `uri` with the system's default handler; an error text on failure.
std::optional<std::string> open_with_system(const std::string& uri);

// Reading the page's arguments.
std::optional<std::string> js_string_prop(JSCValue* obj, const char* key);
std::optional<bool> js_bool_prop(JSCValue* obj, const char* key);
std::optional<double> js_number_prop(JSCValue* obj, const char* key);
// The JSON text of `v`, or `fallback` for undefined.
std::string js_to_json(JSCValue* v, const char* fallback);

}  // namespace ostrel::shell
