// plugin:dialog: the folder and file pickers (open, save) and the message dialogs (message,
// confirm, ask). Each answers when the player closes its dialog.
#include "shell/gobject_ptr.h"
#include "shell/uri_checks.h"
#include "mirvane/json/writer.h"
#include "shell/services/services.h"

namespace ostrel::shell::services {

namespace {

// A dialog's call. It belongs to the dialog's "response" handler and is deleted with it.
struct DialogCall {
  // The page's pending answer, resolved once from the dialog's response handler.
  Resolver resolver;
  // Only an open call can set this; save and message dialogs pass false.
  bool multiple = false;
};

// Frees each path string first and then the list nodes, because the chooser's filename list hands
// over both.
void free_file_list(GSList* files) { g_slist_free_full(files, g_free); }
using FileList = std::unique_ptr<GSList, ReleaseWith<free_file_list>>;

// The chosen file, or with `multiple` the list of chosen files, as JSON.
std::string chosen_files(GtkFileChooser* chooser, bool multiple) {
  // For a single choice, the result is the path as a JSON string, or null when the chooser reports
  // no filename.
  if (!multiple) {
    GCharPtr name(gtk_file_chooser_get_filename(chooser));
    return name ? mirvane::json::json_string(name.get()) : "null";
  }
  FileList files(gtk_file_chooser_get_filenames(chooser));
  std::string out = "[";
  for (GSList* f = files.get(); f; f = f->next) {
    // A size above 1 means an item already follows the "[", so commas go only between items: files
    // a and b give ["a","b"], and no files give [].
    if (out.size() > 1) out += ",";
    out += mirvane::json::json_string(static_cast<const char*>(f->data));
  }
  return out + "]";
}

void on_file_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  // The reference the picker was made with ends with its answer; its handler and call go with it.
  GObjectPtr<GtkNativeDialog> done(dialog);
  auto* call = static_cast<DialogCall*>(data);
  // Any other response, such as cancelling or closing the picker, answers null, just like an empty
  // single choice.
  call->resolver.resolve(response == GTK_RESPONSE_ACCEPT ? chosen_files(GTK_FILE_CHOOSER(dialog), call->multiple)
                                                         : "null");
}

void on_message_response(GtkDialog* dialog, gint response, gpointer data) {
  auto* call = static_cast<DialogCall*>(data);
  // OK (message, confirm) and Yes (ask) count as true. Cancel, No or closing the window give
  // false.
  call->resolver.resolve(json_bool(response == GTK_RESPONSE_OK || response == GTK_RESPONSE_YES));
  gtk_widget_destroy(GTK_WIDGET(dialog));  // deletes the call with the handler
}

void file_dialog(View& view, const std::string& cmd, const Args& args, Resolver& r) {
  static const Args kNone;
  // A missing "options" falls back to an empty set, so every lookup below finds nothing and its
  // default applies.
  const Args* found = args.find("options");
  const Args& options = found ? *found : kNone;
  bool directory = arg_bool(options, "directory").value_or(false);
  bool multiple = cmd == "open" && arg_bool(options, "multiple").value_or(false);
  auto title = arg_string(options, "title");
  auto default_path = arg_string(options, "defaultPath");
  // Save takes precedence over the directory option: a save call with directory true still opens a
  // save dialog.
  GtkFileChooserAction action = cmd == "save" ? GTK_FILE_CHOOSER_ACTION_SAVE
                                : directory   ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                              : GTK_FILE_CHOOSER_ACTION_OPEN;
  // Released by on_file_response.
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(title ? title->c_str() : nullptr, view.window, action, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_select_multiple(chooser, multiple);
  if (cmd == "save") gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  // For example, an existing folder "/tmp" opens the picker there. For save, "/tmp/a.txt" only
  // prefills the name a.txt. For open, the file is preselected only if it exists. Otherwise the
  // path is ignored.
  if (default_path && !default_path->empty()) {
    if (g_file_test(default_path->c_str(), G_FILE_TEST_IS_DIR)) {
      gtk_file_chooser_set_current_folder(chooser, default_path->c_str());
    } else if (cmd == "save") {
      GCharPtr base(g_path_get_basename(default_path->c_str()));
      gtk_file_chooser_set_current_name(chooser, base.get());
    } else if (g_file_test(default_path->c_str(), G_FILE_TEST_EXISTS)) {
      gtk_file_chooser_set_filename(chooser, default_path->c_str());
    }
  }
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  // The call is owned by the signal connection and freed with it. Copying r keeps the page's
  // answer pending until a response arrives.
  connect_owning(dialog, "response", G_CALLBACK(on_file_response), new DialogCall{r, multiple});
  // Returns at once; the answer comes later through on_file_response.
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

void message_dialog(View& view, const std::string& cmd, const Args& args, Resolver& r) {
  // With no message the body is empty. Passing the text through "%s" keeps any % in it literal.
  std::string text = arg_string(args, "message").value_or("");
  auto title = arg_string(args, "title");
  std::string kind = arg_string(args, "kind").value_or("info");
  GtkMessageType type = kind == "warning" ? GTK_MESSAGE_WARNING
                        : kind == "error" ? GTK_MESSAGE_ERROR
                                          : GTK_MESSAGE_INFO;
  // For confirm and ask, the default info kind becomes a question icon, while warning and error
  // keep their own icons.
  if (cmd != "message" && kind == "info") type = GTK_MESSAGE_QUESTION;
  GtkButtonsType buttons = cmd == "message"   ? GTK_BUTTONS_OK
                           : cmd == "confirm" ? GTK_BUTTONS_OK_CANCEL
                                              : GTK_BUTTONS_YES_NO;
  GtkWidget* dialog =
      gtk_message_dialog_new(view.window, GTK_DIALOG_MODAL, type, buttons, "%s", text.c_str());
  if (title) gtk_window_set_title(GTK_WINDOW(dialog), title->c_str());
  connect_owning(dialog, "response", G_CALLBACK(on_message_response), new DialogCall{r, false});
  gtk_widget_show(dialog);
}

}  // namespace

// Routes by command name. Anything other than the five dialog commands is rejected as unavailable.
void dialog_service(Shell&, View& view, const std::string& cmd, const Args& args, Resolver& r) {
  if (cmd == "open" || cmd == "save") return file_dialog(view, cmd, args, r);
  if (cmd == "message" || cmd == "confirm" || cmd == "ask") return message_dialog(view, cmd, args, r);
  reject_unavailable(r, "dialog", cmd);
}

}  // namespace ostrel::shell::services
