// The save file reader on any bytes: statistics or one of the format's errors. Each input
// also runs sealed (right magic, length and MD5) so the section parser behind the
// checksum is reached. A file that reads must write back to the same statistics.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "saves/checksum_and_compression.h"
#include "saves/save_file.h"

using namespace Kestrix::Saves;

namespace {

const SaveFileSerializer& Serializer() {
  static const SaveFileSerializer serializer = [] {
    std::vector<SaveTrack> tracks;
    for (int id = 1; id <= 8; ++id) tracks.push_back({id, "track-0" + std::to_string(id)});
    tracks.push_back({255, "track-255"});
    return SaveFileSerializer::Default(tracks);
  }();
  return serializer;
}

void Read(ByteView bytes) {
  try {
    const SaveFile save = Serializer().deserialize(bytes, 0);
    if (save.body.stats.size() > 255) return;  // several sections; one section holds 255
    // Split times beyond 2^24 ms (4.6 hours) do not survive the float seconds exactly.
    for (const Statistic& s : save.body.stats) {
      for (const std::int64_t ms : s.GetGapTimes()) {
        if (ms >= (1 << 24) || ms <= -(1 << 24)) return;
      }
    }
    SaveFile copy;
    copy.body = save.body;
    const SaveFile again = Serializer().deserialize(Serializer().serialize(copy), 0);
    if (again.body.stats.size() != save.body.stats.size()) __builtin_trap();
    for (std::size_t i = 0; i < again.body.stats.size(); ++i) {
      const Statistic& a = again.body.stats[i];
      const Statistic& b = save.body.stats[i];
      if (a.GetRoundId() != b.GetRoundId() || a.TopSpeed() != b.TopSpeed() || a.StartReaction != b.StartReaction ||
          a.GetGapTimes() != b.GetGapTimes()) {
        __builtin_trap();
      }
    }
  } catch (const FormatError&) {
  } catch (const ReadError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ByteView input(data, size);
  Read(input);
  if (size < kSaveFileHeaderSize + kSaveFileChecksumSize) return 0;
  Bytes sealed(input.begin(), input.end());
  std::copy_n(kSaveFileMagic, 6, sealed.begin());
  UIntSerializer::write(static_cast<std::uint32_t>(sealed.size()), sealed.data() + 6);
  const Bytes digest = MDFive().Compute(sealed, 0, sealed.size() - kSaveFileChecksumSize);
  std::copy(digest.begin(), digest.end(), sealed.end() - kSaveFileChecksumSize);
  Read(sealed);
  return 0;
}
