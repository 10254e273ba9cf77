// plugin:window: the state of the application's windows (size, position, monitors, flags) and the
// few changes the page may make (close, minimize, maximize, dragging).
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <utility>

#include "shell/uri_checks.h"
#include "mirvane/json/writer.h"
#include "shell/services/services.h"

namespace ostrel::shell::services {

namespace {

// Built by hand: integers need no escaping, so these make valid JSON objects without the writer.
std::string size_json(int w, int h) {
  return "{\"width\":" + std::to_string(w) + ",\"height\":" + std::to_string(h) + "}";
}
std::string pos_json(int x, int y) {
  return "{\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) + "}";
}

// GDK reports monitor geometry in logical pixels, and each value is multiplied by the scale factor
// to give device pixels. For example, a 1920x1080 monitor at scale 2 answers 3840x2160. A null
// monitor answers "null", and a monitor with no model name answers a null name.
std::string monitor_json(GdkMonitor* m) {
  if (!m) return "null";
  GdkRectangle g, work;
  gdk_monitor_get_geometry(m, &g);
  gdk_monitor_get_workarea(m, &work);
  int s = gdk_monitor_get_scale_factor(m);
  const char* model = gdk_monitor_get_model(m);
  return "{\"name\":" + (model ? mirvane::json::json_string(model) : std::string("null")) +
         ",\"size\":" + size_json(g.width * s, g.height * s) +
         ",\"position\":" + pos_json(g.x * s, g.y * s) + ",\"scaleFactor\":" + std::to_string(s) +
         ",\"workArea\":{\"position\":" + pos_json(work.x * s, work.y * s) +
         ",\"size\":" + size_json(work.width * s, work.height * s) + "}}";
}

// The window a window command names: its `label` argument, else the calling window.
View* target_window(Shell& shell, View& caller, const Args& args) {
  // A missing or non-string `label` falls back to the caller's own label. A label that names no
  // open window yields nullptr, which window_service turns into "window not found".
  return shell.find_view(arg_string(args, "label").value_or(caller.window_label));
}

GdkDisplay* display_of(View& v) { return gtk_widget_get_display(GTK_WIDGET(v.window)); }

// Where the pointer is, in the display's logical pixels ((0, 0) without a pointer).
std::pair<int, int> pointer_position(View& v) {
  // A display without a pointer device leaves x and y at 0.
  GdkDevice* p = gdk_seat_get_pointer(gdk_display_get_default_seat(display_of(v)));
  int x = 0, y = 0;
  if (p) gdk_device_get_position(p, nullptr, &x, &y);
  return {x, y};
}

GdkWindowState window_state(View& v) {
  GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(v.window));
  // A window not yet realised has no GdkWindow, so it answers an empty state and every
  // is_maximized/is_minimized/is_fullscreen check answers false.
  return gw ? gdk_window_get_state(gw) : GdkWindowState(0);
}

int scale_of(View& v) { return gtk_widget_get_scale_factor(GTK_WIDGET(v.window)); }

// The window's size and position in device pixels; the inner and outer forms answer the same.
std::string window_size(Shell&, View& v, const Args&) {
  // For example, an 800x600 window at scale 2 answers 1600x1200.
  int w = 0, h = 0, s = scale_of(v);
  gtk_window_get_size(v.window, &w, &h);
  return size_json(w * s, h * s);
}
std::string window_position(Shell&, View& v, const Args&) {
  int x = 0, y = 0, s = scale_of(v);
  gtk_window_get_position(v.window, &x, &y);
  return pos_json(x * s, y * s);
}

// Window commands: each gets the target window and answers with JSON text (or an error).
using WindowFn = std::function<std::string(Shell&, View&, const Args&)>;

