/*
 * Gives worker threads their view of the shell by posting every request onto the shell's main
 * queue. Emitting events and closing windows are fire-and-forget. Opening a window and reading a
 * window's address or state go through on_main, which blocks the caller until the main loop has
 * run the request and handed back its value. Every queued lambda holds the Shell by reference, so
 * the Shell must outlive every item still waiting in the queue.
 */
#include "shell/shell_handle.h"

#include <future>
#include <memory>
#include <utility>

#include "shell/external_window.h"
#include "shell/services/services.h"

namespace ostrel::shell {

namespace {

using bridge::WindowId;
using bridge::WindowState;

class ShellHandle final : public bridge::AppHandle {
 public:
  explicit ShellHandle(Shell& shell) : shell_(shell) {}

  void emit(std::string_view event, std::string payload_json) override {
    // The event name is copied into a std::string because the string_view need not outlive this
    // call. The nullopt label delivers the event to every view.
    shell_.queue->push_event([&shell = shell_, name = std::string(event), payload = std::move(payload_json)] {
      services::deliver_event(shell, name, payload, std::nullopt);
    });
  }

  Result<WindowId, std::string> open_window(const bridge::ExternalWindow& window) override {
    // Capturing by reference is sound only because on_main waits for the queued copy to finish
    // before this frame returns.
    return on_main([&]() -> Result<WindowId, std::string> {
      auto opened = open_external_window(shell_, window);
      if (!opened) return fail(std::move(opened.error()));
      return (*opened)->id;
    });
  }

  std::optional<mirvane::auth::Secret> window_address(WindowId id) override {
    return on_main([&]() -> std::optional<mirvane::auth::Secret> {
      View* v = shell_.find_view(id);
      // A window that is gone, has no web view, or has no address yet answers nothing.
      const char* uri = v && v->web ? webkit_web_view_get_uri(v->web) : nullptr;
      if (!uri) return std::nullopt;
      return mirvane::auth::Secret(uri);
    });
  }

  WindowState window_state(WindowId id) override {
    return on_main([&] {
      View* v = shell_.find_view(id);
      // Window ids are never reused, so once a window answers Gone it stays Gone.
      if (!v) return WindowState::Gone;
      return gtk_widget_get_visible(GTK_WIDGET(v->window)) ? WindowState::Visible : WindowState::Hidden;
    });
  }

  void close_window(WindowId id) override {
    shell_.queue->push([&shell = shell_, id] {
      if (View* v = shell.find_view(id)) gtk_window_close(v->window);
    });
  }

 private:
  // Runs `f` on the main loop and waits for its answer; on the main loop itself, at once. The
  // promise is shared with the queued item, so it outlives the item's set_value.
  template <class F>
  auto on_main(F f) -> decltype(f()) {
    // On the main loop itself, queuing and then waiting would deadlock, because the loop cannot
    // run the item while it is blocked here.
    if (g_main_context_is_owner(g_main_context_default())) return f();
    auto answer = std::make_shared<std::promise<decltype(f())>>();
    auto future = answer->get_future();
    shell_.queue->push([f, answer] { answer->set_value(f()); });
    return future.get();
  }

  Shell& shell_;
};

}  // namespace

std::shared_ptr<bridge::AppHandle> make_app_handle(Shell& shell) { return std::make_shared<ShellHandle>(shell); }

}  // namespace ostrel::shell
