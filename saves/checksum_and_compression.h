#pragma once
// The two pluggable functions of the ghost file: its checksum and its payload wrapper.
//
// LZ4 wrapper: U (uncompressed size, u32), S (stored size, u32), then S bytes: one LZ4
// block when S < U, the bytes as they are when S = U.
//
// The reader allocates U bytes for the block, and U comes from another player's device.
// So U is capped at kMaxGhostPayloadSize and must be reachable from S at LZ4's own limit
// ratio of 255 : 1; a 20-byte forgery can no longer ask for megabytes.
#include <cstddef>
#include <cstdint>

#include "saves/primitive_serializers.h"

namespace Kestrix::Saves {

// 16 MiB of delta block: 524 286 samples, close to three hours of racing at a 50 Hz
// physics step (43 minutes at 200 Hz), where a lap is 1 to 3 minutes (100 to 300 KiB).
inline constexpr std::uint32_t kMaxGhostPayloadSize = 16u * 1024u * 1024u;
// An LZ4 sequence of m length bytes yields at most 255·m + 273 bytes from m + 4 bytes.
inline constexpr std::uint64_t kLz4MaxRatio = 255;

class HashFunction {
 public:
  virtual ~HashFunction() = default;
  virtual Bytes Compute(ByteView data, std::size_t offset, std::size_t length) const = 0;
  virtual std::size_t GetLength() const = 0;
};

// MD5 (RFC 1321), 16 bytes.
class MDFive : public HashFunction {
 public:
  Bytes Compute(ByteView data, std::size_t offset, std::size_t length) const override;
  std::size_t GetLength() const override { return 16; }
};

class CompressFunction {
 public:
  virtual ~CompressFunction() = default;
  virtual Bytes Compress(ByteView data) const = 0;
  virtual Bytes Decompress(ByteView data) const = 0;
  // The same bytes as Compress and Decompress, in `scratch` (grown when too small, never
  // shrunk) or, when they are `data`'s own, in data; the view is valid while both are
  // unchanged. `data` must not lie in scratch.
  virtual ByteView CompressInto(ByteView data, Bytes& scratch) const {
    scratch = Compress(data);
    return scratch;
  }
  virtual ByteView DecompressInto(ByteView data, Bytes& scratch) const {
    scratch = Decompress(data);
    return scratch;
  }
};

class LZFour : public CompressFunction {
 public:
  // Throws CompressionFailedException for an input beyond kMaxGhostPayloadSize, which no
  // reader would accept.
  Bytes Compress(ByteView data) const override;
  // Throws ReadError for a wrapper whose sizes disagree with its bytes or whose block
  // does not decompress to exactly U bytes.
  Bytes Decompress(ByteView data) const override;
  ByteView CompressInto(ByteView data, Bytes& scratch) const override;
  ByteView DecompressInto(ByteView data, Bytes& scratch) const override;
};

class Raw : public CompressFunction {
 public:
  Bytes Compress(ByteView data) const override { return {data.begin(), data.end()}; }
  Bytes Decompress(ByteView data) const override { return {data.begin(), data.end()}; }
};

}  // namespace Kestrix::Saves
