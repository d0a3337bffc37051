// The ghost file reader on any bytes: a decoded ghost or one of the format's errors.
// Each input runs twice: as it is (magic, length and checksum checks), and sealed with
// the right magic, length and MD5, so the fuzzer also reaches the LZ4 wrapper and the
// delta decoder behind the checksum.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "saves/ghost_file.h"

using namespace Kestrix::Saves;

namespace {

void Read(const GhostFileSerializer& serializer, ByteView bytes) {
  try {
    const GhostFile file = serializer.deserialize(bytes);
    if (file.length != bytes.size()) __builtin_trap();
  } catch (const FormatError&) {
  } catch (const ReadError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const GhostFileSerializer serializer = GhostFileSerializer::Default();
  const ByteView input(data, size);
  Read(serializer, input);

  if (size < kGhostFileHeaderSize + 16) return 0;
  Bytes sealed(input.begin(), input.end());
  std::copy_n(kGhostFileMagic, 6, sealed.begin());
  UIntSerializer::write(static_cast<std::uint32_t>(sealed.size()), sealed.data() + 6);
  const Bytes digest = serializer.computeChecksum(sealed);
  std::copy(digest.begin(), digest.end(), sealed.end() - 16);
  Read(serializer, sealed);
  return 0;
}
