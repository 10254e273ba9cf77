/*
 * Answers every app-scheme request of a web context from the application's embedded assets. The
 * request's address is turned into an asset path, and the Shell's AppContext serves it. The body
 * becomes a 200 response with its content type, or a plain-text 404 when either step finds
 * nothing.
 */
#include "shell/scheme.h"

#include <libsoup/soup.h>

#include <optional>
#include <string>

#include "shell/gobject_ptr.h"
#include "shell/uri_checks.h"

namespace ostrel::shell {

namespace {

// Finishes `request` with `status` and `body` of type `content_type`. The type is given as a
// header as well: fetch() only sees headers given that way. No content security policy is sent.
void finish(WebKitURISchemeRequest* request, int status, const char* reason, std::string body,
            const std::string& content_type) {
  // The body moves to the heap and the GBytes owns it: the free function deletes it when the last
  // reference to the bytes is dropped, so it stays alive while the stream still reads it.
  auto* owned = new std::string(std::move(body));
  GBytesPtr bytes(g_bytes_new_with_free_func(owned->data(), owned->size(),
                                             [](gpointer p) { delete static_cast<std::string*>(p); }, owned));
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
  GObjectPtr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(bytes.get()))));
  webkit_uri_scheme_response_set_status(response.get(), status, reason);
  webkit_uri_scheme_response_set_content_type(response.get(), content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", content_type.c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers over
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void on_app_request(WebKitURISchemeRequest* request, gpointer data) {
  // data is the Shell given at registration, which passed no destroy function, so the Shell must
  // outlive the context.
  const Shell& shell = *static_cast<const Shell*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  std::optional<config::ServedFile> served;
  // A null address is checked as empty text.
  if (auto path = app_request_path(uri ? uri : "")) served = shell.ctx.serve_asset(*path);
  if (!served) {
    finish(request, 404, "Not Found", "Not found", "text/plain");
    return;
  }
  finish(request, 200, "OK", std::move(served->bytes), served->content_type);
}

}  // namespace

void register_app_scheme(WebKitWebContext* context, Shell& shell) {
  const std::string scheme(kAppScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_app_request, &shell, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace ostrel::shell
