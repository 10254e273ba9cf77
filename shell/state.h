// The shell's state: the application context, the services it provides, the command handler and
// the open windows with their web views and the page's event listeners. Main thread only.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/app_config.h"
#include "platform/secret_store.h"
#include "shell/gobject_ptr.h"
#include "shell/main_queue.h"
#include "src/bridge/app_handle.h"
#include "src/bridge/invoke.h"

namespace ostrel::shell {

struct Shell;

// A page's subscription to an event (plugin:event|listen).
struct Listener {
  std::string event;
  long id = 0;
  long handler = 0;  // the page's callback number
};

// A window of ours with its web view. The window owns the widgets; the view lives until the
// window is destroyed.
struct View {
  Shell* shell = nullptr;
  bridge::WindowId id = 0;  // never reused while the process lives
  std::string window_label;
  std::string label;
  const config::WindowConfig* config = nullptr;
  GtkWindow* window = nullptr;
  WebKitWebView* web = nullptr;
  WebKitUserContentManager* content = nullptr;  // set when the view has the bridge
  std::vector<Listener> listeners;
  // The events owed to the page, in order, each the JSON text {"handler", "event", "id", "payload"}; and
  // whether a batch of them is on its way to the page (services/event.cpp).
  std::deque<std::string> outbox;
  bool batch_in_flight = false;
  // Answers held until the events before them have been handed to the page: each with the count
  // of handed events it waits for.
  unsigned long long handed = 0;
  std::deque<std::pair<unsigned long long, std::function<void()>>> held_answers;
  unsigned long page = 0;  // counts the view's page loads
  // A window that is not one of the application's (the sign-in window): its record, and the
  // ephemeral web context that only it uses.
  config::WindowConfig own_config;
  GObjectPtr<WebKitWebContext> own_context;
};

struct Shell {
  config::AppContext ctx;
  std::vector<std::string> services;  // installed services
  std::function<bool(bridge::Invoke)> handler;  // the application's command handler
  std::shared_ptr<bridge::AppHandle> handle;  // what command bodies see of the shell
  std::unique_ptr<MainQueue> queue;
  GtkApplication* app = nullptr;
  WebKitWebContext* web_context = nullptr;
  std::vector<std::unique_ptr<View>> views;
  std::unique_ptr<SecretStore> secrets;  // made on the first protected-storage call
  long next_event_id = 1;
  bridge::WindowId next_window_id = 1;
  // The events the pages have run, that count at the last give-back of memory and at the last
  // look, and whether a give-back waits for quiet (services/event.cpp).
  struct EventTrim {
    unsigned long long run = 0;
    unsigned long long at_last = 0;
    unsigned long long at_look = 0;
    bool armed = false;
  } event_trim;
  bool give_back_armed = false;  // a give-back of memory waits after a page load (windows.cpp)

  bool has_service(std::string_view name) const;
  // The open window labelled `window_label` (or with the id `id`), or nullptr.
  View* find_view(std::string_view window_label) const;
  View* find_view(bridge::WindowId id) const;
};

}  // namespace ostrel::shell
