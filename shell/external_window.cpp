#include "shell/external_window.h"

#include "shell/gobject_ptr.h"
#include "shell/windows.h"

namespace ostrel::shell {

namespace {

bool is_web_address(const char* uri) {
  const char* scheme = uri ? g_uri_peek_scheme(uri) : nullptr;  // interned, lower case
  return scheme && (g_str_equal(scheme, "http") || g_str_equal(scheme, "https"));
}

// The page moves only among web addresses (the sign-in service's pages and its redirect); it opens
// no other window and downloads nothing.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
      WebKitURIRequest* req =
          webkit_navigation_action_get_request(webkit_navigation_policy_decision_get_navigation_action(nav));
      if (is_web_address(webkit_uri_request_get_uri(req))) return FALSE;
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      webkit_policy_decision_ignore(decision);
      return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
      if (webkit_response_policy_decision_is_mime_type_supported(WEBKIT_RESPONSE_POLICY_DECISION(decision)))
        return FALSE;
      webkit_policy_decision_ignore(decision);
      return TRUE;
  }
  return FALSE;
}

config::WindowConfig window_config(const bridge::ExternalWindow& request) {
  config::WindowConfig w;
  w.label = request.label;
  w.title = request.title;
  w.width = request.width;
  w.height = request.height;
  w.center = request.centered;
  w.resizable = request.resizable;
  w.maximizable = request.maximizable;
  w.minimizable = request.minimizable;
  w.always_on_top = request.always_on_top;
  w.incognito = true;
  return w;
}

// A window that must not be minimised (or maximised) loses that button and that function in the
// hints X11 window managers honour; elsewhere (Wayland) this does nothing. The hints belong to the
// realised window, before it is first shown. Only windows on outside pages get them: the main
// window has no decorations, and taking the function away would let a window manager refuse the
// page's own "plugin:window|minimize".
void limit_window_functions(GtkWindow* window, bool minimizable, bool maximizable) {
  if (minimizable && maximizable) return;
  gtk_widget_realize(GTK_WIDGET(window));
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  if (!gdk) return;
  // With the "all" bit set, the other bits name what is taken away.
  int functions = GDK_FUNC_ALL;
  int decorations = GDK_DECOR_ALL;
  if (!minimizable) {
    functions |= GDK_FUNC_MINIMIZE;
    decorations |= GDK_DECOR_MINIMIZE;
  }
  if (!maximizable) {
    functions |= GDK_FUNC_MAXIMIZE;
    decorations |= GDK_DECOR_MAXIMIZE;
  }
  gdk_window_set_functions(gdk, static_cast<GdkWMFunction>(functions));
  gdk_window_set_decorations(gdk, static_cast<GdkWMDecoration>(decorations));
}

}  // namespace

Result<View*, std::string> open_external_window(Shell& shell, const bridge::ExternalWindow& request) {
  if (shell.find_view(request.label)) return fail("a window with label `" + request.label + "` already exists");
  const std::string& address = request.address.reveal();
  if (!is_web_address(address.c_str())) return fail(std::string("the window's address is not an http or https address"));

  config::WindowConfig w = window_config(request);
  View& v = new_window(shell, w);
  v.own_config = std::move(w);
  v.config = &v.own_config;

  // A web context of its own: no app:// scheme, no stored data, a web process apart from the
  // main window's. The view holds no content manager of ours: no bridge, no page scripts.
  v.own_context.reset(webkit_web_context_new_ephemeral());
  GObjectPtr<WebKitSettings> settings(webkit_settings_new());
  webkit_settings_set_enable_developer_extras(settings.get(), FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), FALSE);
  v.web = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", v.own_context.get(), "settings", settings.get(), nullptr));
  g_signal_connect(v.web, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  gtk_container_add(GTK_CONTAINER(v.window), GTK_WIDGET(v.web));
  webkit_web_view_load_uri(v.web, address.c_str());

  limit_window_functions(v.window, request.minimizable, request.maximizable);
  gtk_widget_show_all(GTK_WIDGET(v.window));
  gtk_window_present(v.window);
  return &v;
}

}  // namespace ostrel::shell
