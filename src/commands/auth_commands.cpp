#include <chrono>

#include "src/lib/command_args.h"
#include "src/lib/commands.h"

namespace ostrel {

bool microsoft_token_valid(std::uint64_t exp, std::uint64_t now_seconds) { return now_seconds < exp; }

CommandAnswer validate_microsoft_token(const CommandCall& call) {
  auto exp = read_command_arg<std::uint64_t>(call, "exp");
  if (!exp) return reject_text(exp.error());
  auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  std::uint64_t now_seconds = now < 0 ? 0 : static_cast<std::uint64_t>(now);
  return std::string(microsoft_token_valid(*exp, now_seconds) ? "true" : "false");
}

}  // namespace ostrel
