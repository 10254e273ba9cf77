/*
 * Runs the shell's own plugin commands (window, app, event, opener and dialog) for a view, reading
 * their arguments from JSCValue objects. run_service picks the service by name. Each command
 * either answers its Resolver with JSON text or rejects with a JSON-quoted message, and unknown
 * commands are rejected as not available. Most commands answer at once; a dialog answers from its
 * response signal. Closing a window and delivering an emitted event are pushed to the main queue
 * after the answer.
 */
#include "shell/services.h"

#include <cmath>
#include <functional>
#include <map>

#include "shell/json_text.h"
#include "shell/main_queue.h"

namespace ostrel::shell {

// Each property reader answers nullopt when obj is null, is not an object, or holds a property of
// another type; the property value is a new reference, dropped before returning.
std::optional<std::string> js_string_prop(JSCValue* obj, const char* key) {
  if (!obj || !jsc_value_is_object(obj)) return std::nullopt;
  JSCValue* v = jsc_value_object_get_property(obj, key);
  std::optional<std::string> out;
  if (jsc_value_is_string(v)) {
    char* s = jsc_value_to_string(v);
    out = s ? s : "";
    g_free(s);
  }
  g_object_unref(v);
  return out;
}

std::optional<bool> js_bool_prop(JSCValue* obj, const char* key) {
  if (!obj || !jsc_value_is_object(obj)) return std::nullopt;
  JSCValue* v = jsc_value_object_get_property(obj, key);
  std::optional<bool> out;
  if (jsc_value_is_boolean(v)) out = jsc_value_to_boolean(v);
  g_object_unref(v);
  return out;
}

// NaN and the infinities count as numbers here; listen checks for a finite handler itself.
std::optional<double> js_number_prop(JSCValue* obj, const char* key) {
  if (!obj || !jsc_value_is_object(obj)) return std::nullopt;
  JSCValue* v = jsc_value_object_get_property(obj, key);
  std::optional<double> out;
  if (jsc_value_is_number(v)) out = jsc_value_to_double(v);
  g_object_unref(v);
  return out;
}

// Undefined has no JSON form, so it gives fallback, as does a null result from jsc_value_to_json;
// indent 0 gives compact text.
std::string js_to_json(JSCValue* v, const char* fallback) {
  if (!v || jsc_value_is_undefined(v)) return fallback;
  char* text = jsc_value_to_json(v, 0);
  std::string out = text ? text : fallback;
  g_free(text);
  return out;
}

// Answers nullopt on success; otherwise it gives the GLib error's message, or a generic text when
// no error was set.
std::optional<std::string> open_with_system(const std::string& uri) {
  GError* err = nullptr;
  if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &err)) return std::nullopt;
  std::string msg = err ? err->message : "failed to open";
  if (err) g_error_free(err);
  return msg;
}

namespace {

using Handler = std::function<void(Shell&, View&, JSCValue*, Resolver&)>;

std::string jbool(bool b) { return b ? "true" : "false"; }

std::string size_json(int w, int h) {
  return "{\"width\":" + std::to_string(w) + ",\"height\":" + std::to_string(h) + "}";
}
std::string pos_json(int x, int y) {
  return "{\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) + "}";
}

// GDK gives geometry in logical pixels, and each value is multiplied by the monitor's scale: a
// 1920x1080 monitor at scale 2 reports 3840x2160. An absent monitor is JSON null, as is a missing
// model name.
std::string monitor_json(GdkMonitor* m) {
  if (!m) return "null";
  GdkRectangle g, work;
  gdk_monitor_get_geometry(m, &g);
  gdk_monitor_get_workarea(m, &work);
  int s = gdk_monitor_get_scale_factor(m);
  const char* model = gdk_monitor_get_model(m);
  return "{\"name\":" + (model ? json_quote(model) : std::string("null")) +
         ",\"size\":" + size_json(g.width * s, g.height * s) +
         ",\"position\":" + pos_json(g.x * s, g.y * s) + ",\"scaleFactor\":" + std::to_string(s) +
         ",\"workArea\":{\"position\":" + pos_json(work.x * s, work.y * s) +
         ",\"size\":" + size_json(work.width * s, work.height * s) + "}}";
}

