#include "shell/app_shell.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/console.h"
#include "platform/own_environment.h"
#include "shell/shell_handle.h"
#include "shell/gobject_ptr.h"
#include "shell/scheme.h"
#include "shell/state.h"
#include "shell/windows.h"

namespace ostrel::shell {

Plugin dialog_plugin() { return Plugin{"dialog"}; }
Plugin opener_plugin() { return Plugin{"opener"}; }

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
  handler_ = [](bridge::Invoke) { return false; };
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

gboolean drain_queue(gpointer queue) {
  static_cast<MainQueue*>(queue)->drain();
  return G_SOURCE_REMOVE;
}

gboolean drain_queue_background(gpointer queue) {
  static_cast<MainQueue*>(queue)->drain_background();
  return G_SOURCE_REMOVE;
}

WebKitWebContext* make_web_context(Shell& shell) {
  // Website data (local storage, caches) lives in folders named after the identifier.
  const std::string& id = shell.ctx.config.identifier;
  GCharPtr data_dir(g_build_filename(g_get_user_data_dir(), id.c_str(), nullptr));
  GCharPtr cache_dir(g_build_filename(g_get_user_cache_dir(), id.c_str(), nullptr));
  GObjectPtr<WebKitWebsiteDataManager> data(webkit_website_data_manager_new(
      "base-data-directory", data_dir.get(), "base-cache-directory", cache_dir.get(), nullptr));
  WebKitWebContext* ctx = webkit_web_context_new_with_website_data_manager(data.get());
  // The pages come from the program itself, and every page change is a full page load that never
  // goes back: no memory cache of earlier pages' resources and no back-forward cache of whole
  // earlier pages, which the web process would otherwise keep growing over page loads.
  webkit_web_context_set_cache_model(ctx, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  register_app_scheme(ctx, shell);
  return ctx;
}

// The environment WebKit reads when it starts, in this process and in the WebKit processes, which
// inherit it. A value set from outside stays. These are the program's own settings: the programs it
// starts for the player (the game, the installer's processors, the browser) do not get them, unless
// the player set them.
// - The pages' scripts run in the script engine's interpreter, without its JIT compilers. The
//   front end is small and mostly waits: compiled code and the profiles kept to compile it cost the
//   web process 10-14 MB from the first screen on, and more after a burst of game lines, for no
//   speed a player would notice (100,000 game lines reach the page in about 2 s either way). And
//   no memory of the page's process is writable and executable at once.
// - No DMA-BUF renderer: only composited layers use it, and the main window draws without them
//   (windows.cpp). Left on, it costs this process about 3 MB; the sign-in window, the only other
//   view, draws without layers too.
void set_web_engine_environment() {
  set_own_environment("JSC_useJIT", "false");
  set_own_environment("WEBKIT_DISABLE_DMABUF_RENDERER", "1");
}

void on_startup(GApplication*, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  shell->web_context = make_web_context(*shell);
}

void on_activate(GtkApplication*, gpointer data) {
  Shell& shell = *static_cast<Shell*>(data);
  if (!shell.views.empty()) return;
  for (const auto& w : shell.ctx.config.windows) {
    if (w.create) open_window(shell, w);
  }
}

[[noreturn]] void fail_to_start(const char* line) {
  print_error_line(line);
  std::fflush(nullptr);
  _exit(101);
}

}  // namespace

void Builder::run(config::AppContext context) {
  set_web_engine_environment();  // before any other thread may read the environment
  auto* shell = new Shell();  // lives until the process ends
  shell->ctx = std::move(context);
  for (std::string_view s : config::kCoreServices) shell->services.emplace_back(s);
  shell->services.emplace_back("secrets");  // the shell's own protected storage
  for (const auto& p : plugins_) shell->services.push_back(p);
  shell->handler = handler_;
  // The background drains yield to WebKit's own messages and to drawing.
  shell->queue = std::make_unique<MainQueue>(
      [shell] { g_idle_add_full(G_PRIORITY_DEFAULT, drain_queue, shell->queue.get(), nullptr); },
      [shell] { g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, drain_queue_background, shell->queue.get(), nullptr); });
  shell->handle = make_app_handle(*shell);

  g_set_prgname(shell->ctx.config.identifier.c_str());
  g_set_application_name(shell->ctx.config.product_name.c_str());
  if (!gtk_init_check(nullptr, nullptr)) fail_to_start("error while running the application: cannot open display");
  if (auto icon = make_icon_pixbuf(shell->ctx.icon)) gtk_window_set_default_icon(icon.get());
  shell->app = gtk_application_new(shell->ctx.config.identifier.c_str(), G_APPLICATION_NON_UNIQUE);
  if (!shell->app) fail_to_start("error while running the application: the application could not be built");
  g_signal_connect(shell->app, "activate", G_CALLBACK(on_activate), shell);
  g_signal_connect(shell->app, "startup", G_CALLBACK(on_startup), shell);
  int status = g_application_run(G_APPLICATION(shell->app), 0, nullptr);
  // The loop ended because the last window closed: the process ends here, without clean-up,
  // leaving tasks in flight where they stand.
  std::fflush(nullptr);
  _exit(status);
}

}  // namespace ostrel::shell
