// The download plan against the real 1.21.1 profile and runtime listing, and the path checks of
// every path built from the documents.
#include <gtest/gtest.h>

#include <algorithm>

#include "mirvane/install/java_runtime.h"
#include "mirvane/install/plan.h"
#include "mirvane/install/steps.h"
#include "support.h"

namespace {

using namespace mirvane::install;
namespace vj = mirvane::metadata::version_json;
namespace ai = mirvane::metadata::asset_index;
namespace jr = mirvane::metadata::java_runtime;
namespace fs = std::filesystem;
using install_test::TempDir;

// Checks how an install is planned from a version profile, an asset index and a runtime file
// manifest, and how every path built from those documents is refused when it would land outside
// its folder. Small helpers build a parsed profile, a two-object index, a three-entry runtime
// manifest and a config rooted in a temporary folder. plan_install joins them into one ordered job
// list: client jar, then assets, then libraries, then runtime files. The tests index straight into
// that order. collect_library_downloads, collect_asset_downloads and collect_java_file_downloads
// are also tested alone. Native jars a host needs are appended to a caller-owned list, and a file
// already in place with a matching hash drops out of the plan.
vj::VersionMeta real_profile() {
  auto meta = vj::parse_version_meta(install_test::upstream("mojang/versions/1.21.1.json"));
  EXPECT_TRUE(meta) << meta.error().display();
  // On a parse failure the EXPECT records it and a default profile is returned, so the calling
  // test fails on its own assertions instead of reading an error as a value.
  return meta ? *meta : vj::VersionMeta{};
}

// A macOS host built by hand; native_library has no classifier for its natives key, which the
// classifier test uses to reach the artifact fallback.
ostrel::HostPlatform osx_platform() { return {"osx", "x86_64", "natives-macos", "mac-os", ':', "java", {"java"}}; }

Config config_at(const fs::path& root, ostrel::HostPlatform host = ostrel::linux_platform()) {
  Config c;
  c.root_dir = root;
  c.version = "1.21.1";
  c.endpoints.assets = "https://assets.test";
  c.host = std::move(host);
  return c;
}

// Two objects whose hashes start with aa and bb, so each lands in its own two-character folder
// under assets/objects; their sizes 3 and 5 reappear in the planned jobs. The virtual flag stays
// unset unless asked for.
ai::AssetIndex small_index(std::optional<bool> virtual_flag = std::nullopt) {
  ai::AssetIndex index;
  index.objects["minecraft/sounds/a.ogg"] = {"aa11111111111111111111111111111111111111", 3};
  index.objects["icons/icon_16x16.png"] = {"bb22222222222222222222222222222222222222", 5};
  index.virtual_ = virtual_flag;
  return index;
}

// Three entries of three types, and only bin/java carries downloads, so it alone yields a job. Its
// downloads hold a compressed form (size 9) and a raw form (size 7), and the plan must pick the
// raw one.
jr::JavaFileManifest small_runtime() {
  jr::JavaFileManifest m;
  jr::File java;
  java.type = "file";
  java.executable = true;
  java.downloads = jr::Downloads{jr::FileMap{"cc33", 9, "https://rt.test/java.lzma"},
                                 jr::FileMap{"dd44444444444444444444444444444444444444", 7, "https://rt.test/java"}};
  m.files["bin/java"] = java;
  m.files["bin"] = jr::File{"directory", std::nullopt, std::nullopt, std::nullopt};
  // Resolved from lib/, the target ../bin/java stays inside the runtime folder, so this link
  // passes the path check.
  m.files["lib/libjli.so"] = jr::File{"link", std::nullopt, std::nullopt, std::string("../bin/java")};
  return m;
}

// Keeps library jobs whose destination starts with root/libraries (rfind at position 0 is a prefix
// test) and returns them relative to that folder with forward slashes. The client jar is also a
// Library job, but it lies under versions, so the prefix test drops it.
std::vector<std::string> library_paths(const std::vector<DownloadJob>& plan, const fs::path& root) {
  std::vector<std::string> out;
  for (const auto& j : plan) {
    if (j.kind.type == DownloadKind::Type::Library && j.spec.dest.string().rfind((root / "libraries").string(), 0) == 0)
      out.push_back(j.spec.dest.lexically_relative(root / "libraries").generic_string());
  }
  return out;
}

// Plans into an empty root, so nothing is in place and every entry of every document becomes a
// job.
TEST(Plan, EmptyRootPlansEverythingInGroups) {
  TempDir tmp;
  Config config = config_at(tmp.path());
  vj::VersionMeta meta = real_profile();
  std::vector<vj::File> natives;
  auto plan = plan_install(small_index(), meta, small_runtime(), tmp.path() / "rt", config, true, natives);
  ASSERT_TRUE(plan) << plan.error().display();
  // client, 2 assets, 56 libraries admitted on Linux, 1 runtime file with downloads.
  ASSERT_EQ(plan->size(), 1u + 2u + 56u + 1u);
  EXPECT_TRUE(natives.empty());  // the real profile has no classifiers

  // Job order is fixed: index 0 is the client, 1 and 2 are the assets, 3 is the first library and
  // the last job is the runtime file.
  const DownloadJob& client = plan->front();
  EXPECT_EQ(client.name, "1.21.1.jar");
  EXPECT_EQ(client.spec.sha1, "30c73b1c5da787909b2f73340419fdf13b9def88");
  EXPECT_EQ(client.spec.url, "https://piston-data.mojang.com/v1/objects/30c73b1c5da787909b2f73340419fdf13b9def88/client.jar");
  EXPECT_EQ(client.spec.dest, tmp.path() / "versions/1.21.1/1.21.1.jar");
  EXPECT_EQ(client.kind, DownloadKind::library());
  EXPECT_EQ(client.spec.size, 26836906u);

  // The two asset jobs may come in any order, so they are sorted by name first; "icons/..." sorts
  // before "minecraft/...".
  std::vector<DownloadJob> assets((*plan).begin() + 1, (*plan).begin() + 3);
  std::sort(assets.begin(), assets.end(), [](auto& a, auto& b) { return a.name < b.name; });
  EXPECT_EQ(assets[0].name, "icons/icon_16x16.png");
  // URL and destination both put the hash under a folder named by its first two characters, bb
  // here.
  EXPECT_EQ(assets[0].spec.url, "https://assets.test/bb/bb22222222222222222222222222222222222222");
  EXPECT_EQ(assets[0].spec.dest, tmp.path() / "assets/objects/bb/bb22222222222222222222222222222222222222");
  EXPECT_EQ(assets[0].kind, DownloadKind::asset(false, false));
  EXPECT_EQ(assets[0].spec.size, 5u);

  const DownloadJob& first_library = (*plan)[3];
  EXPECT_EQ(first_library.name, "oshi-core-6.4.10.jar");
  EXPECT_EQ(first_library.spec.dest, tmp.path() / "libraries/com/github/oshi/oshi-core/6.4.10/oshi-core-6.4.10.jar");
  EXPECT_EQ(first_library.spec.sha1, "b1d8ab82d11d92fd639b56d639f8f46f739dd5fa");
  EXPECT_EQ(first_library.spec.size, 979212u);

  const DownloadJob& java = plan->back();
  EXPECT_EQ(java.name, "bin/java");
  EXPECT_EQ(java.spec.url, "https://rt.test/java");  // the raw form, never the lzma one
  EXPECT_EQ(java.spec.dest, tmp.path() / "rt/bin/java");
  EXPECT_EQ(java.kind, DownloadKind::java());
  EXPECT_EQ(java.spec.size, 7u);
}

// Runs the profile's libraries through the rules for three hosts. Each host admits a different
// subset, giving 56, 70 and 63 jobs. For each host, some jars must be present and some must be
// absent.
TEST(Plan, LibrariesFollowTheHost) {
  struct Case {
    const char* what;
    ostrel::HostPlatform host;
    std::size_t libraries;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  } cases[] = {
      {"linux", ostrel::linux_platform(), 56,
       {"org/lwjgl/lwjgl/3.3.3/lwjgl-3.3.3-natives-linux.jar",
        "io/netty/netty-transport-native-epoll/4.1.97.Final/netty-transport-native-epoll-4.1.97.Final-linux-x86_64.jar"},
       {"org/lwjgl/lwjgl/3.3.3/lwjgl-3.3.3-natives-windows.jar", "ca/weblite/java-objc-bridge/1.1/java-objc-bridge-1.1.jar"}},
      {"windows", ostrel::windows_platform(), 70,
       {"org/lwjgl/lwjgl/3.3.3/lwjgl-3.3.3-natives-windows.jar",
        "org/lwjgl/lwjgl/3.3.3/lwjgl-3.3.3-natives-windows-x86.jar"},
       {"org/lwjgl/lwjgl/3.3.3/lwjgl-3.3.3-natives-linux.jar", "ca/weblite/java-objc-bridge/1.1/java-objc-bridge-1.1.jar"}},
      {"osx", osx_platform(), 63,
       {"ca/weblite/java-objc-bridge/1.1/java-objc-bridge-1.1.jar", "org/lwjgl/lwjgl/3.3.3/lwjgl-3.3.3-natives-macos.jar"},
       {"org/lwjgl/lwjgl/3.3.3/lwjgl-3.3.3-natives-linux.jar"}},
  };
  vj::VersionMeta meta = real_profile();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<DownloadJob> jobs;
    std::vector<vj::File> natives;
    // Natives are asked for, but the profile has no classifiers, so only the job list matters
    // here.
    ASSERT_TRUE(collect_library_downloads(meta.libraries, "/r", c.host, true, natives, jobs));
    EXPECT_EQ(jobs.size(), c.libraries);
    auto paths = library_paths(jobs, "/r");
    // The path is streamed into the failure message, so a failing case names the jar it missed.
    for (const auto& p : c.present) EXPECT_NE(std::find(paths.begin(), paths.end(), p), paths.end()) << p;
    for (const auto& p : c.absent) EXPECT_EQ(std::find(paths.begin(), paths.end(), p), paths.end()) << p;
    // Profile order is kept: the unconditional lwjgl jar comes right before its native jars.
    auto core = std::find(paths.begin(), paths.end(), "org/lwjgl/lwjgl/3.3.3/lwjgl-3.3.3.jar");
    ASSERT_NE(core, paths.end());
    // Whatever the host, the entry right after the core jar must be one of its native jars, which
    // shows that filtering keeps the profile's order.
    EXPECT_NE(std::next(core)->find("lwjgl-3.3.3-natives-"), std::string::npos);
  }
}

