// The display text of every MirvaneError kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mirvane/core/error.h"

namespace {

using mirvane::ErrorKind;
using mirvane::MirvaneError;

// The cases cover three kinds of text. Some kinds add a fixed prefix to the message ("Could not
// parse: "). Others pass the message through unchanged (authentication, io, json, zip, http), so
// an empty authentication message displays as empty. Some have fixed text and take no message
// (timeout, UnsupportedArchitecture, StripPrefix).
TEST(MirvaneErrorDisplay, EveryKind) {
  struct Case {
    MirvaneError error;
    std::string display;
  };
  const std::vector<Case> cases = {
      {MirvaneError::unknown_version("Java"), "Unknown Java version"},
      {MirvaneError::not_found("Java gamecore"), "Java gamecore not found"},
      {MirvaneError::parse("Invalid artifact format: a"), "Could not parse: Invalid artifact format: a"},
      {MirvaneError(ErrorKind::Take, "profile"), "Could not take optional value: profile"},
      {MirvaneError::download("404 Not Found"), "Download failed with status code: 404 Not Found"},
      {MirvaneError::download("Connection dead, no data for 3 seconds."),
       "Download failed with status code: Connection dead, no data for 3 seconds."},
      {MirvaneError::timeout(), "Timeout error"},
      {MirvaneError::authentication("XSTS denied"), "XSTS denied"},
      {MirvaneError::authentication(""), ""},
      {MirvaneError(ErrorKind::MalformedToken, "no payload"), "Malformed token: no payload"},
      {MirvaneError::fail("merge"), "Operation failed: merge"},
      {MirvaneError(ErrorKind::UnsupportedArchitecture), "Unsupported architecture"},
      {MirvaneError::io("No such file or directory (os error 2)"), "No such file or directory (os error 2)"},
      {MirvaneError(ErrorKind::StripPrefix), "prefix not found"},
      {MirvaneError::json("expected value at line 1 column 1"), "expected value at line 1 column 1"},
      {MirvaneError::zip("invalid Zip archive"), "invalid Zip archive"},
      {MirvaneError(ErrorKind::Base64, "Invalid padding"), "Invalid padding"},
      {MirvaneError::http("error decoding response body"), "error decoding response body"},
      {MirvaneError(ErrorKind::FromUTF8, "invalid utf-8 sequence"), "invalid utf-8 sequence"},
      {MirvaneError(ErrorKind::OAuthUrlParse, "relative URL without a base"), "relative URL without a base"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.error.display(), c.display);
    // Starting from a non-empty string checks that format_mirvane_error appends to what is there
    // and does not overwrite it.
    std::string out = "prefix: ";
    mirvane::format_mirvane_error(c.error, out);
    EXPECT_EQ(out, "prefix: " + c.display);
  }
}

// The third constructor argument is a cause. It is returned by source() but never joins display().
// An error built without a cause has no source.
TEST(MirvaneErrorDisplay, CauseIsNotPartOfTheText) {
  MirvaneError e(ErrorKind::Http, "error decoding response body", "expected value at line 1 column 1");
  EXPECT_EQ(e.display(), "error decoding response body");
  EXPECT_EQ(e.source(), "expected value at line 1 column 1");
  EXPECT_FALSE(MirvaneError::download("404 Not Found").source().has_value());
}

}  // namespace
