// Stand-in for the embedded front end in the probe program (ostrel-launcher-probe): one small page
// with a rounded translucent panel, served for every path except those under "/missing", which
// find nothing (the scheme answers them with 404).
#include "config/app_config.h"

namespace ostrel::config {

std::optional<ServedFile> serve_embedded_asset(std::string_view url_path) {
  if (url_path.substr(0, 8) == "/missing") return std::nullopt;
  static const char* kPage = R"(<!doctype html>
<html lang="en"><head><meta charset="UTF-8"><title>stand-in</title>
<style>
html,body{margin:0;height:100%;background:transparent;overflow:hidden}
.panel{position:absolute;inset:12px;border-radius:28px;background:rgba(20,22,30,.82);
 color:#fff;font:600 28px sans-serif;display:flex;align-items:center;justify-content:center}
.bar{position:absolute;left:0;top:0;right:30px;height:24px}
</style></head>
<body><div class="panel"><span id="v">Ostrel stand-in page</span></div><div class="bar"></div></body></html>
)";
  return ServedFile{kPage, "text/html"};
}

}  // namespace ostrel::config
