#pragma once
// Wire records and their JSON form.
//
// A record is a plain struct that lists its fields once, in wire order, through a
// static Fields() tuple of (key, member) pairs. Writing and reading both walk that
// list, so a record's JSON text can never drift from its declaration:
//   - writing gives compact text in field order (ordered_json keeps insertion order);
//     nothing is ever written as null: unset texts are "", lists [], records {defaults};
//   - reading ignores keys the record does not declare and leaves a field whose key is
//     absent (or null) at the value the struct gives it.
// A reply that is not JSON, or whose value has the wrong type or does not fit the
// field's width, is refused as a whole: callers get nothing instead of a half-filled
// record or an exception from deep inside a frame.
#include <charconv>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace Redirar::Json {

using Value = nlohmann::ordered_json;

template <class R, class T>
struct Field {
  const char* key;
  T R::*member;
};

template <class R, class T>
constexpr Field<R, T> field(const char* key, T R::*member) {
  return {key, member};
}

template <class T>
concept Record = requires { T::Fields(); };

template <class T>
struct IsList : std::false_type {};
template <class T>
struct IsList<std::vector<T>> : std::true_type {};

// Why a reply could not be read, with the path of the offending key.
class ReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

template <class T>
Value ToJson(const T& value);

namespace detail {

// Floats travel in their shortest decimal form, so 0.1f is written 0.1 and not the
// 0.10000000149011612 that widening to double would give.
inline Value FloatToJson(float value) {
  char text[32];
  auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  if (ec != std::errc{}) return Value(static_cast<double>(value));
  return Value(std::stod(std::string(text, end)));
}

template <class T>
void Read(const Value& json, T& out, const std::string& where);

template <class T>
void ReadInteger(const Value& json, T& out, const std::string& where) {
  if (json.is_number_unsigned()) {
    const auto v = json.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
      throw ReadError(where + " is out of range");
    out = static_cast<T>(v);
  } else if (json.is_number_integer()) {
    const auto v = json.get<std::int64_t>();
    if constexpr (std::is_unsigned_v<T>) {
      if (v < 0) throw ReadError(where + " is out of range");
      if (static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
        throw ReadError(where + " is out of range");
    } else {
      if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
          v > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
        throw ReadError(where + " is out of range");
    }
    out = static_cast<T>(v);
  } else {
    throw ReadError(where + " is not an integer");
  }
}

template <class R>
void ReadRecord(const Value& json, R& out, const std::string& where) {
  if (!json.is_object()) throw ReadError((where.empty() ? "the reply" : where) + " is not an object");
  std::apply(
      [&](const auto&... f) {
        (([&] {
           auto it = json.find(f.key);
           if (it == json.end() || it->is_null()) return;
           Read(*it, out.*(f.member), where.empty() ? std::string(f.key) : where + "." + f.key);
         }()),
         ...);
      },
      R::Fields());
}

template <class T>
void Read(const Value& json, T& out, const std::string& where) {
  if constexpr (Record<T>) {
    ReadRecord(json, out, where);
  } else if constexpr (IsList<T>::value) {
    if (!json.is_array()) throw ReadError(where + " is not a list");
    T items;
    items.reserve(json.size());
    for (std::size_t i = 0; i < json.size(); ++i) {
      typename T::value_type item{};
      Read(json[i], item, where + "[" + std::to_string(i) + "]");
      items.push_back(std::move(item));
    }
    out = std::move(items);
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!json.is_string()) throw ReadError(where + " is not a text");
    out = json.get<std::string>();
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!json.is_boolean()) throw ReadError(where + " is not a boolean");
    out = json.get<bool>();
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!json.is_number()) throw ReadError(where + " is not a number");
    out = static_cast<T>(json.get<double>());
  } else {
    static_assert(std::is_integral_v<T>, "a record field must be a number, bool, text, list or record");
    ReadInteger(json, out, where);
  }
}

}  // namespace detail

template <class T>
Value ToJson(const T& value) {
  if constexpr (Record<T>) {
    Value object = Value::object();
    std::apply([&](const auto&... f) { ((object[f.key] = ToJson(value.*(f.member))), ...); }, T::Fields());
    return object;
  } else if constexpr (IsList<T>::value) {
    Value array = Value::array();
    for (const auto& item : value) array.push_back(ToJson(item));
    return array;
  } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, bool>) {
    return Value(value);
  } else if constexpr (std::is_same_v<T, float>) {
    return detail::FloatToJson(value);
  } else if constexpr (std::is_floating_point_v<T>) {
    return Value(static_cast<double>(value));
  } else {
    static_assert(std::is_integral_v<T>, "a record field must be a number, bool, text, list or record");
    if constexpr (std::is_signed_v<T>)
      return Value(static_cast<std::int64_t>(value));
    else
      return Value(static_cast<std::uint64_t>(value));
  }
}

// The compact UTF-8 body text of a record.
template <Record T>
std::string ToText(const T& record) {
  return ToJson(record).dump();
}

// Fills a new record from a JSON object. Throws ReadError on a malformed reply.
template <Record T>
T FromValue(const Value& json) {
  T record{};
  detail::ReadRecord(json, record, "");
  return record;
}

inline Value Parse(std::string_view text) {
  Value json = Value::parse(text, nullptr, false);
  if (json.is_discarded()) throw ReadError("the reply is not JSON");
  return json;
}

// Reads a reply text; nothing when it is not the record. `error`, when given, says why.
template <Record T>
std::optional<T> Read(std::string_view text, std::string* error = nullptr) {
  try {
    return FromValue<T>(Parse(text));
  } catch (const ReadError& e) {
    if (error) *error = e.what();
    return std::nullopt;
  }
}

// Reads a reply whose top level is an array, as the record whose one list field is
// `key` ("items", "times"). The array is parsed first and then wrapped, so a reply
// that is not an array cannot pass itself off as a wrapped object.
template <Record T>
std::optional<T> ReadWrapped(std::string_view key, std::string_view text, std::string* error = nullptr) {
  try {
    Value array = Parse(text);
    if (!array.is_array()) throw ReadError("the reply is not a list");
    Value wrapped = Value::object();
    wrapped[std::string(key)] = std::move(array);
    return FromValue<T>(wrapped);
  } catch (const ReadError& e) {
    if (error) *error = e.what();
    return std::nullopt;
  }
}

}  // namespace Redirar::Json
