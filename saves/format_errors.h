#pragma once
// Errors of the game's binary formats. Each reader either returns a whole value or throws
// one of these; none of them leaves a partly filled result behind.
#include <stdexcept>
#include <string>

namespace Kestrix::Saves {

// A container that fails one of its own checks; the texts are part of what players and
// operators see, so they are spelled exactly.
struct FormatError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Bytes that end early or whose counts and sizes disagree with the bytes present.
struct ReadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A value that does not fit the integer field it is stored in.
struct OverflowError : std::overflow_error {
  using std::overflow_error::overflow_error;
};

// The compressor could not wrap a payload; writers retry without compression.
struct CompressionFailedException : std::runtime_error {
  CompressionFailedException() : std::runtime_error("Compression failed") {}
};

inline constexpr const char* kGhostMagicError = "Invalid ghost file stream due to a magic bytes";
inline constexpr const char* kGhostLengthError = "Invalid ghost file stream due to a wrong length";
inline constexpr const char* kGhostChecksumError = "Invalid ghost file stream due to a checksum";
inline constexpr const char* kSaveHeaderError = "Invalid save file stream due to a header";
inline constexpr const char* kSaveChecksumError = "Invalid save file stream due to a checksum";
inline constexpr const char* kTrackSectionIdError = "Wrong ID for track statistics section";

}  // namespace Kestrix::Saves