// The window a window command names: its `label` argument, else the calling window.
View* target_window(Shell& shell, View& caller, JSCValue* args) {
  // With no label argument the calling window is meant; a label that no view has gives nullptr.
  std::string label = js_string_prop(args, "label").value_or(caller.window_label);
  for (auto& v : shell.views) {
    if (v->window_label == label) return v.get();
  }
  return nullptr;
}

GdkWindowState window_state(View& v) {
  GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(v.window));
  // A window not yet realised has no GdkWindow and reads as no state, so is_maximized and the
  // other state commands answer false.
  return gw ? gdk_window_get_state(gw) : GdkWindowState(0);
}

int scale_of(View& v) { return gtk_widget_get_scale_factor(GTK_WIDGET(v.window)); }

// The window's size and position in device pixels; the inner and outer forms answer the same.
std::string window_size(Shell&, View& v, JSCValue*) {
  // Uses the same scaling as monitor_json: an 800x600 window at scale 2 answers 1600x1200.
  int w = 0, h = 0, s = scale_of(v);
  gtk_window_get_size(v.window, &w, &h);
  return size_json(w * s, h * s);
}
std::string window_position(Shell&, View& v, JSCValue*) {
  int x = 0, y = 0, s = scale_of(v);
  gtk_window_get_position(v.window, &x, &y);
  return pos_json(x * s, y * s);
}

// Window commands: each gets the target window and answers with JSON text (or an error).
using WindowFn = std::function<std::string(Shell&, View&, JSCValue*)>;

