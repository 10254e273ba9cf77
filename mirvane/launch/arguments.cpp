/*
 * Turns a version profile and a configuration into the Java command line. build_classpath joins
 * the admitted libraries and the client jar, and the caller puts that into a LaunchContext.
 * launch_variables then builds the placeholder table from the sign-in, paths and profile, and
 * build_arguments expands each argument template through substitute_launch_variables. The heap
 * size, profile arguments and extra arguments are placed in a fixed order around the main class.
 * random_uuid_v4 supplies an offline player's identifier.
 */
#include "mirvane/launch/arguments.h"

#include <openssl/rand.h>

#include <cstdio>
#include <random>

#include "mirvane/metadata/rules.h"

namespace mirvane::launch {

namespace fs = std::filesystem;

LaunchVariables launch_variables(const install::Config& config, const metadata::version_json::VersionMeta& profile,
                                 const LaunchContext& context) {
  std::string username, xuid, uuid, token, user_type;
  // A Microsoft sign-in supplies its own identity and token. Otherwise the configuration holds an
  // Offline method: its player uses the per-launch offline UUID for both xuid and uuid, plus a
  // fixed token text.
  if (const auto* ms = std::get_if<install::AuthMethod::Microsoft>(&config.auth.value)) {
    username = ms->username;
    xuid = ms->xuid;
    uuid = ms->uuid;
    token = ms->access_token;
    user_type = "msa";
  } else {
    const auto& off = std::get<install::AuthMethod::Offline>(config.auth.value);
    username = off.username;
    xuid = context.offline_uuid;
    uuid = context.offline_uuid;
    token = "token";
    user_type = "mojang";
  }
  // The asset, natives and library directories all hang off root_dir, while the game directory
  // comes from the context.
  const fs::path& root = config.root_dir;
  return {
      {"${auth_player_name}", username},
      {"${auth_xuid}", xuid},
      {"${auth_uuid}", uuid},
      {"${auth_access_token}", token},
      {"${user_type}", user_type},
      {"${clientid}", std::string(kClientId)},
      {"${user_properties}", ""},
      {"${launcher_name}", std::string(kLauncherName)},
      {"${launcher_version}", std::string(kLauncherVersion)},
      {"${version_name}", context.version_id},
      {"${game_directory}", context.game_dir.string()},
      {"${assets_root}", (root / "assets").string()},
      {"${game_assets}", (root / "assets" / "virtual" / "legacy").string()},
      {"${assets_index_name}", profile.asset_index.id},
      {"${version_type}", profile.type},
      {"${natives_directory}", (root / "natives" / config.version).string()},
      {"${classpath}", context.classpath},
      {"${library_directory}", (root / "libraries").string()},
      {"${classpath_separator}", std::string(1, config.host.classpath_separator)},
  };
}

std::string substitute_launch_variables(const LaunchVariables& variables, std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    // Text between placeholders is copied unchanged. The loop ends when no "${" remains, and the
    // tail is appended after it.
    std::size_t next = text.find("${", i);
    if (next == std::string_view::npos) break;
    out.append(text.substr(i, next - i));
    bool replaced = false;
    for (const auto& [key, value] : variables) {
      // Keys carry their closing brace, so "${classpath}" cannot match the start of
      // "${classpath_separator}", and the table's order does not have to choose between them.
      if (text.compare(next, key.size(), key) == 0) {
        out.append(value);
        i = next + key.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) {
      // An unknown placeholder keeps its "${" and the scan resumes just after it:
      // "${foo}/${clientid}" leaves "${foo}/" as it is and still replaces the second placeholder.
      out.append("${");
      i = next + 2;
    }
  }
  out.append(text.substr(i));
  return out;
}

std::optional<std::string> library_classpath_entry(const fs::path& libraries_dir, const metadata::version_json::Library& library,
                                                   const ostrel::HostPlatform& host) {
  // Natives and skip_args libraries are excluded before any rules are evaluated.
  if (library.skip_args || library.natives) return std::nullopt;
  if (!library.downloads || !library.downloads->artifact || !library.downloads->artifact->path) return std::nullopt;
  if (!metadata::version_json::evaluate_optional_rules(library.rules, host)) return std::nullopt;
  const std::string& path = *library.downloads->artifact->path;
  // A full local path (loader installer libraries) stands as it is.
  if (fs::path(path).is_absolute()) return path;
  // A relative artifact path is taken under libraries_dir, so "a/b/c.jar" becomes
  // libraries_dir/a/b/c.jar.
  return (libraries_dir / path).string();
}

std::string build_classpath(const install::Config& config, const metadata::version_json::VersionMeta& profile) {
  const fs::path libraries = config.root_dir / "libraries";
  std::string out;
  for (const auto& lib : profile.libraries) {
    auto entry = library_classpath_entry(libraries, lib, config.host);
    if (!entry) continue;
    // Each entry is followed by the separator and the client jar ends the list, so no separator
    // trails. With no admitted library, the result is the jar path alone.
    out += *entry;
    out += config.host.classpath_separator;
  }
  out += config.client_jar_path().string();
  return out;
}

std::string heap_argument(const std::optional<install::Memory>& memory) {
  // No configured size gives a fixed 2 GiB default. Megabytes{512} gives "-Xmx512M".
  if (!memory) return "-Xmx2G";
  if (const auto* g = std::get_if<install::Memory::Gigabytes>(&memory->value))
    return "-Xmx" + std::to_string(g->count) + "G";
  return "-Xmx" + std::to_string(std::get<install::Memory::Megabytes>(memory->value).count) + "M";
}

namespace {

// Splits at runs of white space (ASCII and the Unicode spaces that can appear in UTF-8 text).
std::vector<std::string> split_whitespace(std::string_view text) {
  // Returns how many bytes of white space start at i, or 0. A multi-byte space is consumed whole,
  // so a split never falls inside a UTF-8 sequence.
  auto space_len = [&](std::size_t i) -> std::size_t {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == ' ' || (c >= 0x09 && c <= 0x0d)) return 1;
    // Reads past the end return 0, which no test accepts, so a truncated sequence at the end stays
    // as text.
    auto at = [&](std::size_t k) { return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0; };
    if (c == 0xc2 && (at(1) == 0x85 || at(1) == 0xa0)) return 2;
    if (c == 0xe1 && at(1) == 0x9a && at(2) == 0x80) return 3;
    if (c == 0xe2 && at(1) == 0x80 && ((at(2) >= 0x80 && at(2) <= 0x8a) || at(2) == 0xa8 || at(2) == 0xa9 || at(2) == 0xaf))
      return 3;
    if (c == 0xe2 && at(1) == 0x81 && at(2) == 0x9f) return 3;
    if (c == 0xe3 && at(1) == 0x80 && at(2) == 0x80) return 3;
    return 0;
  };
  std::vector<std::string> out;
  std::string current;
  for (std::size_t i = 0; i < text.size();) {
    if (std::size_t n = space_len(i)) {
      // Only a non-empty piece is pushed, so runs of spaces and leading or trailing space yield no
      // empty arguments: " a  b " gives "a" and "b".
      if (!current.empty()) out.push_back(std::move(current));
      current.clear();
      i += n;
    } else {
      current.push_back(text[i++]);
    }
  }
  if (!current.empty()) out.push_back(std::move(current));
  return out;
}

}  // namespace

