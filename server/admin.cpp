#include "admin.h"

#include <spdlog/spdlog.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace Redirar::Server {
namespace {

constexpr std::size_t kMaxPromoImage = 4 * 1024 * 1024;

std::int64_t NowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The picture's media type from its first bytes; the game's decoder reads these two.
std::optional<std::string> ImageType(const std::string& bytes) {
  // Searching backwards from position 0 can match only at the start, so this is a prefix test; a
  // file shorter than the signature does not match.
  if (bytes.rfind("\x89PNG\r\n\x1a\n", 0) == 0) return "image/png";
  if (bytes.rfind("\xff\xd8\xff", 0) == 0) return "image/jpeg";
  return std::nullopt;
}

void Print(const Domain::Json& j) { std::printf("%s\n", j.dump(2).c_str()); }

// All checks come before the write, so a refused promotion leaves nothing in the store.
int AddPromo(const Http::AdminCommand& c, Store::Store& store) {
  std::ifstream in(c.image, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that cannot be opened has its fail bit set but not its end bit, and so is caught here.
  // An empty file gets past this and is refused for its type.
  if (!in.good() && !in.eof()) throw std::runtime_error("cannot read " + c.image);
  if (bytes.size() > kMaxPromoImage) throw std::runtime_error("the picture is larger than 4 MiB");
  auto type = ImageType(bytes);
  if (!type) throw std::runtime_error("the picture must be a PNG or JPEG file");
  std::string hex;
  hex.reserve(bytes.size() * 2);
  static const char* digits = "0123456789abcdef";
  // The bytes must be unsigned: as a negative char, 0x89 would shift to a negative index. Here it
  // gives "89".
  for (unsigned char b : bytes) {
    hex.push_back(digits[b >> 4]);
    hex.push_back(digits[b & 15]);
  }
  // Zero stands for a time not given: the start becomes now, and the end 30 days (2592000 s) after
  // the start.
  std::int64_t starts = c.starts ? c.starts : NowSeconds();
  std::int64_t ends = c.ends ? c.ends : starts + 30 * 86400;
  if (ends <= starts) throw std::runtime_error("--ends must lie after --starts");
  std::int64_t id = 0;
  store.Write([&](Store::StoreTx& tx) {
    id = tx.InsertPromo({0, c.title, c.body, c.target, c.duration_ms, c.after_ms, hex, *type, starts, ends});
  });
  Print({{"promo", id}, {"starts", starts}, {"ends", ends}, {"image_type", *type}});
  return 0;
}

}  // namespace

int RunAdmin(const Http::AdminCommand& c, Domain::Game& game, Store::Store& store) {
  try {
    if (c.name == "promo-add") return AddPromo(c, store);
    if (c.name == "promo-end") {
      bool ended = false;
      store.Write([&](Store::StoreTx& tx) { ended = tx.EndPromo(c.id, NowSeconds()); });
      if (!ended) throw Domain::Refusal(404, "no running promotion " + std::to_string(c.id));
      Print({{"promo", c.id}, {"ended", true}});
      return 0;
    }
    Domain::Reply r = c.name == "player"           ? game.ShowPlayer(c.id)
                      : c.name == "grant-coins"    ? game.GrantCoins(c.id, c.amount, c.reason)
                      : c.name == "grant-trophies" ? game.GrantTrophies(c.id, c.trophies, c.reason)
                                                   : game.GrantFuel(c.id, c.amount, c.reason);
    Print(r.body);
    return 0;
  } catch (const Domain::Refusal& e) {
    spdlog::error("{}", e.what());
    return 1;
  } catch (const std::exception& e) {
    spdlog::error("{}", e.what());
    return 1;
  }
}

int RunMaintenance(const std::string& state, Store::Store& store) {
  store.Write([&](Store::StoreTx& tx) { tx.SetSetting("maintenance", state); });
  Print({{"maintenance", state}});
  return 0;
}

}  // namespace Redirar::Server
