/*
 * Runs the client processors of an installer-based loader profile, each as a Java child process
 * started from the runtime folder named by the profile's component. run_processors walks
 * profile.processors in order, skips those runs_on_client rejects or already marked success, and
 * stops at the first failure. For each one, run_one builds a classpath from Maven coordinates
 * under root/"libraries", reads Main-Class from the processor jar's manifest, and resolves every
 * argument: "[coordinate]" becomes a library file and "{KEY}" becomes the client value of
 * profile.data. success is set on the profile's own processor, so running again with the same
 * profile skips the finished ones.
 */
#include "mirvane/install/processors.h"

#include "mirvane/archive/jar.h"
#include "mirvane/core/maven.h"
#include "mirvane/install/install_game.h"
#include "platform/checked_join.h"
#include "platform/process.h"
#include "platform/utf8.h"

namespace mirvane::install {

namespace fs = std::filesystem;

namespace {

using DataMap = std::unordered_map<std::string, metadata::version_json::Data>;

// The coordinate's file below the libraries folder, or nothing.
std::optional<fs::path> library_file(std::string_view coordinate, const fs::path& libraries_dir) {
  // A coordinate that does not resolve, or a path that leaves the libraries folder, gives nothing
  // rather than an error.
  auto relative = maven_name_to_path(coordinate);
  if (!relative) return std::nullopt;
  auto joined = ostrel::checked_join(libraries_dir, *relative);
  if (!joined) return std::nullopt;
  return std::move(*joined);
}

std::string path_text(const fs::path& p) { return ostrel::utf8_lossy(p.string()); }

// "[coordinate]" as the coordinate's file, or the text unchanged.
std::string bracketed(std::string_view text, const fs::path& libraries_dir) {
  // Strips the first and last character, so "[a:b:1]" is looked up as "a:b:1". If it does not
  // resolve, the text stays as written, brackets included.
  if (text.size() < 2) return std::string(text);
  auto file = library_file(text.substr(1, text.size() - 2), libraries_dir);
  return file ? path_text(*file) : std::string(text);
}

ostrel::Result<void, MirvaneError> run_one(metadata::version_json::Processor& processor, const metadata::version_json::VersionMeta& profile,
                                           const Config& config, const fs::path& libraries_dir) {
  // Classpath coordinates that do not resolve are left out rather than failing. The host's
  // separator goes only between entries that were kept.
  const char separator = config.host.classpath_separator;
  std::string classpath;
  bool first = true;
  for (const auto& coordinate : processor.classpath) {
    auto entry = processor_classpath_entry(coordinate, libraries_dir);
    if (!entry) continue;
    if (!first) classpath += separator;
    classpath += *entry;
    first = false;
  }

  // Unlike classpath entries, the processor jar must resolve: a bad coordinate or an escaping path
  // fails the processor.
  auto relative = maven_name_to_path(processor.jar);
  if (!relative) return ostrel::fail(std::move(relative).error());
  auto jar = ostrel::checked_join(libraries_dir, *relative);
  if (!jar) return ostrel::fail(MirvaneError::io(jar.error()));
  auto manifest = archive::read_jar_text_entry(*jar, "META-INF/MANIFEST.MF");
  if (!manifest) return ostrel::fail(std::move(manifest).error());
  auto main_class = read_main_class(*manifest);
  if (!main_class) return ostrel::fail(std::move(main_class).error());

  ostrel::SpawnOptions spawn;
  // Without java_version the component is empty, and the program is taken from runtimes_dir/"bin"
  // directly.
  const metadata::version_json::JavaVersion java = profile.java_version.value_or(metadata::version_json::JavaVersion{"", 0});
  spawn.program = config.runtimes_dir() / java.component / "bin" / std::string(config.host.java_program);
  // The processor jar goes last on the classpath, after its own entries, and the main class
  // follows it.
  spawn.args = {"-cp", classpath + separator + path_text(*jar), *main_class};
  for (const auto& arg : processor.args) spawn.args.push_back(resolve_processor_arg(arg, profile.data, libraries_dir));
  spawn.pipe_stdout = true;
  spawn.pipe_stderr = true;

  auto child = ostrel::spawn_process(spawn);
  if (!child) return ostrel::fail(MirvaneError::io(child.error().display()));
  // stdout is discarded and only stderr is kept. A nonzero exit fails with "Processor failed: "
  // followed by that stderr.
  auto output = ostrel::collect_output(*child, /*keep_stdout=*/false);
  if (!output) return ostrel::fail(MirvaneError::io(output.error().display()));
  if (output->status != 0) return ostrel::fail(MirvaneError::fail("Processor failed: " + ostrel::utf8_lossy(output->err)));
  processor.success = true;
  return {};
}

}  // namespace

// The same lookup as library_file, given as UTF-8 text for a classpath.
std::optional<std::string> processor_classpath_entry(std::string_view coordinate, const fs::path& libraries_dir) {
  auto file = library_file(coordinate, libraries_dir);
  if (!file) return std::nullopt;
  return path_text(*file);
}

std::string resolve_processor_arg(std::string_view text, const std::optional<DataMap>& data,
                                  const fs::path& libraries_dir) {
  // Text shorter than two characters is returned as is.
  if (text.size() < 2) return std::string(text);
  if (text.front() == '[') return bracketed(text, libraries_dir);
  // "{KEY}" is looked up in data with its braces stripped. An unknown key leaves the text as
  // written. A value that itself starts with '[' is resolved as a coordinate, and any other value
  // is used literally.
  if (text.front() == '{' && data && !data->empty()) {
    auto it = data->find(std::string(text.substr(1, text.size() - 2)));
    if (it == data->end()) return std::string(text);
    const std::string& value = it->second.client;
    if (!value.empty() && value.front() == '[') return bracketed(value, libraries_dir);
    return value;
  }
  return std::string(text);
}

// Finds the first line that begins with "Main-Class:", with "\r" removed before "\n", and takes
// the text after its last colon. For "Main-Class: a.B" the value " a.B" is trimmed to "a.B", and a
// blank value gives "".
ostrel::Result<std::string, MirvaneError> read_main_class(std::string_view manifest) {
  static constexpr std::string_view kKey = "Main-Class:";
  std::size_t start = 0;
  // The condition start <= size lets the last segment after a final newline be read. The loop
  // breaks once no newline follows.
  while (start <= manifest.size()) {
    std::size_t end = manifest.find('\n', start);
    std::string_view line = manifest.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.substr(0, kKey.size()) == kKey) {
      std::string_view value = line.substr(line.rfind(':') + 1);
      const std::size_t b = value.find_first_not_of(" \t\r\n\f\v");
      if (b == std::string_view::npos) return std::string();
      const std::size_t e = value.find_last_not_of(" \t\r\n\f\v");
      return std::string(value.substr(b, e - b + 1));
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return ostrel::fail(MirvaneError::not_found("Main-Class of processor"));
}

ostrel::Result<void, MirvaneError> run_processors(metadata::version_json::VersionMeta& profile, const Config& config) {
  // A profile without processors has nothing to run. Processors without data fail with NotFound
  // before any of them starts.
  if (!profile.processors) return {};
  if (!profile.data) return ostrel::fail(MirvaneError::not_found("Forge Installer Data"));
  const fs::path libraries_dir = config.root_dir / "libraries";
  for (auto& processor : *profile.processors) {
    if (!processor.runs_on_client() || processor.success) continue;
    if (auto r = run_one(processor, profile, config, libraries_dir); !r) return r;
  }
  return {};
}

// The step form of run_processors, taking the configuration from the install context.
StepResult run_processors_step(const InstallContext& ctx, metadata::version_json::VersionMeta& profile) {
  return run_processors(profile, ctx.config);
}

}  // namespace mirvane::install