const std::map<std::string, WindowFn>& window_commands() {
  // Built once on first use. Each lambda reads only the window it is given, except
  // get_all_windows, which lists the Shell's views.
  static const std::map<std::string, WindowFn> table = {
      {"title",
       [](Shell&, View& v, JSCValue*) {
         const char* t = gtk_window_get_title(v.window);
         return json_quote(t ? t : "");
       }},
      {"is_resizable",
       [](Shell&, View& v, JSCValue*) { return jbool(gtk_window_get_resizable(v.window)); }},
      {"is_decorated",
       [](Shell&, View& v, JSCValue*) { return jbool(gtk_window_get_decorated(v.window)); }},
      {"is_closable",
       [](Shell&, View& v, JSCValue*) { return jbool(gtk_window_get_deletable(v.window)); }},
      {"is_maximizable",
       [](Shell&, View& v, JSCValue*) {
         // The same test as toggle_maximize, so is_maximizable answers true only where maximize
         // would act.
         return jbool(v.config && v.config->maximizable && gtk_window_get_resizable(v.window));
       }},
      {"is_minimizable",
       [](Shell&, View& v, JSCValue*) { return jbool(v.config && v.config->minimizable); }},
      {"is_visible",
       [](Shell&, View& v, JSCValue*) { return jbool(gtk_widget_get_visible(GTK_WIDGET(v.window))); }},
      {"is_enabled",
       [](Shell&, View& v, JSCValue*) {
         return jbool(gtk_widget_get_sensitive(GTK_WIDGET(v.window)));
       }},
      {"is_focused", [](Shell&, View& v, JSCValue*) { return jbool(gtk_window_is_active(v.window)); }},
      {"is_always_on_top",
       [](Shell&, View& v, JSCValue*) { return jbool(v.config && v.config->always_on_top); }},
      {"is_maximized",
       [](Shell&, View& v, JSCValue*) {
         // The state bit converts to a bool, so each answer is true or false.
         return jbool(window_state(v) & GDK_WINDOW_STATE_MAXIMIZED);
       }},
      {"is_minimized",
       [](Shell&, View& v, JSCValue*) {
         return jbool(window_state(v) & GDK_WINDOW_STATE_ICONIFIED);
       }},
      {"is_fullscreen",
       [](Shell&, View& v, JSCValue*) {
         return jbool(window_state(v) & GDK_WINDOW_STATE_FULLSCREEN);
       }},
      {"scale_factor", [](Shell&, View& v, JSCValue*) { return std::to_string(scale_of(v)); }},
      {"inner_size", window_size},
      {"outer_size", window_size},
      {"inner_position", window_position},
      {"outer_position", window_position},
      {"theme",
       [](Shell&, View&, JSCValue*) {
         gboolean dark = FALSE;
         // Only GTK's dark preference is read; any other theme reads as light.
         g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
         return json_quote(dark ? "dark" : "light");
       }},
      {"cursor_position",
       [](Shell&, View& v, JSCValue*) {
         GdkDisplay* d = gtk_widget_get_display(GTK_WIDGET(v.window));
         GdkDevice* p = gdk_seat_get_pointer(gdk_display_get_default_seat(d));
         int x = 0, y = 0, s = scale_of(v);
         // Without a pointer device the answer is 0,0.
         if (p) gdk_device_get_position(p, nullptr, &x, &y);
         return pos_json(x * s, y * s);
       }},
      {"current_monitor",
       [](Shell&, View& v, JSCValue*) {
         GdkDisplay* d = gtk_widget_get_display(GTK_WIDGET(v.window));
         GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(v.window));
         return monitor_json(gw ? gdk_display_get_monitor_at_window(d, gw) : nullptr);
       }},
      {"primary_monitor",
       [](Shell&, View& v, JSCValue*) {
         GdkDisplay* d = gtk_widget_get_display(GTK_WIDGET(v.window));
         GdkMonitor* m = gdk_display_get_primary_monitor(d);
         // Without a primary monitor the first one stands in; with no monitors at all the answer
         // is null.
         if (!m && gdk_display_get_n_monitors(d) > 0) m = gdk_display_get_monitor(d, 0);
         return monitor_json(m);
       }},
      {"available_monitors",
       [](Shell&, View& v, JSCValue*) {
         GdkDisplay* d = gtk_widget_get_display(GTK_WIDGET(v.window));
         std::string out = "[";
         for (int i = 0; i < gdk_display_get_n_monitors(d); ++i) {
           if (i) out += ",";
           out += monitor_json(gdk_display_get_monitor(d, i));
         }
         return out + "]";
       }},
      {"monitor_from_point",
       [](Shell&, View& v, JSCValue* args) {
         GdkDisplay* d = gtk_widget_get_display(GTK_WIDGET(v.window));
         int s = scale_of(v);
         // The point comes in device pixels and GDK wants logical ones, so it is divided by the
         // scale with integer division: x 1921 at scale 2 becomes 960. A missing coordinate counts
         // as 0.
         int x = static_cast<int>(js_number_prop(args, "x").value_or(0)) / s;
         int y = static_cast<int>(js_number_prop(args, "y").value_or(0)) / s;
         return monitor_json(gdk_display_get_monitor_at_point(d, x, y));
       }},
      {"get_all_windows",
       [](Shell& shell, View&, JSCValue*) {
         std::string out = "[";
         // Labels come in the order of shell.views.
         for (size_t i = 0; i < shell.views.size(); ++i) {
           if (i) out += ",";
           out += json_quote(shell.views[i]->window_label);
         }
         return out + "]";
       }},
      {"minimize",
       [](Shell&, View& v, JSCValue*) {
         gtk_window_iconify(v.window);
         return std::string("null");
       }},
      {"start_dragging",
       [](Shell&, View& v, JSCValue*) {
         GdkDisplay* d = gtk_widget_get_display(GTK_WIDGET(v.window));
         GdkDevice* p = gdk_seat_get_pointer(gdk_display_get_default_seat(d));
         int x = 0, y = 0;
         if (p) gdk_device_get_position(p, nullptr, &x, &y);
         // Without a current event the drag starts at GDK_CURRENT_TIME; button 1 is the primary
         // button.
         guint32 time = gtk_get_current_event_time();
         gtk_window_begin_move_drag(v.window, 1, x, y, time ? time : GDK_CURRENT_TIME);
         return std::string("null");
       }},
  };
  return table;
}

