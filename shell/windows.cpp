#include "shell/windows.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "platform/system_info.h"
#include "shell/call_channel.h"
#include "shell/uri_checks.h"
#include "shell/page_scripts.h"
#include "shell/services/services.h"

namespace ostrel::shell {

namespace {

// The main view stays on the application's pages: other addresses never load in it. Links to
// http, https, mailto and tel go to the system's handler through the opener (and its scope).
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  const Shell& shell = *static_cast<View*>(data)->shell;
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
                   webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
  if (user_link && is_external_link_scheme(target) && shell.has_service("opener") &&
      !config::check_open_url(shell.ctx.permissions, target, std::nullopt)) {
    services::open_with_system(target);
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

// Some seconds after a page has loaded, what the window's start and the page's own start took and
// freed again (each file of the page decoded for its answer, the first commands) goes back to the
// system instead of staying with the process while the window waits.
constexpr guint kGiveBackAfterLoadS = 3;

gboolean give_back_after_load(gpointer data) {
  static_cast<Shell*>(data)->give_back_armed = false;
  ostrel::return_free_memory();
  return G_SOURCE_REMOVE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  View& view = *static_cast<View*>(data);
  if (event == WEBKIT_LOAD_COMMITTED) services::new_page(view);
  if (event == WEBKIT_LOAD_FINISHED && !view.shell->give_back_armed) {
    view.shell->give_back_armed = true;
    g_timeout_add_seconds(kGiveBackAfterLoadS, give_back_after_load, view.shell);
  }
}

void on_window_destroy(GtkWidget*, gpointer data) {
  auto* view = static_cast<View*>(data);
  Shell& shell = *view->shell;
  if (view->content) g_signal_handlers_disconnect_by_data(view->content, view);
  if (view->own_context) {
    // The web view is still being destroyed: its own context goes once that is over.
    auto release = [](gpointer context) -> gboolean {
      g_object_unref(context);
      return G_SOURCE_REMOVE;
    };
    g_idle_add_full(G_PRIORITY_LOW, release, view->own_context.release(), nullptr);
  }
  std::erase_if(shell.views, [view](const std::unique_ptr<View>& v) { return v.get() == view; });
}

// The test hook: when OSTREL_TEST_PAGE_SCRIPT names a script file, that script is added to the
// main window's application pages and the pages' console messages go to standard output. Without
// the variable nothing of this exists.
std::optional<std::string> test_page_script() {
  const char* path = std::getenv("OSTREL_TEST_PAGE_SCRIPT");
  if (!path || !*path) return std::nullopt;
  gchar* raw = nullptr;
  gsize len = 0;
  if (!g_file_get_contents(path, &raw, &len, nullptr)) return std::nullopt;
  GCharPtr text(raw);
  return std::string("if (location.protocol === \"app:\") {\n") + std::string(text.get(), len) + "\n}\n";
}

// Adds `source` to the top frame of every page, in the script world `world` (the page's own
// world when null).
void add_page_script(WebKitUserContentManager* content, const char* source, WebKitUserScriptInjectionTime when,
                     const char* world = nullptr) {
  UserScriptPtr script(world ? webkit_user_script_new_for_world(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, when,
                                                                world, nullptr, nullptr)
                             : webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, when, nullptr,
                                                      nullptr));
  webkit_user_content_manager_add_script(content, script.get());
}

void apply_geometry(GtkWindow* window, const config::WindowConfig& w) {
  gtk_window_set_title(window, w.title.c_str());
  gtk_window_set_decorated(window, w.decorations);
  gtk_window_set_deletable(window, w.closable);
  gtk_window_set_accept_focus(window, w.focusable);
  gtk_window_set_focus_on_map(window, w.focus);
  gtk_window_set_skip_taskbar_hint(window, w.skip_taskbar);
  gtk_window_set_keep_above(window, w.always_on_top);
  gtk_window_set_default_size(window, static_cast<int>(w.width), static_cast<int>(w.height));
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
    gtk_window_set_geometry_hints(window, nullptr, &geo, static_cast<GdkWindowHints>(hints));
  }
  gtk_window_set_resizable(window, w.resizable);
  if (w.center) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
}

// The web view of `v`'s window, with the bridge and the page scripts when the window is "main".
WebKitWebView* make_web_view(Shell& shell, View& v, const config::WindowConfig& w) {
  GObjectPtr<WebKitSettings> settings(webkit_settings_new());
  webkit_settings_set_enable_javascript(settings.get(), !w.javascript_disabled);
  webkit_settings_set_enable_developer_extras(settings.get(), FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), FALSE);
  if (w.user_agent) webkit_settings_set_user_agent(settings.get(), w.user_agent->c_str());
  // The pages draw straight into the window, without composited layers: a layer of its own for each
  // panel, picture and animation, drawn in software where there is no GPU, made the web process
  // grow with every page load and recomposite the whole window on every animation frame. The
  // pages' glass is drawn accordingly (styles.css).
  webkit_settings_set_hardware_acceleration_policy(settings.get(), WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

  // Only the window "main" gets the bridge; its handler checks the page of every message.
  GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  if (w.label == "main") {
    connect_bridge(v, content.get());
    add_page_script(content.get(), bridge_relay_script(shell.has_service("opener")).c_str(),
                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kBridgeWorld);
    if (auto script = test_page_script()) {
      webkit_settings_set_enable_write_console_messages_to_stdout(settings.get(), TRUE);
      add_page_script(content.get(), script->c_str(), WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END);
    }
  }
  return WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", shell.web_context,
                                      "user-content-manager", content.get(), "settings", settings.get(), nullptr));
}

}  // namespace

