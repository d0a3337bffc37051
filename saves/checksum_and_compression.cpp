/*
 * Computes MD5 digests and wraps data in an LZ4 container: the uncompressed size U, the stored
 * size S, then S bytes. S equal to U marks bytes stored uncompressed. The two Into methods do the
 * work in a scratch buffer that the caller owns and can reuse, and return a view; Compress and
 * Decompress copy that view into bytes of their own.
 */
#include "saves/checksum_and_compression.h"

#include <algorithm>
#include <fmt/format.h>
#include <lz4.h>
#include <openssl/evp.h>

#include <stdexcept>

namespace Kestrix::Saves {

Bytes MDFive::Compute(ByteView data, std::size_t offset, std::size_t length) const {
  RequireBytes(data, offset, length);
  Bytes digest(16);
  unsigned int size = 0;
  if (EVP_Digest(data.data() + offset, length, digest.data(), &size, EVP_md5(), nullptr) != 1 || size != 16) {
    throw std::runtime_error("MD5 digest failed");
  }
  return digest;
}

Bytes LZFour::Compress(ByteView data) const {
  Bytes scratch;
  const ByteView wrapped = CompressInto(data, scratch);
  // The copy is needed because the view points into the local scratch.
  return {wrapped.begin(), wrapped.end()};
}

Bytes LZFour::Decompress(ByteView data) const {
  Bytes scratch;
  const ByteView unwrapped = DecompressInto(data, scratch);
  return {unwrapped.begin(), unwrapped.end()};
}

// The view returned points into scratch and is good only until that buffer is changed or freed.
ByteView LZFour::CompressInto(ByteView data, Bytes& scratch) const {
  if (data.size() > kMaxGhostPayloadSize) throw CompressionFailedException();
  const auto u = static_cast<std::uint32_t>(data.size());
  // Room for LZ4's worst case, so it runs without its output checks (a little faster);
  // a block that fits in fewer than U bytes is the same block either way.
  const auto bound = static_cast<std::size_t>(LZ4_compressBound(static_cast<int>(u)));
  // The buffer only grows, so it can be longer than the result, hence the first() on return.
  // Counting u as well keeps room for the uncompressed form.
  if (scratch.size() < 8 + std::max<std::size_t>(bound, u)) scratch.resize(8 + std::max<std::size_t>(bound, u));
  std::uint8_t* out = scratch.data();
  UIntSerializer::write(u, out);
  // Empty input skips LZ4 and takes the stored branch, giving just the 8-byte header with two
  // zeros.
  const int s = u == 0 ? 0
                       : LZ4_compress_default(reinterpret_cast<const char*>(data.data()),
                                              reinterpret_cast<char*>(out + 8), static_cast<int>(u),
                                              static_cast<int>(bound));
  // A block of U bytes or more would not save anything, and one of exactly U would read
  // back as stored bytes: those are stored as they are.
  if (s <= 0 || static_cast<std::uint32_t>(s) >= u) {
    UIntSerializer::write(u, out + 4);
    std::copy(data.begin(), data.end(), out + 8);
    return ByteView(scratch).first(8 + data.size());
  }
  UIntSerializer::write(static_cast<std::uint32_t>(s), out + 4);
  return ByteView(scratch).first(8 + static_cast<std::size_t>(s));
}

// The result may point into data or into scratch, depending on how the block was stored, so both
// must outlive it.
ByteView LZFour::DecompressInto(ByteView data, Bytes& scratch) const {
  RequireBytes(data, 0, 8);
  const std::uint32_t u = UIntSerializer::read(data.data());
  const std::uint32_t s = UIntSerializer::read(data.data() + 4);
  // The header check above keeps this subtraction from wrapping around.
  if (s > data.size() - 8) {
    throw ReadError(fmt::format("LZ4 wrapper stores {} bytes, {} present", s, data.size() - 8));
  }
  if (s > u) throw ReadError(fmt::format("LZ4 wrapper stores {} bytes for {} uncompressed", s, u));
  if (u > kMaxGhostPayloadSize) {
    throw ReadError(fmt::format("LZ4 wrapper states {} uncompressed bytes, more than {}", u, kMaxGhostPayloadSize));
  }
  const ByteView stored = data.subspan(8, s);
  if (s == u) return stored;
  // Turns down an impossible size claim before any memory is set aside for it; S = 0 with U above
  // 0 also ends here.
  if (u > kLz4MaxRatio * s) throw ReadError(fmt::format("LZ4 block of {} bytes cannot hold {} bytes", s, u));

  if (scratch.size() < u) scratch.resize(u);
  const int produced = LZ4_decompress_safe(reinterpret_cast<const char*>(stored.data()),
                                           reinterpret_cast<char*>(scratch.data()), static_cast<int>(s),
                                           static_cast<int>(u));
  // A block that decodes cleanly but to fewer than U bytes counts as corrupt too.
  if (produced < 0 || static_cast<std::uint32_t>(produced) != u) throw ReadError("Corrupt LZ4 block");
  return ByteView(scratch).first(u);
}

}  // namespace Kestrix::Saves