// Maximising applies only to a window that may be maximised; "main" may not, so these do nothing.
void toggle_maximize(View& v, bool toggle) {
  // With toggle, a maximised window is unmaximised; otherwise, and always for plain maximize, the
  // window is maximised.
  if (!v.config || !v.config->maximizable || !gtk_window_get_resizable(v.window)) return;
  if (toggle && (window_state(v) & GDK_WINDOW_STATE_MAXIMIZED))
    gtk_window_unmaximize(v.window);
  else
    gtk_window_maximize(v.window);
}

void window_service(Shell& shell, View& caller, const std::string& cmd, JSCValue* args,
                    Resolver& r) {
  View* v = target_window(shell, caller, args);
  if (!v) {
    r.reject(json_quote("window not found"));
    return;
  }
  // close and the maximize commands are handled before the table, which holds only commands that
  // answer from the window at once.
  if (cmd == "close") {
    r.resolve("null");
    // Closed after the answer has gone out; the last window closing ends the process. The window
    // is looked up again then: an earlier close may already have destroyed it.
    shell.queue->push([&shell, label = v->window_label] {
      for (auto& open : shell.views) {
        if (open->window_label == label) {
          gtk_window_close(open->window);
          break;
        }
      }
    });
    return;
  }
  if (cmd == "maximize" || cmd == "toggle_maximize" || cmd == "internal_toggle_maximize") {
    toggle_maximize(*v, cmd != "maximize");
    r.resolve("null");
    return;
  }
  auto it = window_commands().find(cmd);
  if (it == window_commands().end()) {
    // A command found in neither branch nor the table is refused in the same text form as the
    // other services use.
    r.reject(json_quote("Command plugin:window|" + cmd + " is not available in this application"));
    return;
  }
  r.resolve(it->second(shell, *v, args));
}

void app_service(Shell& shell, const std::string& cmd, Resolver& r) {
  const auto& c = shell.ctx.config;
  // resolve returns void, so each branch answers and returns in one statement.
  if (cmd == "version") return r.resolve(json_quote(shell.ctx.package.version.text()));
  if (cmd == "name") return r.resolve(json_quote(shell.ctx.package.name));
  if (cmd == "identifier") return r.resolve(json_quote(c.identifier));
  if (cmd == "shell_version") {
    // Built from WebKit's compile-time version macros as major.minor.micro.
    return r.resolve(json_quote(std::to_string(WEBKIT_MAJOR_VERSION) + "." +
                                std::to_string(WEBKIT_MINOR_VERSION) + "." +
                                std::to_string(WEBKIT_MICRO_VERSION)));
  }
  if (cmd == "bundle_type") return r.resolve("null");
  r.reject(json_quote("Command plugin:app|" + cmd + " is not available in this application"));
}

void event_service(Shell& shell, View& view, const std::string& cmd, JSCValue* args, Resolver& r) {
  auto event = js_string_prop(args, "event");
  // Checked before any branch, so listen, unlisten and every emit need a valid name: "app:ready"
  // passes, while "a b" does not.
  if (!event || !valid_event_name(*event)) {
    r.reject(json_quote(
        "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`."));
    return;
  }
  if (cmd == "listen") {
    auto handler = js_number_prop(args, "handler");
    // A non-finite handler is refused, since its cast to long would be undefined; a fractional
    // handler is truncated.
    if (!handler || !std::isfinite(*handler)) {
      r.reject(json_quote("invalid args `handler` for command `listen`: expected a number"));
      return;
    }
    // Ids come from a counter on the Shell, so each listen gets a new id whatever the view.
    long id = shell.next_event_id++;
    view.listeners.push_back(Listener{*event, id, static_cast<long>(*handler)});
    // The answer is the id, not the handler; unlisten takes it back as eventId.
    r.resolve(std::to_string(id));
    return;
  }
  if (cmd == "unlisten") {
    auto id = js_number_prop(args, "eventId");
    if (id) {
      // Only a listener matching both the id and the event name is removed; a missing or unmatched
      // id still resolves null.
      std::erase_if(view.listeners, [&](const Listener& l) {
        return l.id == static_cast<long>(*id) && l.event == *event;
      });
    }
    r.resolve("null");
    return;
  }
  // Every command other than listen and unlisten emits, and a missing payload is sent as null.
  JSCValue* payload = jsc_value_object_get_property(args, "payload");
  std::string payload_json = js_to_json(payload, "null");
  g_object_unref(payload);
  std::optional<std::string> only;
  if (cmd == "emit_to") {
    // target: {kind: "Any"} reaches everyone; a label string or {kind, label} reaches one.
    if (auto label = js_string_prop(args, "target")) {
      only = *label;
    } else {
      JSCValue* target = jsc_value_object_get_property(args, "target");
      auto kind = js_string_prop(target, "kind");
      if (kind && *kind != "Any") only = js_string_prop(target, "label").value_or("");
      g_object_unref(target);
    }
  }
  // Through the queue, so the page's own events keep their place among pushed ones.
  std::string name = *event;
  // The closure holds its own copies of the name, the payload text and the target.
  shell.queue->push([&shell, name, payload_json, only] {
    deliver_event(shell, name, payload_json, only);
  });
  r.resolve("null");
}

