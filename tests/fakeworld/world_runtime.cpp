// The World's Java runtime: the runtime files of two platforms, their file manifests and the
// runtime listing.
#include <algorithm>
#include <string>
#include <vector>

#include "mirvane/json/writer.h"
#include "tests/fakeworld/world_state.h"

namespace fakeworld {

using mirvane::json::Layout;
using mirvane::json::Writer;

// Builds the file sets of the linux and windows-x64 runtimes, serves each file and each file
// manifest by hash, and writes the listing of all runtime keys. Only those two keys get files.
void build_runtime(World::State& s, const WorldOptions& o) {
  const std::string java = o.java.empty() ? machine_java() : o.java;
  // The linux java is a shell script that execs the chosen java binary with all of its arguments.
  const std::string script = "#!/bin/sh\nexec '" + java + "' \"$@\"\n";
  const std::string modules = filler("fake runtime modules", 4096);
  const std::string license = "Fake runtime license text.\n";
  const std::string release = "JAVA_VERSION=\"21.0.7\"\nIMPLEMENTOR=\"fakeworld\"\n";
  auto entry = [](std::string path, std::string type, std::string bytes = {}, bool executable = false,
                  std::string target = {}, bool with_lzma = false) {
    RuntimeFileSpec f;
    f.path = std::move(path);
    f.type = std::move(type);
    f.bytes = std::move(bytes);
    f.executable = executable;
    f.target = std::move(target);
    f.with_lzma = with_lzma;
    return f;
  };
  // Both platforms share these entries: directories, one license file, a relative link from
  // java.desktop to java.base's LICENSE, and lib/modules, the only entry with an lzma form.
  auto common = [&]() {
    std::vector<RuntimeFileSpec> f;
    f.push_back(entry("bin", "directory"));
    f.push_back(entry("legal", "directory"));
    f.push_back(entry("legal/java.base", "directory"));
    f.push_back(entry("legal/java.base/LICENSE", "file", license));
    f.push_back(entry("legal/java.desktop", "directory"));
    f.push_back(entry("legal/java.desktop/LICENSE", "link", "", false, "../java.base/LICENSE"));
    f.push_back(entry("lib", "directory"));
    f.push_back(entry("lib/modules", "file", modules, false, "", true));
    f.push_back(entry("release", "file", release));
    return f;
  };
  auto with_extras = [&](std::vector<RuntimeFileSpec> files) {
    for (const WorldOptions::ExtraRuntimeEntry& e : o.extra_runtime_entries)
      files.push_back(entry(e.path, e.type, e.bytes, e.executable, e.target));
    return files;
  };
  std::vector<RuntimeFileSpec> linux_files = with_extras(common());
  // Missing leaves bin/java out and Runs marks it executable; any other value keeps the file but
  // not executable.
  if (o.runtime_java != WorldOptions::RuntimeJava::Missing)
    linux_files.push_back(entry("bin/java", "file", script, o.runtime_java == WorldOptions::RuntimeJava::Runs));
  std::vector<RuntimeFileSpec> windows_files = with_extras(common());
  // The windows runtime has java.exe and javaw.exe, both always executable, and no bin/java.
  windows_files.push_back(entry("bin/java.exe", "file", "MZ fake java.exe\n", true));
  windows_files.push_back(entry("bin/javaw.exe", "file", "MZ fake javaw.exe\n", true));

  Writer list(Layout::Pretty);
  list.begin_object();
  const std::vector<std::string> keys = {"gamecore", "linux", "linux-i386", "mac-os", "windows-x64", "windows-x86"};
  for (const std::string& key : keys) {
    std::vector<RuntimeFileSpec>* files =
        key == "linux" ? &linux_files : key == "windows-x64" ? &windows_files : nullptr;
    Published manifest;
    if (files != nullptr) {
      // Sorting in place sets the order of the manifest's keys and of the copy stored in
      // runtime_files.
      std::sort(files->begin(), files->end(), [](auto& a, auto& b) { return a.path < b.path; });
      Writer w(Layout::Pretty);
      w.begin_object();
      w.key("files");
      w.begin_object();
      for (RuntimeFileSpec& f : *files) {
        w.key(f.path);
        w.begin_object();
        if (f.type == "file") {
          // Takes the text after the last '/', so "lib/modules" gives "modules". With no '/',
          // rfind gives npos and npos + 1 wraps to 0, so "release" keeps its whole path.
          std::string base = f.path.substr(f.path.rfind('/') + 1);
          // A name that is empty, "." or ".." falls back to "file", so the published URL keeps a
          // usable last segment.
          if (base.empty() || base == "." || base == "..") base = "file";
          Published raw = s.publish_by_hash(s.launcher_meta, "launcher-meta", "objects", base, f.bytes,
                                            "application/octet-stream");
          f.sha1 = raw.sha1;
          f.url = raw.url;
          w.key("downloads");
          w.begin_object();
          if (f.with_lzma) {
            // The lzma form is plain text naming the path, not compressed data. It is served and
            // listed so that the manifest carries both forms.
            f.lzma_bytes = "fakeworld: the launcher fetches the raw form only\n" + f.path + "\n";
            Published lz = s.publish_by_hash(s.launcher_meta, "launcher-meta", "objects", base, f.lzma_bytes,
                                             "application/octet-stream");
            f.lzma_sha1 = lz.sha1;
            f.lzma_url = lz.url;
            w.key("lzma");
            file_ref(w, lz.sha1, lz.size, lz.url);
          }
          w.key("raw");
          // unknown_sizes zeroes only the raw size; the lzma size stays real.
          file_ref(w, raw.sha1, o.unknown_sizes ? 0 : raw.size, raw.url);
          w.end_object();
          w.key("executable");
          w.boolean(f.executable);
        }
        if (f.type == "link") {
          w.key("target");
          w.string(f.target);
        }
        w.key("type");
        w.string(f.type);
        w.end_object();
      }
      w.end_object();
      w.end_object();
      s.runtime_manifest_bytes[key] = w.take();
      manifest = s.publish_by_hash(s.launcher_meta, "launcher-meta", "packages", "manifest.json",
                                   s.runtime_manifest_bytes[key], kJson);
      s.runtime_manifests[key] = manifest;
      // Copied after the loop has filled sha1, url and the lzma fields, so the stored files carry
      // their download addresses.
      s.runtime_files[key] = *files;
    }
    list.key(key);
    list.begin_object();
    for (const char* component : {"java-runtime-delta", "jre-legacy"}) {
      list.key(component);
      list.begin_array();
      // A platform with files gets one entry, under the component equal to World::kJavaComponent
      // only; every other component stays an empty array.
      if (files != nullptr && std::string(component) == World::kJavaComponent) {
        list.begin_object();
        list.key("availability");
        list.begin_object();
        list.key("group");
        list.u64(key == "linux" ? 7419 : 312);
        list.key("progress");
        list.u64(100);
        list.end_object();
        list.key("manifest");
        file_ref(list, manifest.sha1, manifest.size, manifest.url);
        list.key("version");
        list.begin_object();
        list.key("name");
        list.string("21.0.7");
        list.key("released");
        list.string("2025-05-19T08:30:12+00:00");
        list.end_object();
        list.end_object();
      }
      list.end_array();
    }
    list.end_object();
  }
  list.end_object();
  s.runtime_list_bytes = list.take();
  s.publish(s.launcher_meta, "launcher-meta", World::kRuntimeListPath, s.runtime_list_bytes, kJson);
  // Like the version manifest, the listing is served at a fixed path, so its Published is
  // assembled from that URL and the bytes' own hash and size.
  s.runtime_list = {s.launcher_meta.url(World::kRuntimeListPath), sha1_hex(s.runtime_list_bytes),
                    s.runtime_list_bytes.size()};
}

}  // namespace fakeworld