std::vector<std::string> build_arguments(const install::Config& config, const metadata::version_json::VersionMeta& profile,
                                         const LaunchVariables& variables) {
  std::vector<std::string> args;
  args.reserve(100);
  // The heap argument comes first and is not substituted.
  args.push_back(heap_argument(config.memory));
  auto add = [&](std::string_view text) { args.push_back(substitute_launch_variables(variables, text)); };

  if (profile.arguments) {
    for (const auto& entry : profile.arguments->jvm) {
      if (const auto* text = entry.as_text()) {
        add(*text);
      } else if (const auto* cls = entry.as_class()) {
        // An entry whose rules fail on the host is skipped as a whole, with all its strings.
        if (!metadata::version_json::evaluate_rules(cls->rules, config.host)) continue;
        for (const auto& s : cls->value.strings()) add(s);
      }
    }
  } else {
    // A profile without "arguments" gets this fixed JVM part instead.
    add("-Djava.library.path=${natives_directory}");
    add("-cp");
    add("${classpath}");
  }
  for (const auto& a : config.extra_jvm_args) add(a);
  // The main class sits between the JVM and game arguments and goes in without substitution.
  args.push_back(profile.main_class);
  if (profile.arguments) {
    for (const auto& entry : profile.arguments->game)
      if (const auto* text = entry.as_text()) add(*text);
  } else {
    // Splitting happens before substitution, so a value containing spaces, such as a game
    // directory path, stays a single argument.
    for (const auto& piece : split_whitespace(profile.minecraft_arguments.value_or(""))) add(piece);
  }
  for (const auto& a : config.extra_game_args) add(a);
  return args;
}

fs::path java_executable_path(const install::Config& config, const metadata::version_json::JavaVersion& java) {
  // With an empty component the path is runtimes_dir / "bin" / program.
  return config.runtimes_dir() / java.component / "bin" / std::string(config.host.java_program);
}

std::string random_uuid_v4() {
  unsigned char b[16];
  // RAND_bytes returns 1 on success. On any other result, std::random_device fills the sixteen
  // bytes instead.
  if (RAND_bytes(b, sizeof b) != 1) {
    std::random_device rd;
    for (auto& c : b) c = static_cast<unsigned char>(rd());
  }
  // The high nibble of byte 6 becomes 4 (the version), and the top two bits of byte 8 become 10
  // (the variant).
  b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
  // 36 characters plus the terminating NUL that snprintf writes.
  char out[37];
  std::snprintf(out, sizeof out, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return out;
}

}  // namespace mirvane::launch
