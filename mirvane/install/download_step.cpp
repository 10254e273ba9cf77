// Step 12 of the install: the files still to download, through the download engine, with the
// progress events.
#include "mirvane/install/steps.h"
#include "platform/utf8.h"

namespace mirvane::install {

// Gives an empty callback when there is no emitter or nobody listens to SingleDownloadProgress.
// Otherwise the callback emits, for each chunk, the destination as lossy UTF-8, the bytes received
// and the content length.
std::function<void(const net::ChunkProgress&)> single_download_progress(GameEventEmitter* emitter) {
  if (!emitter || !emitter->has_listeners(EmitterEvent::SingleDownloadProgress)) return {};
  return [emitter](const net::ChunkProgress& c) {
    emitter->emit(SingleDownloadProgress{ostrel::utf8_lossy(c.spec.dest.native()), c.received, c.content_length});
  };
}

StepResult download_files(const InstallContext& ctx, std::vector<DownloadJob> jobs) {
  std::vector<net::DownloadSpec> specs;
  std::vector<DownloadKind> kinds;
  specs.reserve(jobs.size());
  kinds.reserve(jobs.size());
  // The specs are moved out of `jobs`, which is taken by value. `kinds` keeps the same indices as
  // `specs`, so `kinds[d.index]` in the file-done callback finds the finished file's kind.
  for (auto& job : jobs) {
    specs.push_back(std::move(job.spec));
    kinds.push_back(job.kind);
  }

  net::EngineOptions options = ctx.options.downloads;
  // The configuration's client replaces the engine's only when the configuration has one.
  if (ctx.config.client) options.client = ctx.config.client;

  GameEventEmitter* emitter = ctx.emitter;
  net::DownloadCallbacks callbacks;
  if (emitter) {
    // Captures `kinds` and `emitter` by reference. That holds only because run_downloads returns
    // before this function does.
    callbacks.on_file_done = [&](const net::FileDone& d) {
      emitter->emit(MultipleDownloadProgress{ostrel::utf8_lossy(d.spec.dest.native()), d.done, d.total,
                                             std::string(download_kind_name(kinds[d.index]))});
    };
  }
  callbacks.on_chunk = single_download_progress(emitter);
  callbacks.on_result = [](std::size_t, const net::DownloadResult& r) { return r.ok(); };

  auto results = net::run_downloads(std::move(specs), options, callbacks);
  // The first failed result in result order ends the step with its error, and any later failures
  // are dropped.
  for (auto& r : results) {
    if (!r) return ostrel::fail(std::move(r).error());
  }
  return {};
}

}  // namespace mirvane::install
