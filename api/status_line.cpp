#include "api/status_line.h"

namespace Redirar {

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

int StatusCodeFromStatusLine(std::string_view line) {
  // The first run of a digit 1-5 followed by two digits anywhere in the line, as the
  // pattern ([1-5]\d{2}) finds it; the version's "1.1" does not match, so the code wins.
  for (std::size_t i = 0; i + 2 < line.size(); ++i) {
    if (line[i] >= '1' && line[i] <= '5' && IsDigit(line[i + 1]) && IsDigit(line[i + 2]))
      return (line[i] - '0') * 100 + (line[i + 1] - '0') * 10 + (line[i + 2] - '0');
  }
  return kNoStatusCode;
}

}  // namespace Redirar
