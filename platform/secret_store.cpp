/*
 * Keeps one application's secrets in the desktop secret service through libsecret, with each call
 * asynchronous and bounded by a time limit. lookup, store and remove reject text containing NUL at
 * once. Otherwise they create a heap Call that arms a GLib timer and pass it to libsecret. The
 * matching on_ callback takes ownership and deletes the Call. Whichever comes first, the callback
 * or the timer, answers the caller's done exactly once. Both the timer and the callbacks need a
 * running GLib main loop.
 */
#include "platform/secret_store.h"

#include <libsecret/secret.h>

#include <memory>
#include <utility>

namespace ostrel {

namespace {

// Items of this program: a generic secret told apart by the application and the key.
const SecretSchema* schema() {
  // Items are matched on both attributes, so different applications can use the same key without
  // clashing. The nullptr entry ends the attribute list.
  static const SecretSchema kSchema = {
      "org.ostrel.ProtectedStorage",
      SECRET_SCHEMA_NONE,
      {{"application", SECRET_SCHEMA_ATTRIBUTE_STRING},
       {"key", SECRET_SCHEMA_ATTRIBUTE_STRING},
       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &kSchema;
}

// One call in flight. It answers once: with the service's result, or with the time-out when the
// timer fires first (the call is then cancelled). It is deleted by libsecret's callback, which
// GIO runs once for every started call, cancelled or not.
template <class R>
struct Call {
  std::function<void(R)> done;
  GCancellable* cancellable = g_cancellable_new();
  guint timer = 0;
  bool answered = false;

  ~Call() { g_object_unref(cancellable); }

  void answer(R result) {
    // This guard drops a service reply that arrives after the time-out has already answered.
    if (answered) return;
    answered = true;
    // Removing the timer keeps on_time_out from running on a Call that the libsecret callback is
    // about to delete.
    if (timer) g_source_remove(timer);
    timer = 0;
    done(std::move(result));
  }

  static gboolean on_time_out(gpointer data) {
    auto* call = static_cast<Call*>(data);
    // timer is cleared because returning G_SOURCE_REMOVE already removes this source, so answer
    // must not remove it again.
    call->timer = 0;
    // The caller hears the time-out first. Cancelling then makes libsecret's callback run, and
    // that callback finds answered set and only deletes the Call.
    call->answer(fail(std::string(call->time_out_text)));
    g_cancellable_cancel(call->cancellable);
    return G_SOURCE_REMOVE;
  }

  std::string time_out_text;
};

template <class R>
Call<R>* start(std::function<void(R)> done, std::chrono::milliseconds limit) {
  auto* call = new Call<R>();
  call->done = std::move(done);
  call->time_out_text = "Protected storage did not answer within " + std::to_string(limit.count()) + " ms";
  // The limit in milliseconds is the timer interval on the default main context. For example, 5000
  // ms fires once after five seconds.
  call->timer = g_timeout_add(static_cast<guint>(limit.count()), &Call<R>::on_time_out, call);
  return call;
}

std::string unavailable(GError* error) {
  std::string text = "Protected storage is not available: ";
  // unavailable takes ownership of error and frees it, so no caller may touch the error
  // afterwards.
  text += error && error->message ? error->message : "unknown error";
  if (error) g_error_free(error);
  return text;
}

bool has_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

constexpr const char* kNulText = "Protected storage keeps texts without NUL characters";

using LookupResult = Result<std::optional<std::string>, std::string>;
using VoidResult = Result<void, std::string>;

void on_lookup(GObject*, GAsyncResult* result, gpointer data) {
  // The unique_ptr takes the Call that libsecret hands back, so it is deleted on every return
  // path.
  std::unique_ptr<Call<LookupResult>> call(static_cast<Call<LookupResult>*>(data));
  GError* error = nullptr;
  gchar* value = secret_password_lookup_finish(result, &error);
  if (error) return call->answer(fail(unavailable(error)));
  std::optional<std::string> found;
  // No value without an error means no item matched, and that answers as an empty optional rather
  // than a failure.
  if (value) found.emplace(value);
  secret_password_free(value);
  call->answer(std::move(found));
}

void on_store(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Call<VoidResult>> call(static_cast<Call<VoidResult>*>(data));
  GError* error = nullptr;
  if (!secret_password_store_finish(result, &error)) return call->answer(fail(unavailable(error)));
  call->answer({});
}

void on_remove(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Call<VoidResult>> call(static_cast<Call<VoidResult>*>(data));
  GError* error = nullptr;
  // False without an error: there was nothing to remove.
  secret_password_clear_finish(result, &error);
  if (error) return call->answer(fail(unavailable(error)));
  call->answer({});
}

}  // namespace

SecretStore::SecretStore(std::string application, std::chrono::milliseconds limit)
    : application_(std::move(application)), limit_(limit) {}

void SecretStore::lookup(std::string_view key, LookupDone done) const {
  // The rejection is synchronous: done runs before lookup returns, and no Call or timer is
  // created.
  if (has_nul(key)) return done(fail(std::string(kNulText)));
  auto* call = start<LookupResult>(std::move(done), limit_);
  // Copying into a std::string gives the C API a NUL-terminated key.
  const std::string k(key);
  secret_password_lookup(schema(), call->cancellable, on_lookup, call, "application", application_.c_str(), "key",
                         k.c_str(), nullptr);
}

void SecretStore::store(std::string_view key, std::string_view value, Done done) const {
  if (has_nul(key) || has_nul(value)) return done(fail(std::string(kNulText)));
  auto* call = start<VoidResult>(std::move(done), limit_);
  const std::string k(key), v(value);
  // For the key "token", the label is "<application>: token"; the service shows it for the item.
  const std::string label = application_ + ": " + k;
  secret_password_store(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), v.c_str(), call->cancellable, on_store,
                        call, "application", application_.c_str(), "key", k.c_str(), nullptr);
}

void SecretStore::remove(std::string_view key, Done done) const {
  if (has_nul(key)) return done(fail(std::string(kNulText)));
  // The Call is created only after validation, so each started Call reaches exactly one libsecret
  // callback that frees it.
  auto* call = start<VoidResult>(std::move(done), limit_);
  const std::string k(key);
  secret_password_clear(schema(), call->cancellable, on_remove, call, "application", application_.c_str(), "key",
                        k.c_str(), nullptr);
}

}  // namespace ostrel
