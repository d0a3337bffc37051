// The plain ghost decoder (the fallback for ghosts that are not ghost files) and the
// delta decoder on any bytes. A plain ghost that decodes must encode back to the same
// bytes, since every float travels bit for bit.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "saves/ghost_serializers.h"

using namespace Kestrix::Saves;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ByteView input(data, size);
  try {
    CarDataCollection ghost = CarDataCollectionSerializer().deserialize(input, 0);
    const Bytes again = CarDataCollectionSerializer().serialize(ghost);
    const bool countWasNegative = IntSerializer().deserialize(input, 32) < 0;
    if (!countWasNegative && !std::equal(again.begin(), again.end(), input.begin())) __builtin_trap();
  } catch (const ReadError&) {
  }
  try {
    // The first byte picks an offset, as when a block sits inside a larger buffer.
    const std::size_t offset = size == 0 ? 0 : data[0] % 64;
    GhostDeltaSerializer().deserialize(input, offset);
  } catch (const ReadError&) {
  }
  return 0;
}
