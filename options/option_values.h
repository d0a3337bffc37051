#pragma once
// The numbers the option records store. They are written into the player's option
// files, so each keeps its value for good.
#include <cstdint>
#include <string>

namespace Antialiasing {  // multisample counts
inline constexpr std::int32_t Off = 0, Low = 2, Medium = 4, High = 8;
}
namespace TextureQuality {  // mipmap levels skipped
inline constexpr std::int32_t FullSize = 0, HalfSize = 1, QauterSize = 2, EighthSize = 3;
}
namespace ShadowsSetting {
inline constexpr std::int32_t Off = 0, On = 1;
}
namespace LevelOfDetails {
inline constexpr std::int32_t Low = 0, High = 1;
}
namespace Volume {
inline constexpr float Full = 1.0f, Half = 0.5f, Quarter = 0.25f, Off = 0.0f;
}
namespace Sensitivity {
inline constexpr float Full = 1.0f, Half = 0.5f, Off = 0.0f;
}
namespace CameraTiltSetting {
inline constexpr std::int32_t Off = 0, On = 1;
}
namespace SpeedUnit {
inline constexpr std::int32_t Kmh = 0, Mph = 1;
// "km/h" or "mph"; the dashboard and the results screen show the same label.
inline std::string Label(std::int32_t unit) { return unit == Mph ? "mph" : "km/h"; }
// Metres per second to the shown unit.
inline float FromMetresPerSecond(std::int32_t unit) { return unit == Mph ? 2.237f : 3.6f; }
}  // namespace SpeedUnit
namespace CameraPosition {
inline constexpr std::int32_t behindPilot = 0, firstPerson = 1, underVehicle = 2, behindVehicle = 3,
                              farBehindVehicle = 4;
}

enum class GraphicsPreset : std::int32_t { None = 0, Low = 1, Medium = 2, High = 3, Ultra = 4 };

// Keyboard is the keyboard and gamepad (the car's named axes and buttons), the scheme of
// a device without an accelerometer.
enum class ControlsScheme : std::uint8_t { Tilt = 0, Touch = 1, Keyboard = 2 };
