// The "app" scheme: serves the embedded front end to the web views at app://localhost, and only
// there. A request that finds nothing is answered with the HTTP status 404.
#pragma once

#include <webkit2/webkit2.h>

#include "shell/state.h"

namespace ostrel::shell {

// Registers the scheme on `context`, secure and CORS-enabled; requests are answered from
// `shell`'s AppContext::serve_asset.
void register_app_scheme(WebKitWebContext* context, Shell& shell);

}  // namespace ostrel::shell