void opener_service(Shell& shell, const std::string& cmd, JSCValue* args, Resolver& r) {
  if (cmd != "open_url") {
    r.reject(json_quote("Command plugin:opener|" + cmd + " is not available in this application"));
    return;
  }
  auto url = js_string_prop(args, "url");
  if (!url) {
    r.reject(json_quote("invalid args `url` for command `open_url`: expected a string"));
    return;
  }
  // A `with` member (other than null) names an application to open the address with.
  std::optional<std::string> with;
  JSCValue* w = jsc_value_object_get_property(args, "with");
  // Any other value is passed on as its JSON text, for check_open_url to judge.
  if (!jsc_value_is_undefined(w) && !jsc_value_is_null(w)) with = js_to_json(w, "");
  g_object_unref(w);
  // check_open_url answers with a refusal text, or with nothing when the address may be opened.
  if (auto refusal = config::check_open_url(shell.ctx.permissions, *url, with)) {
    r.reject(json_quote(*refusal));
    return;
  }
  if (auto err = open_with_system(*url)) {
    r.reject(json_quote("Failed to open url: " + *err));
    return;
  }
  r.resolve("null");
}

// Dialogs answer when the player closes them.
struct DialogCall {
  // A copy of the call's Resolver, kept on the heap until the dialog answers; the response
  // handlers delete it.
  Resolver resolver;
  bool multiple = false;
};

// Any response but accept, including the dialog being dismissed, resolves null. The native dialog
// created in dialog_service is released here, dropping its reference.
void on_file_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* call = static_cast<DialogCall*>(data);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  if (response != GTK_RESPONSE_ACCEPT) {
    call->resolver.resolve("null");
  } else if (call->multiple) {
    GSList* files = gtk_file_chooser_get_filenames(chooser);
    std::string out = "[";
    for (GSList* f = files; f; f = f->next) {
      // out.size() > 1 means an entry already follows the opening bracket.
      if (out.size() > 1) out += ",";
      out += json_quote(static_cast<const char*>(f->data));
    }
    g_slist_free_full(files, g_free);
    call->resolver.resolve(out + "]");
  } else {
    char* name = gtk_file_chooser_get_filename(chooser);
    call->resolver.resolve(name ? json_quote(name) : "null");
    g_free(name);
  }
  delete call;
  g_object_unref(dialog);
}

