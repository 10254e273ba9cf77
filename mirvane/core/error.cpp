/*
 * Turns an error's kind and carried text into the text the player sees.
 */
#include "mirvane/core/error.h"

namespace mirvane {

std::string MirvaneError::display() const {
  switch (kind_) {
    case ErrorKind::UnknownVersion: return "Unknown " + text_ + " version";
    case ErrorKind::NotFound: return text_ + " not found";
    case ErrorKind::Parse: return "Could not parse: " + text_;
    case ErrorKind::Take: return "Could not take optional value: " + text_;
    case ErrorKind::Download: return "Download failed with status code: " + text_;
    case ErrorKind::Timeout: return "Timeout error";
    case ErrorKind::MalformedToken: return "Malformed token: " + text_;
    case ErrorKind::Fail: return "Operation failed: " + text_;
    case ErrorKind::UnsupportedArchitecture: return "Unsupported architecture";
    // An empty StripPrefix text falls back to a fixed message instead of showing nothing.
    case ErrorKind::StripPrefix: return text_.empty() ? "prefix not found" : text_;
    case ErrorKind::Authentication:
    case ErrorKind::IO:
    case ErrorKind::Json:
    case ErrorKind::Zip:
    case ErrorKind::Base64:
    case ErrorKind::Http:
    case ErrorKind::FromUTF8:
    case ErrorKind::OAuthUrlParse: return text_;
  }
  // Reached only for a kind value outside the enumerators, such as one cast from an integer; it
  // shows the bare text.
  return text_;
}

}  // namespace mirvane
