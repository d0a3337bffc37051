/*
 * Matches the path, query cut off, against fixed routes first and lets the caller's facts settle
 * the rest.
 */
#include "http/inline_routes.h"

#include <string>

#include "web/board_pages.h"

namespace Redirar::Server::Http {

bool AnsweredWithoutStore(std::string_view target, const InlineFacts& facts) {
  const std::string path(target.substr(0, target.find('?')));
  if (path == "/metrics") return true;
  if (path == "/healthz") return false;
  const bool page = facts.pages && Web::BoardPages::IsPublicPath(path);
  // Off the public pages only a refusal skips the store: /finishedraces gives true with wrong
  // credentials, false with right ones.
  if (!page) return !facts.credentials_ok;
  return facts.maintenance_known &&
         (path == "/" || path == "/boards/static/board.css" || path == "/boards/static/board.js");
}

}  // namespace Redirar::Server::Http
