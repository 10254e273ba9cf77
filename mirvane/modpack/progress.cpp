/*
 * Writes a progress event as compact JSON and works out a percentage from the finished and total
 * counts.
 */
#include "mirvane/modpack/progress.h"

#include <cmath>

#include "mirvane/json/writer.h"

namespace mirvane::modpack {

std::string progress_event_json(const SyncProgress& progress) {
  json::Writer w(json::Layout::Compact);
  w.begin_object();
  w.key("component");
  w.string(progress.component);
  w.key("current");
  w.u64(progress.current);
  w.key("message");
  w.string(progress.message);
  w.key("percentage");
  // An absent or non-finite percentage is written as null.
  if (progress.percentage && std::isfinite(*progress.percentage)) {
    w.f64(*progress.percentage);
  } else {
    w.null();
  }
  w.key("total");
  w.u64(progress.total);
  w.end_object();
  return w.take();
}

std::optional<double> progress_percentage(std::uint64_t current, std::uint64_t total) {
  // Worked out in float and then widened, so the value carries float precision; 0 of 0 gives NaN
  // and so none.
  const float share = static_cast<float>(current) / static_cast<float>(total) * 100.0f;
  if (std::isnan(share)) return std::nullopt;
  return static_cast<double>(share);
}

}  // namespace mirvane::modpack
