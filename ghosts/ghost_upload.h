#pragma once
// The ghost file of a recording exactly as the game uploads it: LZ4-compressed, or
// uncompressed when LZ4 cannot wrap the samples. The recorder's upload, the race's
// --ghost-out and the tool's export all write these bytes, so a lap kept by hand is the
// lap the server would have received.
#include <functional>

#include "model/car_data.h"
#include "saves/primitive_serializers.h"

// `compressionFailed` runs before the uncompressed retry. Throws OverflowError when a
// sample moves too far for the delta encoding.
Kestrix::Saves::Bytes UploadGhostFile(const CarDataCollection& ghost, const std::function<void()>& compressionFailed = {});
