/*
 * Converts a result column to the type the caller asks for, whatever alternative the driver
 * stored; an index past the last column throws std::out_of_range.
 */
#include "store/sql.h"

#include <fmt/format.h>

namespace Redirar::Server::Store {

std::int64_t Row::Int(std::size_t i) const {
  const Value& v = cols.at(i);
  if (auto p = std::get_if<std::int64_t>(&v)) return *p;
  // Truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
  if (auto p = std::get_if<double>(&v)) return static_cast<std::int64_t>(*p);
  if (auto p = std::get_if<std::string>(&v)) return std::stoll(*p);
  // Only NULL gets here, so callers that must tell it from a stored 0 check IsNull first.
  return 0;
}

double Row::Real(std::size_t i) const {
  const Value& v = cols.at(i);
  if (auto p = std::get_if<double>(&v)) return *p;
  if (auto p = std::get_if<std::int64_t>(&v)) return static_cast<double>(*p);
  // Text that doesn't start with a number throws std::invalid_argument, not StoreError.
  if (auto p = std::get_if<std::string>(&v)) return std::stod(*p);
  return 0;
}

std::string Row::Text(std::size_t i) const {
  const Value& v = cols.at(i);
  if (auto p = std::get_if<std::string>(&v)) return *p;
  if (auto p = std::get_if<std::int64_t>(&v)) return std::to_string(*p);
  if (auto p = std::get_if<double>(&v)) return fmt::format("{}", *p);
  return {};
}

}  // namespace Redirar::Server::Store