// A library with both an artifact and a classifiers map holding Linux and Windows natives but no
// macOS entry. Each file has its own sha1, size and path, so a test can tell which one was chosen.
vj::Library native_library() {
  vj::Library lib;
  lib.name = "org.lwjgl.lwjgl:lwjgl-platform:2.9.4";
  vj::LibraryDownloads d;
  d.artifact = vj::File{"a1", 10, "https://lib.test/platform.jar", std::string("org/lwjgl/platform.jar")};
  vj::Classifiers cls;
  cls.natives_linux = vj::File{"l1", 11, "https://lib.test/natives-linux.jar", std::string("org/lwjgl/natives-linux.jar")};
  cls.natives_windows = vj::File{"w1", 12, "https://lib.test/natives-windows.jar", std::string("org/lwjgl/natives-windows.jar")};
  d.classifiers = cls;
  lib.downloads = d;
  return lib;
}

// A classifier replaces the artifact only when natives are needed and the host's natives key has
// an entry. Only then is the file also pushed to natives.
TEST(Plan, NativeJarsFollowTheHostClassifier) {
  struct Case {
    const char* what;
    ostrel::HostPlatform host;
    bool needed;
    std::string path;  // below the libraries folder
    bool listed;
  } cases[] = {
      {"linux, natives needed", ostrel::linux_platform(), true, "org/lwjgl/natives-linux.jar", true},
      {"windows, natives needed", ostrel::windows_platform(), true, "org/lwjgl/natives-windows.jar", true},
      {"natives not needed: the artifact", ostrel::linux_platform(), false, "org/lwjgl/platform.jar", false},
      {"no classifier for the host: the artifact", osx_platform(), true, "org/lwjgl/platform.jar", false},
  };
  std::vector<vj::Library> libs{native_library()};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<DownloadJob> jobs;
    std::vector<vj::File> natives;
    ASSERT_TRUE(collect_library_downloads(libs, "/r", c.host, c.needed, natives, jobs));
    // Whichever file wins, exactly one job is made per library, never both the artifact and the
    // classifier.
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].spec.dest, fs::path("/r/libraries") / c.path);
    EXPECT_EQ(jobs[0].name, fs::path(c.path).filename().string());
    ASSERT_EQ(natives.size(), c.listed ? 1u : 0u);
    if (c.listed) {
      // The natives entry gets the absolute destination under /r/libraries as its path, not the
      // relative path from the profile, while its url and sha1 match the job's.
      EXPECT_EQ(natives[0].path, (fs::path("/r/libraries") / c.path).string());
      EXPECT_EQ(natives[0].url, jobs[0].spec.url);
      EXPECT_EQ(natives[0].sha1, jobs[0].spec.sha1);
    }
  }
}

