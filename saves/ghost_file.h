#pragma once
// The ghost file, the container in which ghosts travel between devices:
//
//   0  "KXTGHO"         6  length (u32, whole file)   10 version (u16)
//   12 compression (u8) 13 offsetToData (u32, 17)     17 payload ... length-16 MD5
//
// The reader checks magic, then length, then checksum, and only then touches the
// payload; the payload decoder is confined to the bytes before the checksum.
#include <cstdint>
#include <memory>
#include <string>

#include "model/car_data.h"
#include "saves/checksum_and_compression.h"
#include "saves/ghost_serializers.h"

namespace Kestrix::Saves {

enum class GhostFileCompression : std::uint8_t { NoCompression = 0, LZ4 = 1 };

inline constexpr const char* kGhostFileMagic = "KXTGHO";
inline constexpr std::size_t kGhostFileHeaderSize = 17;

struct GhostFile {
  std::string magic = kGhostFileMagic;
  std::uint32_t length = 0;
  std::uint16_t version = 1;
  GhostFileCompression compression = GhostFileCompression::LZ4;
  std::uint8_t offsetToData = kGhostFileHeaderSize;
  CarDataCollection ghost;
  Bytes checksum;

  GhostFile() = default;
  // Ready for writing.
  GhostFile(CarDataCollection ghostToWrite, GhostFileCompression compressionToUse)
      : compression(compressionToUse), ghost(std::move(ghostToWrite)) {}
  // As read.
  GhostFile(std::string magic, std::uint32_t length, std::uint16_t version, GhostFileCompression compression,
            std::uint8_t offsetToData, CarDataCollection ghost, Bytes checksum)
      : magic(std::move(magic)), length(length), version(version), compression(compression),
        offsetToData(offsetToData), ghost(std::move(ghost)), checksum(std::move(checksum)) {}
};

// The fixed fields, read without any check; `deserialize` and the inspecting tools share it.
struct GhostFileHeader {
  std::string magic;
  std::uint32_t length = 0;
  std::uint16_t version = 0;
  std::uint8_t compression = 0;
  std::uint8_t offsetToData = 0;  // the low byte of its four-byte field
};

class GhostFileSerializer {
 public:
  GhostFileSerializer(std::unique_ptr<GhostSerializer> ghostSerializer, std::unique_ptr<HashFunction> hash,
                      std::unique_ptr<CompressFunction> compress);
  // Delta encoding, MD5 and LZ4: the only combination the game writes.
  static GhostFileSerializer Default();

  // Throws CompressionFailedException when LZ4 is asked for and cannot wrap the payload,
  // OverflowError when a sample moves too far for the delta encoding.
  Bytes serialize(GhostFile& file) const;
  // Throws FormatError (magic, length, checksum, in that order) or ReadError.
  GhostFile deserialize(ByteView data) const;

  Bytes serializeHeader(const GhostFile& file) const;
  Bytes serializeGhost(GhostFile& file) const;
  Bytes serializeFooter(const GhostFile& file) const;

  // Throws ReadError for fewer than 14 bytes.
  static GhostFileHeader readHeader(ByteView data);
  // The checksum of everything before the last hash-length bytes.
  Bytes computeChecksum(ByteView data) const;
  const HashFunction& hash() const { return *hash_; }

 private:
  std::unique_ptr<GhostSerializer> ghostSerializer_;
  std::unique_ptr<HashFunction> hash_;
  std::unique_ptr<CompressFunction> compress_;
};

}  // namespace Kestrix::Saves
