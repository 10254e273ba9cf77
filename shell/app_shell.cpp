#include "shell/app_shell.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>

#include "shell/json_text.h"
#include "shell/main_queue.h"
#include "shell/page_scripts.h"
#include "shell/services.h"

namespace ostrel::shell {

Plugin dialog_plugin() { return Plugin{"dialog"}; }
Plugin opener_plugin() { return Plugin{"opener"}; }

void print_console(std::string_view line, bool to_stderr) {
  FILE* f = to_stderr ? stderr : stdout;
  // Errors (no stream, closed pipe) are ignored on purpose: start-up must not depend on them.
  std::fwrite(line.data(), 1, line.size(), f);
  std::fputc('\n', f);
  std::fflush(f);
  std::clearerr(f);
}

void guard_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) == -1) {
      int n = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
      if (n >= 0 && n != fd) {
        dup2(n, fd);
        close(n);
      }
    }
  }
  signal(SIGPIPE, SIG_IGN);
}

Builder::Builder() {
  // The shell's default handler refuses every command.
  handler_ = [](Invoke) { return false; };
}

Builder& Builder::plugin(Plugin p) {
  plugins_.push_back(std::move(p.name));
  return *this;
}

Builder& Builder::invoke_handler(CommandHandler handler) {
  handler_ = std::move(handler);
  return *this;
}

namespace {

// The core services every build of the shell provides.
const char* const kCoreServices[] = {"app",  "event",     "image",   "menu",  "path",
                                     "resources", "tray", "webview", "window"};

Shell* g_shell = nullptr;

gboolean drain_queue(gpointer) {
  g_shell->queue->drain();
  return G_SOURCE_REMOVE;
}

// An answer still owed to the page. The WebKit objects are released on the main thread only.
struct PendingReply {
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  PendingReply(WebKitScriptMessageReply* r, JSCContext* c)
      : reply(webkit_script_message_reply_ref(r)), context(JSC_CONTEXT(g_object_ref(c))) {}
  ~PendingReply() {
    WebKitScriptMessageReply* r = reply;
    JSCContext* c = context;
    auto release = [r, c] {
      webkit_script_message_reply_unref(r);
      g_object_unref(c);
    };
    if (g_main_context_is_owner(g_main_context_default())) {
      release();
    } else if (g_shell) {
      g_shell->queue->push(release);
    }
  }
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;
};

Resolver make_resolver(std::shared_ptr<PendingReply> pending) {
  return Resolver([pending](bool ok, std::string json) mutable {
    // Answers from any thread go through the one FIFO into the main loop.
    g_shell->queue->push([pending, ok, json = std::move(json)] {
      std::string envelope = std::string(kReplyMark) + "{\"ok\":" + (ok ? "true" : "false") + ",\"v\":" +
                             (json.empty() ? "null" : json) + "}";
      JSCValue* v = jsc_value_new_string(pending->context, envelope.c_str());
      webkit_script_message_reply_return_value(pending->reply, v);
      g_object_unref(v);
    });
  });
}

class ShellHandle final : public AppHandle {
 public:
  void emit(std::string_view event, std::string payload_json) override {
    std::string name(event);
    g_shell->queue->push([name = std::move(name), payload = std::move(payload_json)] {
      deliver_event(*g_shell, name, payload, std::nullopt);
    });
  }
};

gboolean on_bridge_message(WebKitUserContentManager*, JSCValue* message,
                           WebKitScriptMessageReply* reply, gpointer data) {
  auto* view = static_cast<View*>(data);
  Shell& shell = *g_shell;
  Resolver resolver =
      make_resolver(std::make_shared<PendingReply>(reply, jsc_value_get_context(message)));

  if (!jsc_value_is_object(message)) {
    resolver.reject(json_quote("invalid bridge message: expected {cmd, args}"));
    return TRUE;
  }
  std::string name = js_string_prop(message, "cmd").value_or("");
  const char* uri = webkit_web_view_get_uri(view->web);
  config::CallOrigin origin{view->window_label, view->label, uri && is_app_page_uri(uri)};
  if (!origin.app_page) {
    // Only the application's own pages have a bridge.
    resolver.reject(json_quote("Command " + name + " not allowed by ACL"));
    return TRUE;
  }

  JSCValue* args = jsc_value_object_get_property(message, "args");
  if (!jsc_value_is_object(args)) {
    // Missing or non-object arguments read as no arguments at all.
    g_object_unref(args);
    args = jsc_value_new_object(jsc_value_get_context(message), nullptr, nullptr);
  }
  config::Admission a =
      config::admit(shell.ctx.permissions, name, origin, shell.services);
  switch (a.kind) {
    case config::Admission::Kind::Refused:
      resolver.reject(json_quote(a.refusal));
      break;
    case config::Admission::Kind::ServiceCommand:
      run_service(shell, *view, a.service, a.command, args, resolver);
      break;
    case config::Admission::Kind::AppCommand: {
      Invoke inv;
      inv.name = name;
      if (jsc_value_is_typed_array(args)) {
        gsize len = 0;
        auto* bytes = static_cast<const char*>(jsc_value_typed_array_get_data(args, &len));
        inv.payload.is_bytes = true;
        inv.payload.data.assign(bytes ? bytes : "", bytes ? len : 0);
      } else if (jsc_value_is_object(args)) {
        inv.payload.data = js_to_json(args, "{}");
      }
      inv.app = shell.handle;
      inv.resolver = resolver;
      bool taken = false;
      try {
        taken = shell.handler(std::move(inv));
      } catch (const std::exception& e) {
        // A handler that throws must not take the shell down; the call fails with the reason.
        resolver.reject(json_quote("Command " + name + " failed: " + e.what()));
        taken = true;
      }
      if (!taken) resolver.reject(json_quote("Command " + name + " not found"));
      break;
    }
  }
  g_object_unref(args);
  return TRUE;
}

void on_app_request(WebKitURISchemeRequest* request, gpointer) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  std::optional<config::ServedFile> served;
  if (auto path = app_request_path(uri ? uri : "")) served = g_shell->ctx.serve_asset(*path);
  if (!served) {
    GError* err = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Not found");
    webkit_uri_scheme_request_finish_error(request, err);
    g_error_free(err);
    return;
  }
  auto* body = new std::string(std::move(served->bytes));
  GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                             [](gpointer p) { delete static_cast<std::string*>(p); },
                                             body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_response_set_content_type(response, served->content_type.c_str());
  // fetch() only sees headers given here; no content security policy is sent.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", served->content_type.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// The main view stays on the application's pages: other addresses never load in it. Links to
// http, https, mailto and tel go to the system's handler through the opener (and its scope).
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
  WebKitURIRequest* req = webkit_navigation_action_get_request(action);
  const char* uri = webkit_uri_request_get_uri(req);
  std::string target = uri ? uri : "";
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && is_app_page_uri(target)) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  webkit_policy_decision_ignore(decision);
  bool user_link = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ||
                   webkit_navigation_action_get_navigation_type(action) ==
                       WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
  if (user_link && is_external_link_scheme(target) && g_shell->has_service("opener") &&
      !config::check_open_url(g_shell->ctx.permissions, target, std::nullopt)) {
    open_with_system(target);
  }
  return TRUE;
}

