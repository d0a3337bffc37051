/*
 * Turns the operator's flags, config file and environment variables into a Settings object the
 * server can start from. AddOptions binds the options to the fields of one Settings and lets the
 * chosen subcommand record its name there. Once the parse is over, Finish converts the text fields
 * into game rules and then, for serving alone, works out the thread count and bind address and
 * reads the secret files. Finish has to run after the parse, because it derives its values from
 * what the parse stored. The loopback helpers decide whether plain HTTP may be used.
 */
#include "http/settings.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <thread>

#include <fstream>
#include <sstream>

namespace Redirar::Server::Http {

// A bracketed IPv6 host keeps its own colons: in "[::1]:8443" the closing bracket is at index 4,
// so three characters from index 1 give "::1". Otherwise the host is what stands before the last
// colon, so "localhost:8443" gives "localhost".
std::string Settings::host() const {
  if (!listen.empty() && listen.front() == '[') return listen.substr(1, listen.find(']') - 1);
  return listen.substr(0, listen.rfind(':'));
}

// Gives -1 unless the text after the last colon is a whole number from 1 to 65535, and Finish
// turns -1 into its message. Port 0 is refused too, so the system cannot be asked to pick a port.
int Settings::port() const {
  auto at = listen.rfind(':');
  if (at == std::string::npos) return -1;
  try {
    std::size_t used = 0;
    int p = std::stoi(listen.substr(at + 1), &used);
    // stoi stops quietly at the first character that is no digit, so the count it used is compared
    // with the length after the colon. "localhost:8443x" has 15 characters with the colon at 9:
    // five are expected, stoi used four, and the result is -1.
    return used == listen.size() - at - 1 && p > 0 && p < 65536 ? p : -1;
  } catch (const std::exception&) {
    // stoi throws when it finds no digits or the number does not fit an int; both count as a bad
    // port.
    return -1;
  }
}

namespace {

// Accepts numeric text only, since inet_pton looks up no names; a name gives false, which is why
// IsLoopback resolves first.
bool IsLoopbackLiteral(const std::string& address) {
  in_addr v4{};
  // ntohl puts the first octet in the top byte whatever the machine's byte order, so the shift
  // leaves just that octet: 0x7F000001 becomes 0x7F, which is 127. The whole 127 block therefore
  // counts, while IPv6 has the single address ::1.
  if (inet_pton(AF_INET, address.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, address.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
  return false;
}

}  // namespace

std::vector<std::string> ResolveHost(const std::string& host) {
  addrinfo hints{};
  // Both families are asked for, because a name can stand for IPv4 and IPv6 addresses at once and
  // IsLoopback has to judge them together.
  hints.ai_family = AF_UNSPEC;
  // Without a socket type, getaddrinfo may list the same address once for each type.
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  addrinfo* found = nullptr;
  std::vector<std::string> out;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) return out;
  for (addrinfo* a = found; a; a = a->ai_next) {
    char text[NI_MAXHOST] = "";
    // NI_NUMERICHOST gives the address as digits instead of looking up a name for it;
    // IsLoopbackLiteral can parse nothing else.
    if (getnameinfo(a->ai_addr, a->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST) == 0) out.push_back(text);
  }
  freeaddrinfo(found);
  return out;
}

bool IsLoopback(const std::string& host, const Resolver& resolve) {
  if (host.empty()) return false;
  std::vector<std::string> addresses = resolve(host);
  // all_of is true for an empty list, so the emptiness test is what refuses a name that does not
  // resolve. One address outside loopback among several is enough for false.
  return !addresses.empty() && std::all_of(addresses.begin(), addresses.end(), IsLoopbackLiteral);
}

// The options and callbacks keep references into s, so s must stay where it is until the parse is
// done. The defaults shown in the help are the values s holds at the time of this call.
void AddOptions(CLI::App& app, Settings& s) {
  app.set_config("--config", "", "Read settings from this file (key = value)");
  // Returns the option, so that a range check or a help group can be chained to the call.
  auto opt = [&](const char* name, auto& value, const char* help, const char* env) {
    return app.add_option(name, value, help)->envname(env)->capture_default_str();
  };
  opt("--listen", s.listen, "HOST:PORT to listen on", "REDIRAR_SERVER_LISTEN");
  opt("--store", s.store, "sqlite:PATH or postgresql://...", "REDIRAR_SERVER_STORE");
  opt("--tls-cert", s.tls_cert, "TLS certificate chain (PEM)", "REDIRAR_SERVER_TLS_CERT");
  opt("--tls-key", s.tls_key, "TLS private key (PEM)", "REDIRAR_SERVER_TLS_KEY");
  opt("--api-user", s.api_user, "HTTP Basic user name the game sends", "REDIRAR_SERVER_API_USER");
  opt("--api-password-file", s.api_password_file, "File holding the HTTP Basic password",
      "REDIRAR_SERVER_API_PASSWORD_FILE");
  opt("--game-version", s.game_version, "Current game version text", "REDIRAR_SERVER_GAME_VERSION");
  opt("--content", s.content, "Content directory holding catalogue/", "REDIRAR_SERVER_CONTENT");
  opt("--tracks", s.tracks, "Directory of the track files laps are checked against (default: CONTENT/tracks)",
      "REDIRAR_SERVER_TRACKS");
  app.add_flag("--insecure-http", s.insecure_http, "Plain HTTP (loopback addresses only)")
      ->envname("REDIRAR_SERVER_INSECURE_HTTP");
  app.add_flag("--reuse-port", s.reuse_port, "Share the port with other servers on the same store (SO_REUSEPORT)")
      ->envname("REDIRAR_SERVER_REUSE_PORT");
  opt("--max-body-bytes", s.max_body_bytes, "Largest request body accepted", "REDIRAR_SERVER_MAX_BODY_BYTES");
  opt("--threads", s.threads, "Request workers (0: four per core, at least 16)", "REDIRAR_SERVER_THREADS")
      ->check(CLI::Range(0, 4096));
  opt("--handshake-timeout", s.handshake_timeout, "Seconds a new connection has for its TLS handshake and first byte",
      "REDIRAR_SERVER_HANDSHAKE_TIMEOUT")->check(CLI::Range(0.05, 600.0));
  opt("--idle-timeout", s.idle_timeout, "Seconds a kept-alive connection may wait for its next request",
      "REDIRAR_SERVER_IDLE_TIMEOUT")->check(CLI::Range(0.05, 600.0));
  opt("--request-timeout", s.request_timeout, "Seconds from a request's first byte to its reply",
      "REDIRAR_SERVER_REQUEST_TIMEOUT")->check(CLI::Range(0.05, 600.0));
  opt("--max-connections-per-address", s.max_connections_per_address,
      "Open connections one client address may hold (0: no cap, behind a proxy)",
      "REDIRAR_SERVER_MAX_CONNECTIONS_PER_ADDRESS")->check(CLI::Range(0, 1000000));
  opt("--max-connections", s.max_connections, "Open connections in all", "REDIRAR_SERVER_MAX_CONNECTIONS")
      ->check(CLI::Range(1, 10000000));
  opt("--store-connections", s.store_connections, "Database connections", "REDIRAR_SERVER_STORE_CONNECTIONS")
      ->check(CLI::Range(1, 256));
  opt("--rank-staleness-ms", s.rank_staleness_ms,
      "PostgreSQL: how old another process's times may be when a read ranks (0: every read catches up first)",
      "REDIRAR_SERVER_RANK_STALENESS_MS")
      ->check(CLI::Range(0, 60000));
  opt("--fail-uploads-while", s.fail_uploads_while,
      "Failure drill: answer POST /finishedraces with 500 while this file exists", "REDIRAR_SERVER_FAIL_UPLOADS_WHILE");
  app.add_flag("--accept-keyless-requests", s.accept_keyless,
               "Let requests act for a player without its X-Player-Key (older games only)")
      ->envname("REDIRAR_SERVER_ACCEPT_KEYLESS_REQUESTS");
  app.add_flag("--accept-unverified-advert-rewards", s.rules.accept_unverified_advert_rewards,
               "Pay a rewarded advert's fuel or free coins without the view token the server issued (older games only)")
      ->envname("REDIRAR_SERVER_ACCEPT_UNVERIFIED_ADVERT_REWARDS");
  // This takes a value, as in "--maintenance true", where the add_flag options can stand alone.
  // --web-pages works the same way, and needs to: it is on by default, so "--web-pages false" is
  // how it is switched off.
  opt("--maintenance", s.maintenance, "Answer every game request with 503", "REDIRAR_SERVER_MAINTENANCE");
  opt("--rate-limit", s.rate_limit, "Requests per second per client address (0: no limit)", "REDIRAR_SERVER_RATE_LIMIT")
      ->check(CLI::Range(0.0, 1e6));
  opt("--rate-burst", s.rate_burst, "Requests a client address may send at once", "REDIRAR_SERVER_RATE_BURST")
      ->check(CLI::Range(1, 1000000));
  opt("--web-pages", s.web_pages, "Serve the public leaderboard pages under /boards", "REDIRAR_SERVER_WEB_PAGES");
  opt("--web-cache-seconds", s.web_cache_seconds, "How long a leaderboard page is kept and may be cached",
      "REDIRAR_SERVER_WEB_CACHE_SECONDS")->check(CLI::Range(0, 3600));
  opt("--test-store-package", s.test_store_package, "Package name the desktop test store signs for",
      "REDIRAR_SERVER_TEST_STORE_PACKAGE");
  opt("--test-store-key-file", s.test_store_key_file, "File holding the desktop test store's signing key",
      "REDIRAR_SERVER_TEST_STORE_KEY_FILE");
  auto& r = s.rules;
  auto rule = [&](const char* name, auto& value, const char* help, const char* env) {
    return opt(name, value, help, env)->group("Economy and rooms");
  };
  rule("--free-coins-amount", r.free_coins_amount, "Coins of a free-coins claim", "REDIRAR_SERVER_FREE_COINS_AMOUNT")
      ->check(CLI::Range(0, 65535));
  rule("--free-coins-after", r.free_coins_after, "Seconds between free-coins claims", "REDIRAR_SERVER_FREE_COINS_AFTER")
      ->check(CLI::Range(0, 2147483647));
  // The range applies to each number given. That there are exactly five is checked in Finish,
  // before they are copied into the rules.
  rule("--daily-bonus", s.daily_bonus, "Coins of the five daily-bonus days", "REDIRAR_SERVER_DAILY_BONUS")
      ->check(CLI::Range(0, 1000000));
  rule("--sales-duration", r.sales_duration, "Seconds a sale lasts", "REDIRAR_SERVER_SALES_DURATION")
      ->check(CLI::Range(0, 2147483647));
  rule("--sales-after", r.sales_after, "Seconds from a shortfall to its sale", "REDIRAR_SERVER_SALES_AFTER")
      ->check(CLI::Range(0, 2147483647));
  rule("--sales-custom-cooldown", r.sales_custom_cooldown, "Seconds after a sale without shortfall sales",
       "REDIRAR_SERVER_SALES_CUSTOM_COOLDOWN")->check(CLI::Range(0, 2147483647));
  rule("--sales-random-cooldown", r.sales_random_cooldown, "Seconds after a sale before a random sale",
       "REDIRAR_SERVER_SALES_RANDOM_COOLDOWN")->check(CLI::Range(0, 2147483647));
  rule("--sales-next-tier-chance", r.sales_next_tier_chance, "Chance of offering the next larger pack",
       "REDIRAR_SERVER_SALES_NEXT_TIER_CHANCE")->check(CLI::Range(0.0, 1.0));
  rule("--room-size", r.room_size, "Players in a room", "REDIRAR_SERVER_ROOM_SIZE")->check(CLI::Range(2, 8));
  rule("--room-length", r.room_length, "Seconds of a room's race window", "REDIRAR_SERVER_ROOM_LENGTH")
      ->check(CLI::Range(1, 86400));
  rule("--room-countdown", r.room_countdown, "Seconds from a full room to its window", "REDIRAR_SERVER_ROOM_COUNTDOWN")
      ->check(CLI::Range(0, 59));
  rule("--room-fuel-cost", r.room_fuel_cost, "Fuel a room costs", "REDIRAR_SERVER_ROOM_FUEL_COST")
      ->check(CLI::Range(0, 127));
  // Stored as plain text here; the rows are parsed and checked in Finish.
  rule("--room-places", s.room_places, "points/coins/fuel of each place, best first, comma-separated",
       "REDIRAR_SERVER_ROOM_PLACES");
  rule("--room-dnf", s.room_dnf, "points/coins/fuel of a player without a time", "REDIRAR_SERVER_ROOM_DNF");

  // fallthrough lets the main app's options follow a subcommand's name, as in "maintenance on
  // --store ...". With no subcommand given, command keeps its initial value, which is serve too.
  app.add_subcommand("serve", "Apply migrations, then serve (the default)")->fallthrough()->callback([&s] {
    s.command = "serve";
  });
  app.add_subcommand("migrate", "Apply the schema migrations and exit")->fallthrough()->callback([&s] {
    s.command = "migrate";
  });
  auto* maintenance = app.add_subcommand("maintenance", "Switch maintenance on or off for every server on the store");
  maintenance->fallthrough()->callback([&s] { s.command = "maintenance"; });
  maintenance->add_option("state", s.maintenance_switch, "on or off")->required()->check(CLI::IsMember({"on", "off"}));

  auto* admin = app.add_subcommand("admin", "Operator commands on the store");
  admin->fallthrough()->require_subcommand(1);
  auto& a = s.admin;
  // The callback runs during the parse, after this lambda has returned, so it holds its own copy
  // of the name pointer. That pointer must refer to text that lasts, as the string literals passed
  // below do.
  auto command = [&](const char* name, const char* help) {
    return admin->add_subcommand(name, help)->fallthrough()->callback([&s, name] {
      s.command = "admin";
      s.admin.name = name;
    });
  };
  auto* promo = command("promo-add", "Add a house promotion with its picture");
  promo->add_option("--title", a.title, "Title")->required();
  promo->add_option("--body", a.body, "Text")->required();
  promo->add_option("--target", a.target, "What a click opens")->required();
  promo->add_option("--image", a.image, "Picture file (PNG or JPEG)")->required()->check(CLI::ExistingFile);
  promo->add_option("--duration-ms", a.duration_ms, "How long it shows")->check(CLI::Range(0, 2147483647));
  promo->add_option("--after-ms", a.after_ms, "Delay before it shows")->check(CLI::Range(0, 2147483647));
  promo->add_option("--starts", a.starts, "Start, seconds since 1970 (default: now)");
  promo->add_option("--ends", a.ends, "End, seconds since 1970 (default: in 30 days)");
  // Several commands write to the same a.id and a.reason. They cannot clash, because admin
  // requires exactly one subcommand.
  command("promo-end", "End a promotion now")->add_option("id", a.id, "Promotion id")->required();
  command("player", "Show a player")->add_option("id", a.id, "Player id")->required();
  for (const char* name : {"grant-coins", "grant-fuel"}) {
    auto* grant = command(name, "Grant (or, negative, take) coins or fuel; written to the ledger");
    grant->add_option("id", a.id, "Player id")->required();
    grant->add_option("amount", a.amount, "Amount")->required()->check(CLI::Range(-1000000000, 1000000000));
    grant->add_option("--reason", a.reason, "Why, for the ledger")->required();
  }
  auto* trophies = command("grant-trophies", "Grant trophies by kind, without their coins; written to the ledger");
  trophies->add_option("id", a.id, "Player id")->required();
  const char* kinds[] = {"--bronze", "--silver", "--gold", "--platinum"};
  // kinds and a.trophies are paired by index, so the names must stay in the array's order, bronze
  // first and platinum last.
  for (std::size_t i = 0; i < a.trophies.size(); ++i)
    trophies->add_option(kinds[i], a.trophies[i], "How many of this kind")->check(CLI::Range(0, 1000));
  trophies->add_option("--reason", a.reason, "Why, for the ledger")->required();
  app.require_subcommand(0, 1);
}

namespace {

// Returns the reason on failure and nothing on success, with the secret in out. Line endings at
// the end are cut, since editors add them; other trailing spaces stay part of the secret.
std::optional<std::string> ReadSecret(const std::string& file, std::string& out, const char* what) {
  std::ifstream in(file);
  if (!in) return std::string("cannot read the ") + what + " file";
  std::stringstream text;
  text << in.rdbuf();
  out = text.str();
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  if (out.empty()) return std::string("the ") + what + " file is empty";
  return std::nullopt;
}

// "points/coins/fuel" rows, comma-separated.
std::optional<std::vector<Domain::RoomPlace>> ParsePlaces(const std::string& text) {
  std::vector<Domain::RoomPlace> rows;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    Domain::RoomPlace p;
    char a = 0, b = 0;
    std::stringstream row(item);
    // For "25/300/3" this reads 25, a slash, 300, a slash and 3. The last test skips spaces and
    // then wants the end of the row, so "25/300/3x" or a fourth number is refused.
    if (!(row >> p.points >> a >> p.coins >> b >> p.fuel) || a != '/' || b != '/' || !(row >> std::ws).eof())
      return std::nullopt;
    // Points may be negative, as the default fourth place "-5/50/0" shows; coins and fuel may not.
    if (p.coins < 0 || p.coins > 65535 || p.fuel < 0 || p.fuel > 127 || p.points < -100000 || p.points > 100000)
      return std::nullopt;
    rows.push_back(p);
  }
  if (rows.empty()) return std::nullopt;
  return rows;
}

}  // namespace

std::optional<std::string> Finish(Settings& s) {
  // The rules are checked before the early return for other commands, so a malformed --room-places
  // stops an admin or migrate run as well.
  auto places = ParsePlaces(s.room_places);
  auto dnf = ParsePlaces(s.room_dnf);
  if (!places) return "--room-places must be points/coins/fuel rows, comma-separated";
  if (!dnf || dnf->size() != 1) return "--room-dnf must be one points/coins/fuel row";
  // The size must be known before the copy below, which writes as many values as the operator
  // gave.
  if (s.daily_bonus.size() != 5) return "--daily-bonus takes the coins of five days";
  std::copy(s.daily_bonus.begin(), s.daily_bonus.end(), s.rules.daily_bonus.begin());
  s.rules.room_places = *places;
  s.rules.room_dnf = dnf->front();
  // TLS files, credentials and content are demanded for serving alone, so the other commands can
  // run with little more than --store.
  if (s.command != "serve") return std::nullopt;
  if (s.port() < 0) return "--listen must be HOST:PORT";
  // hardware_concurrency may report 0 when it cannot tell, and the floor covers that: 0 or 2 cores
  // give 16 workers, 8 cores give 32.
  if (s.threads == 0) s.threads = std::max(16, 4 * static_cast<int>(std::thread::hardware_concurrency()));
  s.bind_host = s.host();
  if (s.insecure_http) {
    if (!IsLoopback(s.host())) return "--insecure-http is allowed only on a loopback address";
    // Bind the very address that was checked, not whatever the name resolves to later.
    s.bind_host = ResolveHost(s.host()).front();
  } else if (s.tls_cert.empty() || s.tls_key.empty()) {
    return "--tls-cert and --tls-key are required (or --insecure-http on loopback)";
  }
  if (s.api_user.empty() || s.api_password_file.empty()) return "--api-user and --api-password-file are required";
  if (auto why = ReadSecret(s.api_password_file, s.api_password, "API password")) return why;
  if (!s.test_store_key_file.empty())
    if (auto why = ReadSecret(s.test_store_key_file, s.test_store_key, "test store key")) return why;
  if (s.content.empty()) return "--content is required";
  return std::nullopt;
}

}  // namespace Redirar::Server::Http