// Three libraries: one without downloads, one whose artifact has no path, and one with an empty
// URL and a size of 0. The first two give no job; the third still gives one.
TEST(Plan, LibrariesWithoutDownloadsOrPathGiveNothing) {
  vj::Library no_downloads;
  no_downloads.name = "a:b:1";
  vj::Library no_path = native_library();
  no_path.downloads->artifact->path.reset();
  no_path.downloads->classifiers.reset();
  vj::Library empty_url = native_library();
  empty_url.downloads->classifiers.reset();
  empty_url.downloads->artifact->url = "";
  empty_url.downloads->artifact->size = 0;
  std::vector<vj::Library> libs{no_downloads, no_path, empty_url};
  std::vector<DownloadJob> jobs;
  std::vector<vj::File> natives;
  ASSERT_TRUE(collect_library_downloads(libs, "/r", ostrel::linux_platform(), true, natives, jobs));
  ASSERT_EQ(jobs.size(), 1u);
  // The job's name follows the URL's last part, so an empty URL gives an empty name even though
  // the path ends in platform.jar.
  EXPECT_EQ(jobs[0].name, "");
  EXPECT_EQ(jobs[0].spec.size, std::nullopt);  // a size of 0 is a size nobody knows
}

// Index and runtime are empty and natives are not needed, so the client jar is the only job that
// can appear. Its presence depends on whether the file on disk hashes to the profile's sha1.
TEST(Plan, ClientJarInPlace) {
  TempDir tmp;
  Config config = config_at(tmp.path());
  vj::VersionMeta meta;
  meta.downloads.client = vj::File{"a9993e364706816aba3e25717850c26c9cd0d89d", 3, "https://c.test/client.jar", std::nullopt};
  const fs::path jar = tmp.path() / "versions/1.21.1/1.21.1.jar";
  // Yields the plan size, or nullopt on error, so each state of the jar on disk is one comparison.
  auto client_jobs = [&]() -> std::optional<std::size_t> {
    std::vector<vj::File> natives;
    auto plan = plan_install({}, meta, {}, tmp.path() / "rt", config, false, natives);
    if (!plan) return std::nullopt;
    return plan->size();
  };
  EXPECT_EQ(client_jobs(), 1u);  // missing
  install_test::write_file(jar, "abc");
  EXPECT_EQ(client_jobs(), 0u);  // in place with the profile's hash
  meta.downloads.client.sha1 = "A9993E364706816ABA3E25717850C26C9CD0D89D";
  EXPECT_EQ(client_jobs(), 0u);  // hexadecimal digits compare without regard to case
  install_test::write_file(jar, "abd");
  EXPECT_EQ(client_jobs(), 1u);  // another hash
  fs::remove(jar);
  // A directory at the jar's place makes hashing fail with an IO error instead of being treated as
  // missing. The text is the operating system's message for reading a directory.
  fs::create_directories(jar);  // something that cannot be read
  std::vector<vj::File> natives;
  auto plan = plan_install({}, meta, {}, tmp.path() / "rt", config, false, natives);
  ASSERT_FALSE(plan);
  EXPECT_EQ(plan.error().kind(), mirvane::ErrorKind::IO);
  EXPECT_EQ(plan.error().display(), "Is a directory (os error 21)");
}