gboolean on_draw_clear(GtkWidget*, cairo_t* cr, gpointer) {
  // Transparent window: start every frame from fully transparent pixels.
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
  cairo_restore(cr);
  return FALSE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  // A new page starts without the old page's event subscriptions.
  if (event == WEBKIT_LOAD_COMMITTED) static_cast<View*>(data)->listeners.clear();
}

void on_window_destroy(GtkWidget*, gpointer data) {
  auto* view = static_cast<View*>(data);
  Shell& shell = *g_shell;
  if (view->content) g_signal_handlers_disconnect_by_data(view->content, view);
  for (auto it = shell.views.begin(); it != shell.views.end(); ++it) {
    if (it->get() == view) {
      shell.views.erase(it);
      break;
    }
  }
}

WebKitWebContext* make_web_context(const Shell& shell) {
  // Website data (local storage, caches) lives in folders named after the identifier.
  std::string id = shell.ctx.config.identifier;
  gchar* data_dir = g_build_filename(g_get_user_data_dir(), id.c_str(), nullptr);
  gchar* cache_dir = g_build_filename(g_get_user_cache_dir(), id.c_str(), nullptr);
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", data_dir, "base-cache-directory", cache_dir, nullptr);
  g_free(data_dir);
  g_free(cache_dir);
  WebKitWebContext* ctx = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);

  webkit_web_context_register_uri_scheme(ctx, std::string(kAppScheme).c_str(), on_app_request,
                                         nullptr, nullptr);
  WebKitSecurityManager* sec = webkit_web_context_get_security_manager(ctx);
  webkit_security_manager_register_uri_scheme_as_secure(sec, std::string(kAppScheme).c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(sec, std::string(kAppScheme).c_str());
  return ctx;
}

