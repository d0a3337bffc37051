/*
 * Converts between bytes and Base64 text through OpenSSL. Encoding is a single call into a buffer
 * of the exact size; decoding is a stream that can take the text in pieces and turns malformed
 * input into a ReadError.
 */
#include "saves/base64.h"

#include <openssl/evp.h>

#include <algorithm>
#include <memory>

namespace Kestrix::Saves {

std::string EncodeBase64(ByteView bytes) {
  // Four characters for every started group of three bytes: 4 bytes give 4 * (6 / 3) = 8. The
  // extra NUL that OpenSSL writes falls on the string's own terminator.
  std::string text(4 * ((bytes.size() + 2) / 3), '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                                      static_cast<int>(bytes.size()));
  text.resize(static_cast<std::size_t>(written));
  return text;
}

Bytes DecodeBase64(std::string_view text) {
  const std::unique_ptr<EVP_ENCODE_CTX, decltype(&EVP_ENCODE_CTX_free)> context(EVP_ENCODE_CTX_new(),
                                                                                &EVP_ENCODE_CTX_free);
  if (!context) throw std::bad_alloc();
  Bytes out(3 * (text.size() / 4 + 1) + 3);
  EVP_DecodeInit(context.get());
  int written = 0;
  int tail = 0;
  // EVP takes an int length; feed huge texts in pieces.
  std::size_t done = 0;
  std::size_t total = 0;
  while (done < text.size()) {
    const int chunk = static_cast<int>(std::min<std::size_t>(text.size() - done, 1 << 30));
    // Only a negative result is an error; 0 merely says that the end of the data was reached.
    if (EVP_DecodeUpdate(context.get(), out.data() + total, &written,
                         reinterpret_cast<const unsigned char*>(text.data() + done), chunk) < 0) {
      throw ReadError("Invalid Base64 text");
    }
    total += static_cast<std::size_t>(written);
    done += static_cast<std::size_t>(chunk);
  }
  // Fails when the text stops in the middle of a group of four.
  if (EVP_DecodeFinal(context.get(), out.data() + total, &tail) != 1) throw ReadError("Invalid Base64 text");
  out.resize(total + static_cast<std::size_t>(tail));
  return out;
}

}  // namespace Kestrix::Saves
