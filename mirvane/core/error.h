// MirvaneError: the one error value of the installer library's install, download, launch,
// loader and sign-in steps. Its display text is what the player sees; callers add prefixes.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace mirvane {

// In declaration order; the comment gives the display text ("{}" is the carried text).
enum class ErrorKind {
  UnknownVersion,           // "Unknown {} version"
  NotFound,                 // "{} not found"
  Parse,                    // "Could not parse: {}"
  Take,                     // "Could not take optional value: {}"
  Download,                 // "Download failed with status code: {}"
  Timeout,                  // "Timeout error"
  Authentication,           // "{}"
  MalformedToken,           // "Malformed token: {}"
  Fail,                     // "Operation failed: {}"
  UnsupportedArchitecture,  // "Unsupported architecture"
  IO,                       // the wrapped error's text (input/output)
  StripPrefix,              // the wrapped error's text ("prefix not found")
  Json,                     // the wrapped error's text (JSON reader or writer)
  Zip,                      // the wrapped error's text (archive reader)
  Base64,                   // the wrapped error's text (base64 decoding)
  Http,                     // the wrapped error's text (HTTP client)
  FromUTF8,                 // the wrapped error's text (bytes that are not UTF-8)
  OAuthUrlParse,            // the wrapped error's text (URL parser)
};

class MirvaneError {
 public:
  // `text`: the carried text of a text kind, or the wrapped error's own text for a wrapping
  // kind. `cause`: the text of the error that caused the wrapped one, when it reports one.
  MirvaneError(ErrorKind kind, std::string text = {}, std::optional<std::string> cause = std::nullopt)
      : kind_(kind), text_(std::move(text)), cause_(std::move(cause)) {}

  // An empty Fail error; only so that the error can sit in containers and `Result<void, ...>`.
  MirvaneError() : MirvaneError(ErrorKind::Fail) {}

  ErrorKind kind() const { return kind_; }
  const std::string& text() const { return text_; }
  // The display text of the table above.
  std::string display() const;
  // The cause's text, when the error has one.
  const std::optional<std::string>& source() const { return cause_; }

  static MirvaneError unknown_version(std::string what) { return {ErrorKind::UnknownVersion, std::move(what)}; }
  static MirvaneError not_found(std::string what) { return {ErrorKind::NotFound, std::move(what)}; }
  static MirvaneError parse(std::string what) { return {ErrorKind::Parse, std::move(what)}; }
  static MirvaneError download(std::string what) { return {ErrorKind::Download, std::move(what)}; }
  static MirvaneError timeout() { return {ErrorKind::Timeout, "deadline has elapsed"}; }
  static MirvaneError authentication(std::string what) { return {ErrorKind::Authentication, std::move(what)}; }
  static MirvaneError fail(std::string what) { return {ErrorKind::Fail, std::move(what)}; }
  static MirvaneError io(std::string what) { return {ErrorKind::IO, std::move(what)}; }
  static MirvaneError json(std::string what) { return {ErrorKind::Json, std::move(what)}; }
  static MirvaneError zip(std::string what) { return {ErrorKind::Zip, std::move(what)}; }
  static MirvaneError http(std::string what) { return {ErrorKind::Http, std::move(what)}; }

 private:
  ErrorKind kind_;
  std::string text_;
  std::optional<std::string> cause_;
};

// Writes the display text into `out`.
inline void format_mirvane_error(const MirvaneError& e, std::string& out) { out += e.display(); }

}  // namespace mirvane