GdkPixbuf* make_icon_pixbuf(const config::Icon& icon) {
  if (!icon.rgba) return nullptr;
  // The pixels are constants of the program; the pixbuf borrows them.
  return gdk_pixbuf_new_from_data(icon.rgba, GDK_COLORSPACE_RGB, TRUE, 8, icon.width,
                                  icon.height, icon.width * 4, nullptr, nullptr);
}

// The test hook: when OSTREL_TEST_PAGE_SCRIPT names a script file, that script is added to the
// main window's application pages and the pages' console messages go to standard output. Without
// the variable nothing of this exists.
std::optional<std::string> test_page_script() {
  const char* path = std::getenv("OSTREL_TEST_PAGE_SCRIPT");
  if (!path || !*path) return std::nullopt;
  gchar* text = nullptr;
  gsize len = 0;
  if (!g_file_get_contents(path, &text, &len, nullptr)) return std::nullopt;
  std::string script = std::string("if (location.protocol === \"app:\") {\n") +
                       std::string(text, len) + "\n}\n";
  g_free(text);
  return script;
}

void open_window(Shell& shell, const config::WindowConfig& w) {
  auto view = std::make_unique<View>();
  View* v = view.get();
  v->window_label = w.label;
  v->label = w.label;
  v->config = &w;

  GtkWidget* win = gtk_application_window_new(shell.app);
  v->window = GTK_WINDOW(win);
  gtk_window_set_title(v->window, w.title.c_str());
  gtk_window_set_decorated(v->window, w.decorations);
  gtk_window_set_deletable(v->window, w.closable);
  gtk_window_set_accept_focus(v->window, w.focusable);
  gtk_window_set_focus_on_map(v->window, w.focus);
  gtk_window_set_skip_taskbar_hint(v->window, w.skip_taskbar);
  gtk_window_set_keep_above(v->window, w.always_on_top);
  int width = static_cast<int>(w.width), height = static_cast<int>(w.height);
  gtk_window_set_default_size(v->window, width, height);
  if (w.min_width || w.min_height || w.max_width || w.max_height) {
    GdkGeometry geo{};
    int hints = 0;
    if (w.min_width || w.min_height) {
      geo.min_width = static_cast<int>(w.min_width.value_or(0));
      geo.min_height = static_cast<int>(w.min_height.value_or(0));
      hints |= GDK_HINT_MIN_SIZE;
    }
    if (w.max_width || w.max_height) {
      geo.max_width = static_cast<int>(w.max_width.value_or(G_MAXSHORT));
      geo.max_height = static_cast<int>(w.max_height.value_or(G_MAXSHORT));
      hints |= GDK_HINT_MAX_SIZE;
    }
    gtk_window_set_geometry_hints(v->window, nullptr, &geo, static_cast<GdkWindowHints>(hints));
  }
  gtk_window_set_resizable(v->window, w.resizable);
  if (w.center) gtk_window_set_position(v->window, GTK_WIN_POS_CENTER);
  if (GdkPixbuf* icon = make_icon_pixbuf(shell.ctx.icon)) {
    gtk_window_set_icon(v->window, icon);
    g_object_unref(icon);
  }
  if (w.transparent) {
    // The RGBA visual must be set before the window is realised.
    GdkScreen* screen = gtk_widget_get_screen(win);
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen)) gtk_widget_set_visual(win, visual);
    gtk_widget_set_app_paintable(win, TRUE);
    g_signal_connect(win, "draw", G_CALLBACK(on_draw_clear), nullptr);
  }

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_javascript(settings, !w.javascript_disabled);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  if (w.user_agent) webkit_settings_set_user_agent(settings, w.user_agent->c_str());

  // Only the window "main" gets the bridge; its handler checks the page of every message.
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  bool bridged = w.label == "main";
  if (bridged) {
    v->content = content;
    webkit_user_content_manager_register_script_message_handler_with_reply(content, kBridgeChannel,
                                                                           nullptr);
    std::string signal = std::string("script-message-with-reply-received::") + kBridgeChannel;
    g_signal_connect(content, signal.c_str(), G_CALLBACK(on_bridge_message), v);
    if (shell.has_service("opener")) {
      WebKitUserScript* s = webkit_user_script_new(
          kOpenerPageScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
          WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
      webkit_user_content_manager_add_script(content, s);
      webkit_user_script_unref(s);
    }
    if (auto script = test_page_script()) {
      webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
      WebKitUserScript* s = webkit_user_script_new(
          script->c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
          WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, nullptr, nullptr);
      webkit_user_content_manager_add_script(content, s);
      webkit_user_script_unref(s);
    }
  }

  GtkWidget* web = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", shell.web_context,
                                           "user-content-manager", content, "settings", settings,
                                           nullptr));
  g_object_unref(content);
  g_object_unref(settings);
  v->web = WEBKIT_WEB_VIEW(web);
  if (w.transparent) {
    GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(v->web, &clear);
  }
  // A window that cannot be resized takes the size its content asks for.
  gtk_widget_set_size_request(web, width, height);
  gtk_container_add(GTK_CONTAINER(win), web);

  g_signal_connect(web, "decide-policy", G_CALLBACK(on_decide_policy), v);
  g_signal_connect(web, "load-changed", G_CALLBACK(on_load_changed), v);
  g_signal_connect(win, "destroy", G_CALLBACK(on_window_destroy), v);
  shell.views.push_back(std::move(view));

  // The entry page "index.html" is what the scheme answers for "/", the front end's first route.
  std::string url = std::string(kAppOrigin) + "/";
  if (w.url != "index.html" && !w.url.empty()) url += w.url;
  webkit_web_view_load_uri(v->web, url.c_str());

  gtk_widget_show_all(win);
  if (!w.visible) gtk_widget_hide(win);
  if (w.focus && w.visible) gtk_window_present(v->window);
}