// Only bin/java gets a job; the directory and the link are skipped without error, and the
// destination joins the runtime folder with the manifest key.
TEST(Plan, RuntimeJobsOnlyForFilesWithDownloads) {
  std::vector<DownloadJob> jobs;
  ASSERT_TRUE(collect_java_file_downloads(small_runtime(), "/rt/java-runtime-delta", jobs));
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].spec.dest, fs::path("/rt/java-runtime-delta/bin/java"));
}

// Looks up a manifest URL in a stored copy of the runtime listing by the host's runtime key and
// the component name. Linux and Windows resolve to different manifests.
TEST(Plan, JavaRuntimeManifestFromTheRealListing) {
  auto listing = jr::parse_java_runtime_index(install_test::upstream("mojang/java_all.json"));
  ASSERT_TRUE(listing) << listing.error().display();
  auto linux_url = java_runtime_manifest_url(*listing, ostrel::linux_platform(), "java-runtime-delta");
  ASSERT_TRUE(linux_url);
  EXPECT_EQ(*linux_url, "https://piston-meta.mojang.com/v1/packages/06a3884df3d9d4072b9b6df541495d81878ad2de/manifest.json");
  auto windows_url = java_runtime_manifest_url(*listing, ostrel::windows_platform(), "java-runtime-delta");
  ASSERT_TRUE(windows_url);
  EXPECT_EQ(*windows_url, "https://piston-meta.mojang.com/v1/packages/cb4394a27089d19f65d5baa6cf0482c27c3c7865/manifest.json");

  // A copy whose Linux build list for the component is emptied, reaching the case where the
  // component exists but has no build.
  jr::JavaRuntimeIndex no_builds = *listing;
  no_builds["linux"]["java-runtime-delta"].clear();
  ostrel::HostPlatform nowhere = ostrel::linux_platform();
  // A host whose runtime key is absent from the listing, so the lookup fails at its first level.
  nowhere.runtime_key = "plan9";
  struct Case {
    const char* what;
    // A reference is enough here, because the listing and its copy both outlive the table.
    const jr::JavaRuntimeIndex& index;
    ostrel::HostPlatform host;
    std::string component;
    std::string display;
  } cases[] = {
      {"no platform key", *listing, nowhere, "java-runtime-delta", "Java map by operating system not found"},
      {"no component", *listing, ostrel::linux_platform(), "java-runtime-omega", "Unknown Java version"},
      {"empty component", *listing, ostrel::linux_platform(), "", "Unknown Java version"},
      {"no build", no_builds, ostrel::linux_platform(), "java-runtime-delta", "Java gamecore not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto url = java_runtime_manifest_url(c.index, c.host, c.component);
    ASSERT_FALSE(url);
    EXPECT_EQ(url.error().display(), c.display);
  }
}

// Every path built from a document is refused when it leaves its folder, with an error naming it.
TEST(Plan, PathEscapesFailWithAClearError) {
  TempDir tmp;
  Config config = config_at(tmp.path());
  InstallOptions options;
  // The calls that use ctx are expected to stop at the path check, as their messages show, before
  // the second member would be needed.
  InstallContext ctx{config, nullptr, options};

  // One library whose artifact has the given path; the empty sha1 and the size of 1 play no part
  // in the check.
  auto library = [](std::string path) {
    vj::Library lib;
    lib.name = "evil:lib:1";
    lib.downloads = vj::LibraryDownloads{vj::File{"", 1, "https://x/y.jar", path}, std::nullopt};
    return std::vector<vj::Library>{lib};
  };
  // Only the Linux classifier's path changes, so the check is reached when a Linux host needs
  // natives.
  auto native = [](std::string path) {
    vj::Library lib = native_library();
    lib.name = "evil:natives:1";
    lib.downloads->classifiers->natives_linux->path = path;
    return std::vector<vj::Library>{lib};
  };
  // A one-object index. The virtual and hash cases give different messages: with the flag the name
  // is checked, without it the hash.
  auto asset = [](std::string name, std::string hash, bool virtual_flag) {
    ai::AssetIndex index;
    index.objects[name] = {hash, 1};
    if (virtual_flag) index.virtual_ = true;
    return index;
  };
  // One entry: a link when a target is given, a plain file otherwise. A plain file without
  // downloads still has its key checked, as the runtime file case shows.
  auto runtime = [](std::string key, std::optional<std::string> target) {
    jr::JavaFileManifest m;
    m.files[key] = jr::File{target ? "link" : "file", std::nullopt, std::nullopt, target};
    return m;
  };
  // A profile with only an asset index id and, when given, a Java component with major version 21.
  auto profile_with = [](std::string index_id, std::optional<std::string> component) {
    vj::VersionMeta meta;
    meta.asset_index.id = index_id;
    if (component) meta.java_version = vj::JavaVersion{*component, 21};
    return meta;
  };

  // Each run returns the error its call gave. The message names the offending path and, in
  // parentheses, where it came from.
  struct Case {
    const char* what;
    std::function<mirvane::MirvaneError()> run;
    std::string display;
  } cases[] = {
      {"library path climbing out",
       [&] {
         std::vector<DownloadJob> jobs;
         std::vector<vj::File> n;
         return collect_library_downloads(library("../../evil.jar"), tmp.path(), config.host, false, n, jobs).error();
       },
       "path escapes its folder: ../../evil.jar (library evil:lib:1)"},
      {"absolute library path",
       [&] {
         std::vector<DownloadJob> jobs;
         std::vector<vj::File> n;
         return collect_library_downloads(library("/etc/passwd"), tmp.path(), config.host, false, n, jobs).error();
       },
       "path escapes its folder: /etc/passwd (library evil:lib:1)"},
      {"native jar path",
       [&] {
         std::vector<DownloadJob> jobs;
         std::vector<vj::File> n;
         return collect_library_downloads(native("a/../../../x.jar"), tmp.path(), config.host, true, n, jobs).error();
       },
       "path escapes its folder: a/../../../x.jar (native library evil:natives:1)"},
      {"asset name of a virtual index",
       [&] {
         std::vector<DownloadJob> jobs;
         return collect_asset_downloads(asset("../../../evil.txt", "aa11", true), tmp.path(), "https://a", jobs).error();
       },
       "path escapes its folder: ../../../evil.txt (asset name)"},
      {"asset hash",
       [&] {
         std::vector<DownloadJob> jobs;
         // The hash ".." is laid out as a two-character folder plus the full hash, so the message
         // shows "../..".
         return collect_asset_downloads(asset("ok.txt", "..", false), tmp.path(), "https://a", jobs).error();
       },
       "path escapes its folder: ../.. (hash of asset ok.txt)"},
      {"runtime file",
       [&] {
         std::vector<DownloadJob> jobs;
         return collect_java_file_downloads(runtime("../../bin/java", std::nullopt), tmp.path() / "rt", jobs).error();
       },
       "path escapes its folder: ../../bin/java (Java runtime file)"},
      {"runtime link target",
       [&] {
         std::vector<DownloadJob> jobs;
         return collect_java_file_downloads(runtime("lib/evil", "../../../etc/passwd"), tmp.path() / "rt", jobs).error();
       },
       "path escapes its folder: ../../../etc/passwd (Java runtime link lib/evil)"},
      {"absolute runtime link target",
       [&] {
         std::vector<DownloadJob> jobs;
         return collect_java_file_downloads(runtime("lib/evil", "/etc/passwd"), tmp.path() / "rt", jobs).error();
       },
       "path escapes its folder: /etc/passwd (Java runtime link lib/evil)"},
      {"asset index id", [&] { return obtain_asset_index(ctx, profile_with("../../../evil", std::nullopt)).error(); },
       "path escapes its folder: ../../../evil.json (asset index id)"},
      {"Java component", [&] { return fetch_java_runtime(ctx, profile_with("17", "../../evil")).error(); },
       "path escapes its folder: ../../evil (Java component)"},
  };
  // The asset index id is checked after ".json" is appended to it; the Java component is checked
  // as given.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    mirvane::MirvaneError e = c.run();
    EXPECT_EQ(e.kind(), mirvane::ErrorKind::IO);
    EXPECT_EQ(e.display(), c.display);
  }
  // Every refusal happens while planning, before any folder is created under the root.
  EXPECT_TRUE(fs::is_empty(tmp.path()));  // nothing was written anywhere
}

// Resolved from its own folder legal/java.base, the target ../../lib/LICENSE becomes lib/LICENSE,
// still inside the runtime, so it must pass.
TEST(Plan, LinksInsideTheRuntimeAreAccepted) {
  jr::JavaFileManifest m = small_runtime();
  m.files["legal/java.base/LICENSE"] = jr::File{"link", std::nullopt, std::nullopt, std::string("../../lib/LICENSE")};
  std::vector<DownloadJob> jobs;
  EXPECT_TRUE(collect_java_file_downloads(m, "/rt/x", jobs));
}

}  // namespace