// The table is a function-local static, built once on first use and then only read. Each entry's
// text goes to the resolver unchanged, so every entry must return valid JSON.
const std::map<std::string, WindowFn>& window_commands() {
  static const std::map<std::string, WindowFn> table = {
      {"title",
       [](Shell&, View& v, const Args&) {
         const char* t = gtk_window_get_title(v.window);
         return mirvane::json::json_string(t ? t : "");
       }},
      {"is_resizable",
       [](Shell&, View& v, const Args&) { return json_bool(gtk_window_get_resizable(v.window)); }},
      {"is_decorated",
       [](Shell&, View& v, const Args&) { return json_bool(gtk_window_get_decorated(v.window)); }},
      {"is_closable",
       [](Shell&, View& v, const Args&) { return json_bool(gtk_window_get_deletable(v.window)); }},
      {"is_maximizable",
       [](Shell&, View& v, const Args&) {
         // This uses the same test as toggle_maximize: the config flag and resizability. A view
         // with no config answers false.
         return json_bool(v.config && v.config->maximizable && gtk_window_get_resizable(v.window));
       }},
      {"is_minimizable",
       [](Shell&, View& v, const Args&) { return json_bool(v.config && v.config->minimizable); }},
      {"is_visible",
       [](Shell&, View& v, const Args&) { return json_bool(gtk_widget_get_visible(GTK_WIDGET(v.window))); }},
      {"is_enabled",
       [](Shell&, View& v, const Args&) {
         return json_bool(gtk_widget_get_sensitive(GTK_WIDGET(v.window)));
       }},
      {"is_focused", [](Shell&, View& v, const Args&) { return json_bool(gtk_window_is_active(v.window)); }},
      {"is_always_on_top",
       [](Shell&, View& v, const Args&) { return json_bool(v.config && v.config->always_on_top); }},
      {"is_maximized",
       [](Shell&, View& v, const Args&) {
         // The masked bit is nonzero when set and converts to true in json_bool.
         return json_bool(window_state(v) & GDK_WINDOW_STATE_MAXIMIZED);
       }},
      {"is_minimized",
       [](Shell&, View& v, const Args&) {
         return json_bool(window_state(v) & GDK_WINDOW_STATE_ICONIFIED);
       }},
      {"is_fullscreen",
       [](Shell&, View& v, const Args&) {
         return json_bool(window_state(v) & GDK_WINDOW_STATE_FULLSCREEN);
       }},
      {"scale_factor", [](Shell&, View& v, const Args&) { return std::to_string(scale_of(v)); }},
      {"inner_size", window_size},
      {"outer_size", window_size},
      {"inner_position", window_position},
      {"outer_position", window_position},
      {"theme",
       [](Shell&, View&, const Args&) {
         gboolean dark = FALSE;
         // The answer follows only this GtkSettings property: "dark" when it is set, "light"
         // otherwise.
         g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
         return mirvane::json::json_string(dark ? "dark" : "light");
       }},
      {"cursor_position",
       [](Shell&, View& v, const Args&) {
         auto [x, y] = pointer_position(v);
         int s = scale_of(v);
         return pos_json(x * s, y * s);
       }},
      {"current_monitor",
       [](Shell&, View& v, const Args&) {
         GdkDisplay* d = display_of(v);
         GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(v.window));
         return monitor_json(gw ? gdk_display_get_monitor_at_window(d, gw) : nullptr);
       }},
      {"primary_monitor",
       [](Shell&, View& v, const Args&) {
         GdkDisplay* d = display_of(v);
         GdkMonitor* m = gdk_display_get_primary_monitor(d);
         // With no primary monitor this falls back to the first one, and with no monitors at all
         // it answers null.
         if (!m && gdk_display_get_n_monitors(d) > 0) m = gdk_display_get_monitor(d, 0);
         return monitor_json(m);
       }},
      {"available_monitors",
       [](Shell&, View& v, const Args&) {
         GdkDisplay* d = display_of(v);
         std::string out = "[";
         // An empty display answers "[]"; a comma is written before every element but the first.
         for (int i = 0; i < gdk_display_get_n_monitors(d); ++i) {
           if (i) out += ",";
           out += monitor_json(gdk_display_get_monitor(d, i));
         }
         return out + "]";
       }},
      {"monitor_from_point",
       [](Shell&, View& v, const Args& args) {
         GdkDisplay* d = display_of(v);
         int s = scale_of(v);
         // Any number the page sends, kept within the range of a screen coordinate.
         auto coordinate = [&](const char* key) {
           // A missing or non-number coordinate counts as 0, and NaN or infinity also becomes 0.
           // The value is clamped before the int cast so the cast cannot overflow. The truncated
           // integer is then divided by the scale to turn device pixels into logical ones: x =
           // 1500.7 at scale 2 gives 1500 / 2 = 750.
           double d = arg_number(args, key).value_or(0);
           return static_cast<int>(std::isfinite(d) ? std::clamp(d, -1.0e6, 1.0e6) : 0.0) / s;
         };
         int x = coordinate("x");
         int y = coordinate("y");
         return monitor_json(gdk_display_get_monitor_at_point(d, x, y));
       }},
      {"get_all_windows",
       [](Shell& shell, View&, const Args&) {
         std::string out = "[";
         // This lists every View in shell.views, in the order they were added.
         for (size_t i = 0; i < shell.views.size(); ++i) {
           if (i) out += ",";
           out += mirvane::json::json_string(shell.views[i]->window_label);
         }
         return out + "]";
       }},
      {"minimize",
       [](Shell&, View& v, const Args&) {
         gtk_window_iconify(v.window);
         return std::string("null");
       }},
      {"start_dragging",
       [](Shell&, View& v, const Args&) {
         auto [x, y] = pointer_position(v);
         guint32 time = gtk_get_current_event_time();
         // The drag uses button 1 at the pointer's position. With no current event,
         // gtk_get_current_event_time answers 0 and GDK_CURRENT_TIME is used instead.
         gtk_window_begin_move_drag(v.window, 1, x, y, time ? time : GDK_CURRENT_TIME);
         return std::string("null");
       }},
  };
  return table;
}

