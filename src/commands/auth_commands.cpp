// The seven Microsoft sign-in commands: the sign-in window and its redirect capture, the
// authorization link, the code and refresh-token sign-ins, and the expiry check. The chain itself
// lives in mirvane/auth; these bodies read the arguments, hand over the endpoints and the window,
// and add each command's prefix to the error's display text. Codes, tokens and the sign-in link
// travel as Secrets and reach only the call's answer.
#include <memory>

#include "mirvane/auth/auth_link.h"
#include "mirvane/auth/expiry.h"
#include "mirvane/auth/redirect.h"
#include "mirvane/auth/sign_in.h"
#include "mirvane/auth/url_reader.h"
#include "mirvane/auth/window_watch.h"
#include "mirvane/net/http.h"
#include "src/bridge/arguments.h"
#include "src/bridge/runtime.h"
#include "src/commands/commands.h"
#include "src/bridge/front_end_records.h"

namespace ostrel::commands {

namespace auth = mirvane::auth;
using bridge::json_string;
using bridge::read_arg;
using bridge::reject_text;

namespace {

// Built anew on each call from the call's context endpoints; nothing is kept between calls.
auth::SignInUrls sign_in_urls(const CommandCall& call) { return auth::SignInUrls::from(call.context->endpoints); }

// reveal() unwraps the tokens here because the front end's record carries them as plain text in
// the answer.
bridge::MicrosoftAccount front_end_account(auth::SignedInAccount a) {
  bridge::MicrosoftAccount out;
  out.xuid = std::move(a.xuid);
  out.exp = a.exp;
  out.uuid = std::move(a.uuid);
  out.username = std::move(a.username);
  out.access_token = std::move(a.access_token).reveal();
  out.refresh_token = std::move(a.refresh_token).reveal();
  out.client_id = std::move(a.client_id);
  return out;
}

// The code or refresh-token sign-in: one HTTP client for the call, released with it.
CommandAnswer sign_in(const CommandCall& call, std::string_view key, std::string_view prefix,
                      ostrel::Result<auth::SignedInAccount, mirvane::MirvaneError> (*run)(
                          const auth::Secret&, mirvane::net::Client&, const auth::SignInUrls&)) {
  // key is "code" or "refreshToken". An unreadable argument rejects with read_arg's text alone,
  // without the command prefix.
  auto grant = read_arg<std::string>(call, key);
  if (!grant) return reject_text(grant.error());
  auto client = mirvane::net::Client::create();
  auto account = run(auth::Secret(std::move(*grant)), *client, sign_in_urls(call));
  // Only the chain's failures get the prefix, e.g. "Failed to refresh Microsoft token: " followed
  // by the error's display text.
  if (!account) return reject_text(std::string(prefix) + account.error().display());
  return bridge::serialize_microsoft_account(front_end_account(std::move(*account)));
}

CommandAnswer auth_link(const CommandCall& call, std::string_view prefix) {
  auto link = auth::build_microsoft_auth_link(sign_in_urls(call));
  if (!link) return reject_text(std::string(prefix) + link.error().display());
  // The answer is the link's address as a JSON string.
  return json_string(link->url.reveal());
}

// The sign-in window as the watcher and the waiting command see it, through the shell.
class ShellSignInWindow : public auth::SignInWindow {
 public:
  // Holding the app by shared_ptr lets this window, and with it the spawned watcher that shares
  // it, keep the shell handle alive.
  ShellSignInWindow(std::shared_ptr<bridge::AppHandle> app, bridge::WindowId id) : app_(std::move(app)), id_(id) {}
  // The address comes back wrapped as a Secret, so it stays wrapped when read from the window.
  std::optional<auth::Secret> address() override { return app_->window_address(id_); }
  bool visible() override { return app_->window_state(id_) == bridge::WindowState::Visible; }
  void close() override { app_->close_window(id_); }

 private:
  std::shared_ptr<bridge::AppHandle> app_;
  bridge::WindowId id_;
};

}  // namespace

CommandAnswer authenticate_microsoft(const CommandCall& call) {
  return sign_in(call, "code", "Failed to authenticate with Microsoft: ", &auth::sign_in_with_code);
}

CommandAnswer refresh_microsoft_token(const CommandCall& call) {
  return sign_in(call, "refreshToken", "Failed to refresh Microsoft token: ", &auth::sign_in_with_refresh_token);
}

CommandAnswer validate_microsoft_token(const CommandCall& call) {
  // exp is read as an unsigned 64-bit number. Once it is read, the answer is the bare literal true
  // or false and never a rejection.
  auto exp = read_arg<std::uint64_t>(call, "exp");
  if (!exp) return reject_text(exp.error());
  return std::string(auth::token_still_valid(*exp) ? "true" : "false");
}

CommandAnswer create_microsoft_auth_link(const CommandCall& call) {
  return auth_link(call, "Failed to create Microsoft auth link: ");
}

CommandAnswer open_microsoft_auth_and_get_url(const CommandCall& call) { return auth_link(call, "Failed to create auth URL: "); }

CommandAnswer extract_code_from_redirect_url(const CommandCall& call) {
  auto url = read_arg<std::string>(call, "url");
  if (!url) return reject_text(url.error());
  auto code = auth::extract_code_from_redirect_url(*url);
  // Rejects with the extractor's display text alone, with no command prefix.
  if (!code) return reject_text(code.error().display());
  return json_string(code->reveal());
}

CommandAnswer open_microsoft_auth_modal(const CommandCall& call) {
  // The same urls give both the link and the redirect marker the watcher looks for.
  const auth::SignInUrls urls = sign_in_urls(call);
  auto link = auth::build_microsoft_auth_link(urls);
  if (!link) return reject_text("Failed to create auth URL: " + link.error().display());
  auto parsed = auth::parse_url(link->url.reveal());
  if (!parsed) return reject_text("Invalid URL: " + parsed.error().display());
  // The state value is taken from the built link's own query so the watcher can compare it with
  // the one the redirect brings back.
  auth::Secret expected_state(auth::query_value(parsed->query.value_or(""), "state").value_or(""));

  bridge::ExternalWindow request;
  request.label = "microsoft-auth";
  request.address = link->url;
  request.title = "Microsoft Authentication";
  auto opened = call.app->open_window(request);
  // On success, opened holds the new window's id; on failure, its text is appended to the prefix.
  if (!opened) return reject_text("Failed to create auth window: " + opened.error());

  auto window = std::make_shared<ShellSignInWindow>(call.app, *opened);
  auto slot = std::make_shared<auth::AuthResultSlot>();
  const auth::WatchTiming& timing = call.context->sign_in_window;
  // The watcher runs on the runtime while this body blocks below, and the two share the slot. The
  // lambda copies the state, marker and timing, so the background task uses nothing from this
  // stack frame.
  bridge::spawn([window, slot, expected_state, marker = urls.redirect_marker, timing] {
    auth::watch_sign_in_window(*window, *slot, expected_state, marker, timing);
  });
  // Blocks this command's worker until a code or an error comes back; an error's display text is
  // the rejection, with no prefix.
  auto code = auth::await_sign_in_result(*window, *slot, timing);
  if (!code) return reject_text(code.error().display());
  return json_string(code->reveal());
}

}  // namespace ostrel::commands