void on_activate(GtkApplication*, gpointer) {
  Shell& shell = *g_shell;
  if (!shell.views.empty()) return;
  for (const auto& w : shell.ctx.config.windows) {
    if (w.create) open_window(shell, w);
  }
}

}  // namespace

void deliver_event(Shell& shell, const std::string& event, const std::string& payload,
                   const std::optional<std::string>& only_label) {
  for (auto& v : shell.views) {
    if (only_label && v->label != *only_label) continue;
    std::string script;
    for (const auto& l : v->listeners) {
      if (l.event != event) continue;
      script += std::string("window.dispatchEvent(new CustomEvent(") + json_quote(kPageEventName) +
                ",{detail:{handler:" + std::to_string(l.handler) + ",event:" + json_quote(event) +
                ",id:" + std::to_string(l.id) + ",payload:" + (payload.empty() ? "null" : payload) +
                "}}));\n";
    }
    if (script.empty()) continue;
    webkit_web_view_evaluate_javascript(v->web, script.c_str(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
  }
}

bool Shell::has_service(std::string_view name) const {
  for (const auto& s : services) {
    if (s == name) return true;
  }
  return false;
}

void Builder::run(config::AppContext context) {
  auto* shell = new Shell();  // lives until the process ends
  shell->ctx = std::move(context);
  for (const char* s : kCoreServices) shell->services.emplace_back(s);
  for (const auto& p : plugins_) shell->services.push_back(p);
  shell->handler = handler_;
  shell->queue = new MainQueue([] { g_idle_add_full(G_PRIORITY_DEFAULT, drain_queue, nullptr, nullptr); });
  shell->handle = std::make_shared<ShellHandle>();
  g_shell = shell;

  g_set_prgname(shell->ctx.config.identifier.c_str());
  g_set_application_name(shell->ctx.config.product_name.c_str());
  if (!gtk_init_check(nullptr, nullptr)) {
    print_console("error while running the application: cannot open display", true);
    std::fflush(nullptr);
    _exit(101);
  }
  if (GdkPixbuf* icon = make_icon_pixbuf(shell->ctx.icon)) {
    gtk_window_set_default_icon(icon);
    g_object_unref(icon);
  }
  shell->app = gtk_application_new(shell->ctx.config.identifier.c_str(), G_APPLICATION_NON_UNIQUE);
  if (!shell->app) {
    print_console("error while running the application: the application could not be built", true);
    std::fflush(nullptr);
    _exit(101);
  }
  g_signal_connect(shell->app, "activate", G_CALLBACK(on_activate), nullptr);
  g_signal_connect(shell->app, "startup", G_CALLBACK(+[](GApplication*, gpointer) {
                     g_shell->web_context = make_web_context(*g_shell);
                   }),
                   nullptr);
  int status = g_application_run(G_APPLICATION(shell->app), 0, nullptr);
  // The loop ended because the last window closed: the process ends here, without clean-up,
  // leaving tasks in flight where they stand.
  std::fflush(nullptr);
  _exit(status);
}

}  // namespace ostrel::shell