// Maximising applies only to a window that may be maximised; "main" may not, so these do nothing.
void toggle_maximize(View& v, bool toggle) {
  if (!v.config || !v.config->maximizable || !gtk_window_get_resizable(v.window)) return;
  // When toggling, a maximised window is unmaximised. Otherwise, and always for plain "maximize",
  // the window is maximised, even if it already is.
  if (toggle && (window_state(v) & GDK_WINDOW_STATE_MAXIMIZED))
    gtk_window_unmaximize(v.window);
  else
    gtk_window_maximize(v.window);
}

}  // namespace

void window_service(Shell& shell, View& caller, const std::string& cmd, const Args& args,
                    Resolver& r) {
  // The target is resolved before the command is checked, so any command aimed at a missing window
  // answers "window not found".
  View* v = target_window(shell, caller, args);
  if (!v) {
    r.reject(mirvane::json::json_string("window not found"));
    return;
  }
  if (cmd == "close") {
    r.resolve("null");
    // Closed after the answer has gone out; the last window closing ends the process. The window
    // is looked up again then: an earlier close may already have destroyed it.
    shell.queue->push([&shell, label = v->window_label] {
      // The label is captured by value rather than the View pointer, because on_window_destroy
      // erases the View and would leave the pointer dangling.
      if (View* open = shell.find_view(label)) gtk_window_close(open->window);
    });
    return;
  }
  // "maximize" only maximises, while the two toggle forms flip the state. All three resolve null
  // even when the guard in toggle_maximize does nothing.
  if (cmd == "maximize" || cmd == "toggle_maximize" || cmd == "internal_toggle_maximize") {
    toggle_maximize(*v, cmd != "maximize");
    r.resolve("null");
    return;
  }
  auto it = window_commands().find(cmd);
  // Names that match neither the special cases above nor the table get the standard unavailable
  // rejection.
  if (it == window_commands().end()) return reject_unavailable(r, "window", cmd);
  r.resolve(it->second(shell, *v, args));
}

}  // namespace ostrel::shell::services
