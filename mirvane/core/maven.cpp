/*
 * Splits a Maven coordinate on ':' and '@' and puts together the repository-relative path of the
 * artifact.
 */
#include "mirvane/core/maven.h"

#include <vector>

namespace mirvane {

namespace {

// Keeps empty pieces and always returns at least one: "a::b" split on ':' gives a, an empty piece
// and b, and an empty text gives one empty piece.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

}  // namespace

ostrel::Result<std::string, MirvaneError> maven_name_to_path(std::string_view coordinate) {
  std::vector<std::string_view> fields = split(coordinate, ':');
  if (fields.size() < 3) return ostrel::fail(MirvaneError::parse("Invalid artifact format: " + std::string(coordinate)));

  std::string group(fields[0]);
  for (char& c : group)
    if (c == '.') c = '/';
  std::string_view artifact = fields[1];
  std::vector<std::string_view> version_pieces = split(fields[2], '@');
  // Needs no size check because split never returns an empty vector.
  std::string_view version = version_pieces[0];
  std::string_view extension = version_pieces.size() >= 2 ? version_pieces[1] : "jar";

  std::string path = group + "/" + std::string(artifact) + "/" + std::string(version) + "/" + std::string(artifact) + "-" +
                     std::string(version);
  if (fields.size() >= 4) {
    std::vector<std::string_view> classifier_pieces = split(fields[3], '@');
    // A classifier replaces any extension taken from the version: "g:a:1.0@zip:x" has version 1.0,
    // then classifier x with no '@', so the path is g/a/1.0/a-1.0-x.jar.
    extension = classifier_pieces.size() >= 2 ? classifier_pieces[1] : "jar";
    path += "-" + std::string(classifier_pieces[0]);
  }
  path += "." + std::string(extension);
  return path;
}

}  // namespace mirvane
