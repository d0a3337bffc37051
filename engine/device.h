#pragma once
// What the game asks of the device: where its files live, who the device is, which
// version runs, and leaving the game for a web page or for good.
#include <filesystem>
#include <string>

#include "engine/event.h"

namespace engine {

// Where the game keeps its files: the directory set by SetDataDirectory (the command
// line), else $REDIRAR_DATA_DIR, else $XDG_DATA_HOME/redirar, else
// ~/.local/share/redirar. Created (private to the user) when missing. Throws
// std::runtime_error when no directory can be found or made.
std::filesystem::path DataDirectory();
// Empty restores the environment's choice.
void SetDataDirectory(const std::filesystem::path& directory);

// 32 lower-case hex digits, made from 128 random bits on first use and stored in the
// data directory, so the same device keeps the same id across launches. A damaged
// id file is kept aside as "device-id.corrupt" and a new id made.
std::string DeviceId();

std::string ApplicationVersion();

// Whether the device reports how it is tilted. A desktop has no accelerometer (its input
// reports the device lying level), so the game starts there with the keyboard and
// gamepad controls; a platform that reads a real one says so before the options load.
bool HasAccelerometer();
void SetHasAccelerometer(bool has);

// Opens an http or https page in the desktop's browser (xdg-open, given the address as
// one argument, no shell). Returns false, and opens nothing, for any other address.
bool OpenUrl(const std::string& url);

// While on, the screen does not go to sleep (a room's countdown and window are watched
// without touching anything); off leaves it to the system again.
void KeepScreenOn(bool on);
bool ScreenKeptOn();

// The game went to the background (true) or came back to the front (false). The desktop
// window raises it as it loses and regains the focus: a promotion's page opened in the
// browser takes the player away, and the window's focus brings them back.
Event<bool>& ApplicationPause();

// Ends the game after the current frame.
void Quit();

}  // namespace engine
