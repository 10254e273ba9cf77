// Owning pointers for the GLib, GTK and WebKit objects the shell holds: each releases its object
// (unref, free) when it goes out of scope, so no path through the shell forgets a release or
// releases twice. Adopting a pointer takes over a reference the caller already owns ("transfer
// full"); ref_object takes a new one.
#pragma once

#include <glib-object.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>

namespace ostrel::shell {

template <auto Release>
struct ReleaseWith {
  template <class T>
  void operator()(T* p) const {
    Release(p);
  }
};

// A GObject (a JSCValue, a WebKitSettings, a GInputStream, ...), released with g_object_unref.
template <class T>
using GObjectPtr = std::unique_ptr<T, ReleaseWith<g_object_unref>>;

// Takes a new reference to `object` (which may be null).
template <class T>
GObjectPtr<T> ref_object(T* object) {
  return GObjectPtr<T>(object ? static_cast<T*>(g_object_ref(object)) : nullptr);
}

using GBytesPtr = std::unique_ptr<GBytes, ReleaseWith<g_bytes_unref>>;
using GErrorPtr = std::unique_ptr<GError, ReleaseWith<g_error_free>>;
using GCharPtr = std::unique_ptr<gchar, ReleaseWith<g_free>>;
using GVariantPtr = std::unique_ptr<GVariant, ReleaseWith<g_variant_unref>>;
using ScriptReplyPtr = std::unique_ptr<WebKitScriptMessageReply, ReleaseWith<webkit_script_message_reply_unref>>;
using UserScriptPtr = std::unique_ptr<WebKitUserScript, ReleaseWith<webkit_user_script_unref>>;

// `data`, handed to a signal handler and deleted (as T) when the handler is disconnected or its
// object finalised; for user data that lives as long as the connection and no longer.
template <class T>
gulong connect_owning(gpointer instance, const char* signal, GCallback handler, T* data) {
  return g_signal_connect_data(instance, signal, handler, data,
                               [](gpointer p, GClosure*) { delete static_cast<T*>(p); }, GConnectFlags(0));
}

}  // namespace ostrel::shell
