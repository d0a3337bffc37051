// Text from outside (nicknames above all: players type them) only ever reaches a page
// through EscapeHtml, which makes it inert in element content and in quoted attribute
// values alike.
#pragma once

#include <string>
#include <string_view>

namespace Redirar::Server::Web {

// & < > " ' become character references; bytes that are not valid UTF-8 and control
// characters other than tab and newline become U+FFFD, so a page is always valid UTF-8.
std::string EscapeHtml(std::string_view text);

}  // namespace Redirar::Server::Web
