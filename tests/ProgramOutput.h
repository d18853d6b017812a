#pragma once
// Runs a shell command and returns what it wrote on standard output; `status` is its exit
// status (-1 when it could not start or was ended by a signal).
#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace test_support {

inline std::string ProgramOutput(const std::string& cmd, int& status) {
  std::string out;
  status = -1;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return out;
  std::array<char, 4096> buf{};
  for (size_t n; (n = std::fread(buf.data(), 1, buf.size(), p)) > 0;) out.append(buf.data(), n);
  const int raw = ::pclose(p);
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return out;
}

}  // namespace test_support