GObjectPtr<GdkPixbuf> make_icon_pixbuf(const config::Icon& icon) {
  if (!icon.rgba) return nullptr;
  return GObjectPtr<GdkPixbuf>(gdk_pixbuf_new_from_data(icon.rgba, GDK_COLORSPACE_RGB, TRUE, 8, icon.width,
                                                        icon.height, icon.width * 4, nullptr, nullptr));
}

View& new_window(Shell& shell, const config::WindowConfig& w) {
  auto view = std::make_unique<View>();
  View* v = view.get();
  v->shell = &shell;
  v->id = shell.next_window_id++;
  v->window_label = w.label;
  v->label = w.label;
  v->config = &w;
  v->window = GTK_WINDOW(gtk_application_window_new(shell.app));
  apply_geometry(v->window, w);
  if (auto icon = make_icon_pixbuf(shell.ctx.icon)) gtk_window_set_icon(v->window, icon.get());
  g_signal_connect(v->window, "destroy", G_CALLBACK(on_window_destroy), v);
  shell.views.push_back(std::move(view));
  return *v;
}

void open_window(Shell& shell, const config::WindowConfig& w) {
  View* v = &new_window(shell, w);
  GtkWidget* win = GTK_WIDGET(v->window);
  if (w.transparent) {
    // The RGBA visual must be set before the window is realised.
    GdkScreen* screen = gtk_widget_get_screen(win);
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen)) gtk_widget_set_visual(win, visual);
    gtk_widget_set_app_paintable(win, TRUE);
    g_signal_connect(win, "draw", G_CALLBACK(on_draw_clear), nullptr);
  }

  v->web = make_web_view(shell, *v, w);
  GtkWidget* web = GTK_WIDGET(v->web);
  if (w.transparent) {
    GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(v->web, &clear);
  }
  // A window that cannot be resized takes the size its content asks for.
  gtk_widget_set_size_request(web, static_cast<int>(w.width), static_cast<int>(w.height));
  gtk_container_add(GTK_CONTAINER(win), web);

  g_signal_connect(web, "decide-policy", G_CALLBACK(on_decide_policy), v);
  g_signal_connect(web, "load-changed", G_CALLBACK(on_load_changed), v);

  // The entry page "index.html" is what the scheme answers for "/", the front end's first route.
  std::string url = std::string(kAppOrigin) + "/";
  if (w.url != "index.html" && !w.url.empty()) url += w.url;
  webkit_web_view_load_uri(v->web, url.c_str());

  gtk_widget_show_all(win);
  if (!w.visible) gtk_widget_hide(win);
  if (w.focus && w.visible) gtk_window_present(v->window);
}

}  // namespace ostrel::shell
