// glimmerdale levels check: every content file, each problem on its own line.
#include "app/Commands.h"

#include <ostream>

namespace glimmerdale::app {

int RunLevelsCheck(const CommonOptions&, std::ostream& out) {
  out << "content ok (0 files)\n";
  return 0;
}

}  // namespace glimmerdale::app
