/*
 * Turns JSON bodies and plain text into checked values. A failed check throws a 400 Refusal that
 * names the field or the body, so callers get either a usable value or an exception and need no
 * error path of their own.
 */
#include "http/request_fields.h"

namespace Redirar::Server::Http {
namespace {

using Domain::Refusal;

[[noreturn]] void Bad(const std::string& what) { throw Refusal(400, what); }

// Returns a reference into `j`, which must outlive it; the same holds for ObjectField and
// ArrayField.
const Json& Required(const Json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end()) Bad(std::string("missing field ") + key);
  return *it;
}

std::int64_t IntOf(const Json& v, const std::string& name, std::int64_t min, std::int64_t max) {
  // Goes by how the number is written: 1.0 is refused although its value is whole.
  if (!v.is_number_integer()) Bad(name + " must be an integer");
  std::int64_t n = 0;
  if (v.is_number_unsigned()) {
    auto u = v.get<std::uint64_t>();
    // Compared while still unsigned, because 18446744073709551615 would turn into -1 in the cast
    // and could then pass the lower bound.
    if (u > static_cast<std::uint64_t>(max)) Bad(name + " is out of range");
    n = static_cast<std::int64_t>(u);
  } else {
    n = v.get<std::int64_t>();
  }
  if (n < min || n > max) Bad(name + " is out of range");
  return n;
}

}  // namespace

Json ParseObject(const std::string& body) {
  // With exceptions switched off, a syntax error comes back as a discarded value and becomes a
  // Refusal like the others.
  Json j = Json::parse(body, nullptr, false);
  if (j.is_discarded()) Bad("body is not valid JSON");
  if (!j.is_object()) Bad("body must be a JSON object");
  return j;
}

std::int64_t IntField(const Json& j, const char* key, std::int64_t min, std::int64_t max) {
  return IntOf(Required(j, key), key, min, max);
}

// The limit counts UTF-8 bytes, not characters, so "é" takes two.
std::string TextField(const Json& j, const char* key, std::size_t max_bytes, bool allow_empty) {
  const Json& v = Required(j, key);
  // The JSON reader has already refused text that is not UTF-8.
  if (!v.is_string()) Bad(std::string(key) + " must be a string");
  auto s = v.get<std::string>();
  if (s.size() > max_bytes) Bad(std::string(key) + " is too long");
  if (!allow_empty && s.empty()) Bad(std::string(key) + " must not be empty");
  // Read as unsigned so that bytes from 0x80 up, which make up non-ASCII characters, are not taken
  // for negative values and refused.
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7f) Bad(std::string(key) + " holds a control character");
  return s;
}

const Json& ObjectField(const Json& j, const char* key) {
  const Json& v = Required(j, key);
  if (!v.is_object()) Bad(std::string(key) + " must be an object");
  return v;
}

const Json& ArrayField(const Json& j, const char* key, std::size_t max_count) {
  const Json& v = Required(j, key);
  if (!v.is_array()) Bad(std::string(key) + " must be an array");
  if (v.size() > max_count) Bad(std::string(key) + " has too many entries");
  return v;
}

std::vector<std::int64_t> IntListField(const Json& j, const char* key, std::size_t max_count, std::int64_t min,
                                       std::int64_t max) {
  std::vector<std::int64_t> out;
  // The entry count is checked before any entry is read.
  for (const Json& v : ArrayField(j, key, max_count)) out.push_back(IntOf(v, std::string(key) + " entry", min, max));
  return out;
}

std::int64_t IntValue(const std::string& text, const char* name, std::int64_t min, std::int64_t max) {
  // Eighteen digits always fit in 64 bits, so stoll cannot overflow. Signs and spaces are refused,
  // while leading zeros pass: "007" gives 7.
  if (text.empty() || text.size() > 18) Bad(std::string(name) + " must be a number");
  for (char c : text)
    if (c < '0' || c > '9') Bad(std::string(name) + " must be a number");
  std::int64_t n = std::stoll(text);
  if (n < min || n > max) Bad(std::string(name) + " is out of range");
  return n;
}

std::string IdValue(const std::string& text, const char* name, std::size_t max_bytes) {
  if (text.empty() || text.size() > max_bytes) Bad(std::string(name) + " has a bad length");
  // Stricter than TextField: only visible ASCII passes, so spaces and non-ASCII characters are
  // refused.
  for (unsigned char c : text)
    if (c <= 0x20 || c >= 0x7f) Bad(std::string(name) + " holds a character that is not allowed");
  return text;
}

}  // namespace Redirar::Server::Http
