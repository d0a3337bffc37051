#pragma once
// The one interface through which the game reports to analytics. Only the non-fatal
// exception report exists so far; screen views and events join with the services.
#include <string>

namespace Tracking {

class Analytics {
 public:
  virtual ~Analytics() = default;
  // A failure worth tracking that the game survived: a fixed English phrase, maybe a code.
  virtual void LogException(const std::string& text) = 0;
};

}  // namespace Tracking
