// Running redirar-tool from a test, quietly, for its exit status.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>

namespace tools_test {

// `redirar-tool arguments`, its output dropped: the exit status, or -1 when it did not exit.
inline int Tool(const std::string& arguments) {
  const std::string command = "'" REDIRAR_TOOL_BINARY "' " + arguments + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace tools_test
