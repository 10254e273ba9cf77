// The application's windows: each a GTK window with one web view on the application's pages,
// made from its WindowConfig (size, decorations, transparency), with the bridge in the window
// "main" only, and navigation kept to the application's own pages.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "config/app_config.h"
#include "shell/gobject_ptr.h"
#include "shell/state.h"

namespace ostrel::shell {

// Opens the window `w` and loads its page; the window closing removes its View from the shell.
void open_window(Shell& shell, const config::WindowConfig& w);

// A new, empty window of the application made from `w` (title, size, frame switches, icon), with
// the next window id, in the shell's views until it is destroyed; not yet shown. `w` must outlive
// the window.
View& new_window(Shell& shell, const config::WindowConfig& w);

// The icon as a pixbuf that borrows its pixels (constants of the program); null without pixels.
GObjectPtr<GdkPixbuf> make_icon_pixbuf(const config::Icon& icon);

}  // namespace ostrel::shell
