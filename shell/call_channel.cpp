#include "shell/call_channel.h"

#include <exception>
#include <optional>
#include <string>

#include "shell/call_message.h"
#include "shell/gobject_ptr.h"
#include "mirvane/json/writer.h"
#include "shell/uri_checks.h"
#include "src/bridge/command.h"
#include "shell/page_scripts.h"
#include "shell/services/services.h"

namespace ostrel::shell {

namespace {

using bridge::Resolver;

// An answer still owed to the page of the view `view`. The WebKit objects are released on the
// main thread only.
struct PendingReply {
  ScriptReplyPtr reply;
  GObjectPtr<JSCContext> context;
  MainQueue* queue;
  Shell* shell;
  bridge::WindowId view;

  PendingReply(WebKitScriptMessageReply* r, JSCContext* c, Shell& s, bridge::WindowId v)
      : reply(webkit_script_message_reply_ref(r)), context(ref_object(c)), queue(s.queue.get()), shell(&s), view(v) {}
  ~PendingReply() {
    if (g_main_context_is_owner(g_main_context_default())) return;  // the members release them
    queue->push([r = reply.release(), c = context.release()] {
      ScriptReplyPtr release_reply(r);
      GObjectPtr<JSCContext> release_context(c);
    });
  }
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;
};

// Every reply is kReplyMark followed by {"ok": bool, "v": value} (ui/src/lib/ipc.ts reads it).
Resolver make_resolver(std::shared_ptr<PendingReply> pending) {
  return Resolver([pending](bool ok, std::string json) mutable {
    // Answers from any thread go through the main queue into the main loop. There an answer
    // follows the events already handed to its view (after_events, which lets it pass when more
    // than a batch of them waits); events still waiting in the queue's event lane beyond the
    // slice its drain runs may reach the page after it (main_queue.h).
    pending->queue->push([pending, ok, json = std::move(json)] {
      auto answer = [pending, ok, json] {
        std::string envelope = std::string(kReplyMark) + "{\"ok\":" + (ok ? "true" : "false") + ",\"v\":" +
                               (json.empty() ? "null" : json) + "}";
        GObjectPtr<JSCValue> v(jsc_value_new_string(pending->context.get(), envelope.c_str()));
        webkit_script_message_reply_return_value(pending->reply.get(), v.get());
      };
      if (View* view = pending->shell->find_view(pending->view)) return services::after_events(*view, answer);
      answer();
    });
  });
}

// Hands a bare-named call to the application's command handler.
void run_app_command(Shell& shell, BridgeMessage message, Resolver& resolver) {
  bridge::Invoke inv;
  inv.name = message.name;
  inv.payload = std::move(message.payload);
  inv.app = shell.handle;
  inv.resolver = resolver;
  bool taken = false;
  try {
    taken = shell.handler(std::move(inv));
  } catch (const std::exception& e) {
    // A handler that throws must not take the shell down; the call fails with the reason.
    resolver.reject(mirvane::json::json_string("Command " + message.name + " failed: " + e.what()));
    taken = true;
  }
  if (!taken) resolver.reject(mirvane::json::json_string("Command " + message.name + " not found"));
}

// The message's text, or nothing when the page posted anything but a string (not looked into).
std::optional<std::string> message_text(JSCValue* message) {
  if (!jsc_value_is_string(message)) return std::nullopt;
  GBytesPtr bytes(jsc_value_to_string_as_bytes(message));  // the whole text, NUL characters included
  gsize size = 0;
  const char* data = bytes ? static_cast<const char*>(g_bytes_get_data(bytes.get(), &size)) : nullptr;
  return std::string(data ? data : "", data ? size : 0);
}

gboolean on_bridge_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                           gpointer data) {
  auto* view = static_cast<View*>(data);
  Shell& shell = *view->shell;
  Resolver resolver = make_resolver(std::make_shared<PendingReply>(reply, jsc_value_get_context(message), shell, view->id));

  std::optional<std::string> text = message_text(message);
  if (!text) {
    resolver.reject(mirvane::json::json_string(not_a_string_refusal()));
    return TRUE;
  }
  auto read = read_bridge_message(*text);
  text.reset();
  if (!read) {
    resolver.reject(mirvane::json::json_string(read.error()));
    return TRUE;
  }
  const std::string& name = read->name;
  const char* uri = webkit_web_view_get_uri(view->web);
  config::CallOrigin origin{view->window_label, view->label, uri && is_app_page_uri(uri)};
  if (!origin.app_page) {
    // Only the application's own pages have a bridge.
    resolver.reject(mirvane::json::json_string("Command " + name + " not allowed by ACL"));
    return TRUE;
  }

  config::Admission a = config::admit(shell.ctx.permissions, name, origin, shell.services);
  switch (a.kind) {
    case config::Admission::Kind::Refused:
      resolver.reject(mirvane::json::json_string(a.refusal));
      break;
    case config::Admission::Kind::ServiceCommand: {
      auto args = service_arguments(read->payload);
      if (!args) {
        resolver.reject(mirvane::json::json_string(args.error()));
        break;
      }
      services::run_service(shell, *view, a.service, a.command, *args, resolver);
      break;
    }
    case config::Admission::Kind::AppCommand:
      run_app_command(shell, std::move(*read), resolver);
      break;
  }
  return TRUE;
}

}  // namespace

void connect_bridge(View& view, WebKitUserContentManager* content) {
  view.content = content;
  // The channel exists only in the relay's world: the page's own scripts cannot post to it.
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kBridgeChannel, kBridgeWorld);
  std::string signal = std::string("script-message-with-reply-received::") + kBridgeChannel;
  g_signal_connect(content, signal.c_str(), G_CALLBACK(on_bridge_message), &view);
}

}  // namespace ostrel::shell
