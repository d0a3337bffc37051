/*
 * Builds and reads the ghost container by chaining a ghost encoder, a compressor and a hash that
 * are supplied at construction. Writing goes from header to payload to a zeroed footer, then fills
 * in the length and last the checksum, because each of these depends on what came before. Reading
 * runs the other way and decodes nothing until magic, length and checksum have matched. Two
 * buffers per thread carry the payload between the stages and are reused by later calls.
 */
#include "saves/ghost_file.h"

#include <algorithm>
#include <fmt/format.h>

namespace Kestrix::Saves {

// Takes ownership of all three parts. They are used without a null check, so none may be null.
GhostFileSerializer::GhostFileSerializer(std::unique_ptr<GhostSerializer> ghostSerializer,
                                         std::unique_ptr<HashFunction> hash,
                                         std::unique_ptr<CompressFunction> compress)
    : ghostSerializer_(std::move(ghostSerializer)), hash_(std::move(hash)), compress_(std::move(compress)) {}

GhostFileSerializer GhostFileSerializer::Default() {
  return GhostFileSerializer(std::make_unique<GhostDeltaSerializer>(), std::make_unique<MDFive>(),
                             std::make_unique<LZFour>());
}

Bytes GhostFileSerializer::serializeHeader(const GhostFile& file) const {
  Bytes header(kGhostFileHeaderSize, 0);
  // Copies at most six characters; a shorter magic leaves zeros behind it, and a longer one cannot
  // run into the length field.
  std::copy_n(file.magic.begin(), std::min<std::size_t>(file.magic.size(), 6), header.begin());
  UIntSerializer::write(file.length, header.data() + 6);
  UShortSerializer::write(file.version, header.data() + 10);
  header[12] = static_cast<std::uint8_t>(file.compression);
  UIntSerializer::write(file.offsetToData, header.data() + 13);
  return header;
}

Bytes GhostFileSerializer::serializeGhost(GhostFile& file) const {
  Bytes encoded = ghostSerializer_->serialize(file.ghost);
  // Anything but LZ4 is written as the bare block, and `deserialize` makes the same choice for an
  // unknown compression byte.
  if (file.compression != GhostFileCompression::LZ4) return encoded;
  try {
    return compress_->Compress(encoded);
  } catch (const std::exception&) {
    throw CompressionFailedException();
  }
}

Bytes GhostFileSerializer::serializeFooter(const GhostFile&) const { return Bytes(hash_->GetLength(), 0); }

namespace {
// Working space kept between calls of one thread: a lap's delta block and its LZ4 form
// are some 100 kB each, and fresh buffers for them every time cost more than encoding.
thread_local Bytes encodedScratch;
// Separate from encodedScratch because CompressInto's input must not lie in its scratch buffer.
thread_local Bytes compressedScratch;
}  // namespace

Bytes GhostFileSerializer::serialize(GhostFile& file) const {
  const Bytes header = serializeHeader(file);
  // Kept outside the try, so an OverflowError from the encoder reaches the caller as it is and is
  // not reported as a compression failure.
  const ByteView encoded = ghostSerializer_->serializeInto(file.ghost, encodedScratch);
  ByteView payload = encoded;
  if (file.compression == GhostFileCompression::LZ4) {
    try {
      payload = compress_->CompressInto(encoded, compressedScratch);
    } catch (const std::exception&) {
      throw CompressionFailedException();
    }
  }
  const std::size_t hashLength = hash_->GetLength();
  Bytes out;
  out.reserve(header.size() + payload.size() + hashLength);
  out.insert(out.end(), header.begin(), header.end());
  out.insert(out.end(), payload.begin(), payload.end());
  out.resize(out.size() + hashLength, 0);  // the footer, as serializeFooter makes it
  if (out.size() > UINT32_MAX) throw OverflowError("Ghost file is larger than 4 GiB");
  // Has to come before the checksum, which covers the length field too.
  UIntSerializer::write(static_cast<std::uint32_t>(out.size()), out.data() + 6);
  const Bytes digest = computeChecksum(out);
  std::copy(digest.begin(), digest.end(), out.end() - static_cast<std::ptrdiff_t>(digest.size()));
  return out;
}

GhostFileHeader GhostFileSerializer::readHeader(ByteView data) {
  // 14 bytes reach up to the first byte of offsetToData, the only one of its four that is read.
  RequireBytes(data, 0, 14);
  GhostFileHeader header;
  header.magic.assign(data.begin(), data.begin() + 6);
  header.length = UIntSerializer::read(data.data() + 6);
  header.version = UShortSerializer::read(data.data() + 10);
  header.compression = data[12];
  header.offsetToData = data[13];
  return header;
}

Bytes GhostFileSerializer::computeChecksum(ByteView data) const {
  const std::size_t hashLength = hash_->GetLength();
  // Keeps the subtraction below from wrapping for data shorter than the hash. A 69-byte file gives
  // 69 - 16 = 53 hashed bytes.
  RequireBytes(data, 0, hashLength);
  return hash_->Compute(data, 0, data.size() - hashLength);
}

GhostFile GhostFileSerializer::deserialize(ByteView data) const {
  const GhostFileHeader header = readHeader(data);
  if (header.magic != kGhostFileMagic) throw FormatError(kGhostMagicError);
  if (data.size() != header.length) throw FormatError(kGhostLengthError);
  Bytes checksum = computeChecksum(data);
  const ByteView stored = data.last(checksum.size());
  if (!std::equal(checksum.begin(), checksum.end(), stored.begin())) throw FormatError(kGhostChecksumError);

  // The payload ends where the checksum begins; nothing decodes the checksum as samples.
  const ByteView body = data.first(data.size() - checksum.size());
  // The offset can be as high as 255 and may point past the body, which subspan does not allow. In
  // a 69-byte file the body has 53 bytes, so an offset of 60 stops here.
  RequireBytes(body, header.offsetToData, 0);
  const auto compression = static_cast<GhostFileCompression>(header.compression);
  // Decoding ends before the scratch buffer is used again, since the decompressed view may point
  // into it.
  CarDataCollection ghost =
      compression == GhostFileCompression::LZ4
          ? ghostSerializer_->deserialize(compress_->DecompressInto(body.subspan(header.offsetToData), encodedScratch), 0)
          : ghostSerializer_->deserialize(body, header.offsetToData);
  return GhostFile(header.magic, header.length, header.version, compression, header.offsetToData, std::move(ghost),
                   std::move(checksum));
}

}  // namespace Kestrix::Saves
