#pragma once
// Standard Base64 with padding, the form in which ghost and save files travel as text.
#include <string>
#include <string_view>

#include "saves/primitive_serializers.h"

namespace Kestrix::Saves {

std::string EncodeBase64(ByteView bytes);
// Line breaks and other whitespace are ignored; anything else that is not Base64 throws
// ReadError("Invalid Base64 text").
Bytes DecodeBase64(std::string_view text);

}  // namespace Kestrix::Saves
