// The sign-in service's pages on loopback, for the sign-in window tests:
//   sign_in_fake <mode> <report file>
// Prints "export OSTREL_MICROSOFT_LOGIN_URL=http://127.0.0.1:PORT" and a blank line when ready.
//   GET /oauth20_authorize.srf   mode "code":  302 to /oauth20_desktop.srf?code=M.window-test-code
//                                              &state=<the link's state>
//                                mode "error": 302 to /oauth20_desktop.srf?error=access_denied
//                                              &error_description=The+user+said+no
//                                mode "stay":  a page that stays, and probes what it can reach
//   GET /oauth20_desktop.srf     the desktop redirect page (empty)
//   GET /report?...              the probe's findings, one line each in the report file
// Every request's path (without its query) is added to the report file too, as "GET <path>".
#include <httplib.h>

#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>

namespace {

// What the sign-in page can reach: the command bridge's channel, the shell's relay, the
// application's pages, and whether anything of an earlier run is remembered (an ephemeral store
// forgets the cookie and the local storage entry it sets).
const char* kProbePage = R"(<!DOCTYPE html><html><head><title>Sign in</title></head><body>
<p>Fake sign-in page</p>
<script>
(async function () {
  const report = (name, value) => fetch("/report?" + name + "=" + encodeURIComponent(JSON.stringify(value)));
  await report("channel", !!(window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.ostrel));
  const ev = new CustomEvent("ostrel:call", { detail: { id: 1, message: '{"cmd":"plugin:app|version"}' }, cancelable: true });
  await report("relay", !window.dispatchEvent(ev));
  await report("test_hook", typeof window.__windowTestStarted !== "undefined");
  let app;
  try { await fetch("app://localhost/"); app = "loaded"; } catch (_) { app = "refused"; }
  await report("app_fetch", app);
  await report("remembered", [document.cookie.includes("signin-marker-51c2"), localStorage.getItem("signin-marker") !== null]);
  document.cookie = "seen=signin-marker-51c2; max-age=86400";
  localStorage.setItem("signin-marker", "signin-marker-51c2");
  await report("probed", true);
})();
</script></body></html>)";

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: sign_in_fake code|error|stay REPORT\n");
    return 2;
  }
  const std::string mode = argv[1];
  std::ofstream report(argv[2], std::ios::app);
  std::mutex mu;
  auto note = [&](const std::string& line) {
    std::lock_guard lock(mu);
    report << line << '\n';
    report.flush();
  };

  httplib::Server server;
  server.Get("/oauth20_authorize.srf", [&](const httplib::Request& req, httplib::Response& res) {
    note("GET /oauth20_authorize.srf");
    if (mode == "code") {
      res.set_redirect("/oauth20_desktop.srf?code=M.window-test-code&state=" +
                       httplib::detail::encode_query_param(req.get_param_value("state")));
    } else if (mode == "error") {
      res.set_redirect("/oauth20_desktop.srf?error=access_denied&error_description=The+user+said+no");
    } else {
      res.set_content(kProbePage, "text/html; charset=utf-8");
    }
  });
  server.Get("/oauth20_desktop.srf", [&](const httplib::Request&, httplib::Response& res) {
    note("GET /oauth20_desktop.srf");
    res.set_content("<!DOCTYPE html><html><head><title>Signed in</title></head><body></body></html>",
                    "text/html; charset=utf-8");
  });
  server.Get("/report", [&](const httplib::Request& req, httplib::Response& res) {
    for (const auto& [name, value] : req.params) note(name + "=" + value);
    res.set_content("", "text/plain");
  });

  int port = server.bind_to_any_port("127.0.0.1");
  if (port <= 0) return 1;
  std::printf("export OSTREL_MICROSOFT_LOGIN_URL=http://127.0.0.1:%d\n\n", port);
  std::fflush(stdout);
  server.listen_after_bind();
  return 0;
}
