// The shell's checks of addresses and names: the application's own pages and files, the schemes
// the opener admits, and event names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ostrel::shell {

// Whether `name` is a valid event name: letters, digits, '-', '/', ':' and '_', not empty.
bool valid_event_name(std::string_view name);

// Whether `uri` is one of the application's own pages: scheme "app", host "localhost", no user
// info, no port.
bool is_app_page_uri(std::string_view uri);

// The path part (still percent-encoded; "/" when empty) of a request for one of the application's
// own pages or files; nothing for any other address, so the scheme serves only its own origin.
std::optional<std::string_view> app_request_path(std::string_view uri);

// Whether the opener may be asked to open `uri` for a link the page navigates to: http, https,
// mailto or tel.
bool is_external_link_scheme(std::string_view uri);

inline constexpr std::string_view kAppScheme = "app";
inline constexpr std::string_view kAppOrigin = "app://localhost";

}  // namespace ostrel::shell
