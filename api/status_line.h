#pragma once
#include <string_view>

namespace Redirar {

// The client's own code: no reply status could be read.
inline constexpr int kNoStatusCode = 599;

// The first three digits of a status line whose first digit is 1 to 5
// ("HTTP/1.1 201 Created" gives 201); kNoStatusCode when there is none.
int StatusCodeFromStatusLine(std::string_view statusLine);

}  // namespace Redirar
