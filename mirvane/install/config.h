// Config: the launch configuration of one install and launch of the game (where it goes, which
// game and loader version, who plays, memory, Java runtimes, extra arguments, the shared HTTP
// client, the service addresses and the host platform), with the paths every step derives from it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "mirvane/core/endpoints.h"
#include "mirvane/install/loader.h"
#include "platform/host_platform.h"

namespace mirvane::net {
class Client;
}

namespace mirvane::install {

// The player's identity.
struct AuthMethod {
  // Offline play under a chosen name; without a uuid the launch makes a fresh one each time.
  struct Offline {
    std::string username;
    std::optional<std::string> uuid;
    friend bool operator==(const Offline&, const Offline&) = default;
  };
  // A signed-in account: the game profile's name and UUID, the Xbox user id, the access token.
  struct Microsoft {
    std::string username;
    std::string xuid;
    std::string uuid;
    std::string access_token;
    friend bool operator==(const Microsoft&, const Microsoft&) = default;
  };
  std::variant<Offline, Microsoft> value = Offline{};

  friend bool operator==(const AuthMethod&, const AuthMethod&) = default;
};

// The game's maximum heap size.
struct Memory {
  struct Megabytes {
    std::uint64_t count = 0;
    friend bool operator==(const Megabytes&, const Megabytes&) = default;
  };
  struct Gigabytes {
    std::uint16_t count = 0;
    friend bool operator==(const Gigabytes&, const Gigabytes&) = default;
  };
  std::variant<Megabytes, Gigabytes> value = Gigabytes{};

  friend bool operator==(const Memory&, const Memory&) = default;
};

// Where the game runs: `path` joined with `name` (the launcher uses an empty name).
struct InstanceProfile {
  std::string name;
  std::filesystem::path path;
  friend bool operator==(const InstanceProfile&, const InstanceProfile&) = default;
};

// One record per launch command; the install and launch steps borrow it and never change it.
// A plain value: copies share the loader and the client.
struct Config {
  std::filesystem::path root_dir;                 // versions, libraries, assets, natives lie under it
  std::string version;                            // the game version, e.g. "1.21.1"
  AuthMethod auth;
  std::optional<std::string> version_name;        // the version id to use instead of the derived one
  std::optional<InstanceProfile> instance;        // the game directory; absent: root_dir
  std::shared_ptr<const Loader> loader;           // the mod loader; empty in the copy a merge receives
  std::optional<std::filesystem::path> runtime_dir;  // base of the Java runtimes; absent: root_dir/"runtimes"
  std::vector<std::string> extra_jvm_args;
  std::vector<std::string> extra_game_args;
  std::shared_ptr<net::Client> client;            // shared by every request of the install; absent: one per request
  std::optional<Memory> memory;                   // absent: the launch step's default
  Endpoints endpoints = Endpoints::defaults();    // the services' base addresses
  ostrel::HostPlatform host = ostrel::host_platform();  // rules, natives classifier, runtime key

  // runtime_dir when present, otherwise root_dir/"runtimes".
  std::filesystem::path runtimes_dir() const;
  // version_name when present; otherwise, with a loader, version + "-" + the loader's version
  // (asked on every call); otherwise version.
  std::string version_id() const;
  // root_dir/"versions"/version id.
  std::filesystem::path version_dir() const;
  // version folder/(version id + ".jar").
  std::filesystem::path client_jar_path() const;
  // version folder/(version id + ".json").
  std::filesystem::path version_json_path() const;
};

}  // namespace mirvane::install
