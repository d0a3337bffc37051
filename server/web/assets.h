// The style sheet and the script of the pages, served by the server itself so a page
// loads nothing from anywhere else. The pages work without the script; it only swaps
// the board in place when paging or filtering, so the map stays where it is.
#pragma once

#include <string_view>

namespace Redirar::Server::Web {

std::string_view BoardStyleSheet();
std::string_view BoardScript();

}  // namespace Redirar::Server::Web