void on_message_response(GtkDialog* dialog, gint response, gpointer data) {
  auto* call = static_cast<DialogCall*>(data);
  // OK or Yes resolves true; Cancel, No and closing the dialog resolve false.
  bool yes = response == GTK_RESPONSE_OK || response == GTK_RESPONSE_YES;
  call->resolver.resolve(jbool(yes));
  delete call;
  // The message dialog is a widget and is destroyed; the file chooser is a native dialog and is
  // unreffed instead.
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

void dialog_service(Shell&, View& view, const std::string& cmd, JSCValue* args, Resolver& r) {
  if (cmd == "open" || cmd == "save") {
    JSCValue* options = jsc_value_object_get_property(args, "options");
    bool directory = js_bool_prop(options, "directory").value_or(false);
    // Only open can select several files; save always selects one.
    bool multiple = cmd == "open" && js_bool_prop(options, "multiple").value_or(false);
    auto title = js_string_prop(options, "title");
    auto default_path = js_string_prop(options, "defaultPath");
    GtkFileChooserAction action = cmd == "save" ? GTK_FILE_CHOOSER_ACTION_SAVE
                                  : directory   ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                : GTK_FILE_CHOOSER_ACTION_OPEN;
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        title ? title->c_str() : nullptr, view.window, action, nullptr, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_select_multiple(chooser, multiple);
    if (cmd == "save") gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    // A folder path opens the chooser in that folder. For save, any other path gives only its base
    // name: "/tmp/save.json" proposes "save.json". For open, an existing file is preselected and
    // any other path is ignored.
    if (default_path && !default_path->empty()) {
      if (g_file_test(default_path->c_str(), G_FILE_TEST_IS_DIR)) {
        gtk_file_chooser_set_current_folder(chooser, default_path->c_str());
      } else if (cmd == "save") {
        gchar* base = g_path_get_basename(default_path->c_str());
        gtk_file_chooser_set_current_name(chooser, base);
        g_free(base);
      } else if (g_file_test(default_path->c_str(), G_FILE_TEST_EXISTS)) {
        gtk_file_chooser_set_filename(chooser, default_path->c_str());
      }
    }
    // options was a new reference from get_property and is not read after this point.
    g_object_unref(options);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    // The response handler answers later through this copy; the dialog keeps running after this
    // function returns.
    auto* call = new DialogCall{r, multiple};
    g_signal_connect(dialog, "response", G_CALLBACK(on_file_response), call);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
    return;
  }
  if (cmd == "message" || cmd == "confirm" || cmd == "ask") {
    std::string text = js_string_prop(args, "message").value_or("");
    auto title = js_string_prop(args, "title");
    std::string kind = js_string_prop(args, "kind").value_or("info");
    GtkMessageType type = kind == "warning" ? GTK_MESSAGE_WARNING
                          : kind == "error" ? GTK_MESSAGE_ERROR
                                            : GTK_MESSAGE_INFO;
    // Confirm and ask of kind info show the question icon; warning and error keep their own icons.
    if (cmd != "message" && kind == "info") type = GTK_MESSAGE_QUESTION;
    GtkButtonsType buttons = cmd == "message"   ? GTK_BUTTONS_OK
                             : cmd == "confirm" ? GTK_BUTTONS_OK_CANCEL
                                                : GTK_BUTTONS_YES_NO;
    // The text goes in through "%s", so a % in the message is shown as written.
    GtkWidget* dialog = gtk_message_dialog_new(view.window, GTK_DIALOG_MODAL, type, buttons, "%s",
                                               text.c_str());
    if (title) gtk_window_set_title(GTK_WINDOW(dialog), title->c_str());
    auto* call = new DialogCall{r, false};
    g_signal_connect(dialog, "response", G_CALLBACK(on_message_response), call);
    gtk_widget_show(dialog);
    return;
  }
  r.reject(json_quote("Command plugin:dialog|" + cmd + " is not available in this application"));
}

}  // namespace

// Takes the resolver by value and hands a reference on; a dialog copies it so it can answer later.
void run_service(Shell& shell, View& view, const std::string& service, const std::string& command,
                 JSCValue* args, Resolver resolver) {
  if (service == "window") return window_service(shell, view, command, args, resolver);
  if (service == "app") return app_service(shell, command, resolver);
  if (service == "event") return event_service(shell, view, command, args, resolver);
  if (service == "opener") return opener_service(shell, command, args, resolver);
  if (service == "dialog") return dialog_service(shell, view, command, args, resolver);
  // Provided services whose commands this application does not use.
  resolver.reject(json_quote("Command plugin:" + service + "|" + command +
                             " is not available in this application"));
}

}  // namespace ostrel::shell
