/*
 * Linear searches over the installed services and the open views. Each returns the first match, so
 * when labels are duplicated the view earliest in `views` wins.
 */
#include "shell/state.h"

namespace ostrel::shell {

bool Shell::has_service(std::string_view name) const {
  for (const auto& s : services) {
    if (s == name) return true;
  }
  return false;
}

View* Shell::find_view(std::string_view window_label) const {
  for (const auto& v : views) {
    if (v->window_label == window_label) return v.get();
  }
  return nullptr;
}

View* Shell::find_view(bridge::WindowId id) const {
  for (const auto& v : views) {
    if (v->id == id) return v.get();
  }
  return nullptr;
}

}  // namespace ostrel::shell
