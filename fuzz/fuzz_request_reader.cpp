// The framing of requests as the server's connections read them: any bytes, cut at
// any points, end in whole requests and one last step, never a crash, and the same
// requests however the bytes were cut (TLS records and TCP segments may split a
// request anywhere). The last step is the same too, but for one leeway: a request
// still unfinished may be refused as soon as the bytes so far show it bad, which
// depends on how much of it each look saw.
//
// Input: one byte n, then n two-byte cut offsets, then the bytes of the connection.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "http/request_reader.h"

namespace {

using Redirar::Server::Http::PlainRequest;
using Redirar::Server::Http::RequestReader;

struct Outcome {
  std::vector<std::string> requests;  // each as the route table would be handed it
  RequestReader::Step last = RequestReader::Step::More;
  bool Agrees(const Outcome& o) const {
    using Step = RequestReader::Step;
    return requests == o.requests && (last == o.last || last == Step::More || o.last == Step::More);
  }
};

// Hands the reader the bytes piece by piece, as a connection does with what arrives.
Outcome Read(std::string_view bytes, const std::vector<std::size_t>& cuts) {
  RequestReader reader(4096);
  Outcome out;
  std::string buffer;
  std::size_t from = 0;
  for (std::size_t i = 0; i <= cuts.size(); ++i) {
    const std::size_t to = i < cuts.size() ? cuts[i] : bytes.size();
    buffer.append(bytes.substr(from, to - from));
    from = to;
    for (;;) {
      std::size_t used = 0;
      out.last = reader.Put(buffer, used);
      if (used > buffer.size()) std::abort();
      buffer.erase(0, used);
      if (out.last == RequestReader::Step::Done) {
        out.requests.push_back(PlainRequest(reader.Take()));
        continue;
      }
      if (out.last != RequestReader::Step::More) return out;  // the connection closes here
      (void)reader.TakeContinue();
      break;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t n = data[0] % 16;
  if (size < 1 + 2 * n) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1 + 2 * n, size - 1 - 2 * n);
  std::vector<std::size_t> cuts;
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t at = (static_cast<std::size_t>(data[1 + 2 * i]) << 8 | data[2 + 2 * i]) % (bytes.size() + 1);
    if (cuts.empty() || at >= cuts.back()) cuts.push_back(at);
  }
  if (!Read(bytes, cuts).Agrees(Read(bytes, {}))) std::abort();
  return 0;
}
