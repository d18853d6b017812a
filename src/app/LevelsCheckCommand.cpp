// glimmerdale levels check: every content file, each problem on its own line.
#include "app/Commands.h"

#include "level/ContentCheck.h"
#include "platform/Log.h"

#include <spdlog/spdlog.h>

#include <ostream>

namespace glimmerdale::app {

int RunLevelsCheck(const CommonOptions&, std::ostream& out) {
  // The problems are printed once, by the checker; the log would only repeat them.
  spdlog::set_level(spdlog::level::off);
  int problems = Quillet::Scripts::Level::CheckContent(out);
  return problems == 0 ? 0 : 1;
}

}  // namespace glimmerdale::app
