/*
 * Reads a file whole, and replaces one by writing a neighbour and renaming it; failures are thrown
 * with the path.
 */
#include "saves/byte_files.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace Kestrix::Saves {

Bytes ReadBytesFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("Cannot read " + path);
  // The extra parentheses keep this from being parsed as a function declaration.
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw std::runtime_error("Cannot read " + path);
  return bytes;
}

void WriteBytesFileAtomically(const std::string& path, ByteView bytes) {
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Brings out a late write error before the check; the stream is then closed by the end of its
    // scope, ahead of the rename.
    out.flush();
    if (!out) {
      std::remove(temporary.c_str());
      throw std::runtime_error("Cannot write " + path);
    }
  }
  std::error_code error;
  // The error_code form does not throw, which leaves room to delete the temporary file first.
  std::filesystem::rename(temporary, path, error);
  if (error) {
    std::remove(temporary.c_str());
    throw std::runtime_error("Cannot write " + path + ": " + error.message());
  }
}

}  // namespace Kestrix::Saves
