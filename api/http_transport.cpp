#include "api/http_transport.h"

#include <map>
#include <stdexcept>

#include <spdlog/spdlog.h>

#include "api/curl_library.h"

namespace Redirar {

namespace {

// One transfer's state; the easy handle points its callbacks here, so it must not move.
struct Transfer {
  const CurlLibrary* curl = nullptr;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  HttpTransport::Completion completion;
  std::string body;
  std::string statusLine;
  std::size_t maxBytes = 0;
  bool tooLarge = false;
  // curl writes its message here during the transfer, so the buffer has to live as long as the
  // easy handle.
  char error[CURL_ERROR_SIZE] = {};

  ~Transfer() {
    if (easy) curl->easy_cleanup(easy);
    if (headers) curl->slist_free_all(headers);
  }
};

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  // Checked before appending, so the stored body never exceeds the limit: with the default of
  // 33554432 bytes, a reply of exactly that size passes and one more byte fails it.
  if (t->body.size() + n > t->maxBytes) {
    t->tooLarge = true;
    return 0;  // makes curl fail the transfer with a write error
  }
  t->body.append(data, n);
  return n;
}

// Keeps the status line of the final reply: an interim "100 Continue" is replaced by
// the status line that follows it.
std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  std::string_view line(data, n);
  if (line.size() >= 5 && line.substr(0, 5) == "HTTP/") {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    t->statusLine.assign(line);
    // Whatever was collected before this status line belongs to an earlier reply.
    t->body.clear();
  }
  // Returning any other count would make curl abort the transfer.
  return n;
}

const char* MethodName(HttpRequest::Method method) {
  switch (method) {
    case HttpRequest::Method::Get: return "GET";
    case HttpRequest::Method::Post: return "POST";
    case HttpRequest::Method::Delete: return "DELETE";
  }
  return "GET";
}

}  // namespace

struct HttpTransport::Impl {
  TransportSettings settings;
  // Both made with the first request, so a game that never sends one never loads curl.
  const CurlLibrary* curl = nullptr;
  CURLM* multi = nullptr;
  // Keyed by easy handle, which is how curl names a finished transfer. Holding pointers keeps each
  // Transfer at the address given to its callbacks.
  std::map<CURL*, std::unique_ptr<Transfer>> transfers;
  // Requests curl could not even take on; they fail from the next Pump.
  std::vector<std::pair<Completion, HttpResult>> unstarted;

  void Configure(Transfer& t, const HttpRequest& request) {
    CURL* e = t.easy;
    curl->easy_setopt(e, CURLOPT_URL, request.url.c_str());
    curl->easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https");
    curl->easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl->easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl->easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings.caFile.empty()) curl->easy_setopt(e, CURLOPT_CAINFO, settings.caFile.c_str());
    curl->easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl->easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl->easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(settings.stallTimeout.count()));
    curl->easy_setopt(e, CURLOPT_ERRORBUFFER, t.error);
    curl->easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
    curl->easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl->easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
    curl->easy_setopt(e, CURLOPT_HEADERDATA, &t);
    curl->easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");

    for (const auto& [name, value] : request.headers)
      t.headers = curl->slist_append(t.headers, (name + ": " + value).c_str());
    // Without this curl would hold a large body back for a second waiting for a
    // "100 Continue" that not every server sends.
    t.headers = curl->slist_append(t.headers, "Expect:");
    curl->easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);

    switch (request.method) {
      case HttpRequest::Method::Get:
        curl->easy_setopt(e, CURLOPT_HTTPGET, 1L);
        break;
      case HttpRequest::Method::Post: {
        const std::string& body = request.body ? *request.body : std::string();
        curl->easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl->easy_setopt(e, CURLOPT_COPYPOSTFIELDS, body.c_str());
        break;
      }
      case HttpRequest::Method::Delete:
        curl->easy_setopt(e, CURLOPT_CUSTOMREQUEST, "DELETE");
        break;
    }
  }

  HttpResult Finish(Transfer& t, CURLcode code) {
    HttpResult result;
    curl->easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &result.responseCode);
    result.statusLine = std::move(t.statusLine);
    result.body = std::move(t.body);
    result.transferred = code == CURLE_OK;
    if (!result.transferred) {
      if (t.tooLarge)
        result.errorText = "the reply is larger than " + std::to_string(settings.maxReplyBytes) + " bytes";
      else
        result.errorText = t.error[0] ? t.error : curl->easy_strerror(code);
    }
    return result;
  }
};

HttpTransport::HttpTransport(TransportSettings settings) : impl_(std::make_unique<Impl>()) {
  impl_->settings = std::move(settings);
}

HttpTransport::~HttpTransport() {
  if (!impl_->multi) return;
  for (auto& [easy, transfer] : impl_->transfers) impl_->curl->multi_remove_handle(impl_->multi, easy);
  impl_->transfers.clear();
  impl_->curl->multi_cleanup(impl_->multi);
}

void HttpTransport::Start(HttpRequest request, Completion completion) {
  if (!impl_->multi) {
    try {
      const CurlLibrary& curl = Curl();
      impl_->multi = curl.multi_init();
      if (!impl_->multi) throw std::runtime_error("curl could not create a transfer set");
      curl.multi_setopt(impl_->multi, CURLMOPT_MAX_HOST_CONNECTIONS, impl_->settings.maxConnectionsPerHost);
      impl_->curl = &curl;
    } catch (const std::exception& e) {
      // The request fails as a transfer does, through its completion on the next Pump.
      HttpResult failed;
      failed.errorText = e.what();
      impl_->unstarted.emplace_back(std::move(completion), std::move(failed));
      return;
    }
  }
  const CurlLibrary* curl = impl_->curl;
  auto transfer = std::make_unique<Transfer>();
  transfer->curl = curl;
  transfer->maxBytes = impl_->settings.maxReplyBytes;
  transfer->easy = curl->easy_init();
  if (!transfer->easy) {
    HttpResult failed;
    failed.errorText = "curl could not create a transfer";
    impl_->unstarted.emplace_back(std::move(completion), std::move(failed));
    return;
  }
  transfer->completion = std::move(completion);
  impl_->Configure(*transfer, request);
  spdlog::debug("api: {} {}", MethodName(request.method), request.url);
  CURL* easy = transfer->easy;
  if (const CURLMcode code = curl->multi_add_handle(impl_->multi, easy); code != CURLM_OK) {
    HttpResult failed;
    failed.errorText = curl->multi_strerror(code);
    impl_->unstarted.emplace_back(std::move(transfer->completion), std::move(failed));
    return;
  }
  impl_->transfers.emplace(easy, std::move(transfer));
}

void HttpTransport::Pump() {
  // Completions run after curl's queue is drained: one of them may start new requests.
  std::vector<std::pair<Completion, HttpResult>> done = std::move(impl_->unstarted);
  impl_->unstarted.clear();
  const CurlLibrary* curl = impl_->curl;
  if (!impl_->transfers.empty()) {
    int running = 0;
    curl->multi_perform(impl_->multi, &running);
  }
  int queued = 0;
  while (CURLMsg* message = impl_->multi ? curl->multi_info_read(impl_->multi, &queued) : nullptr) {
    if (message->msg != CURLMSG_DONE) continue;
    CURL* easy = message->easy_handle;
    const CURLcode code = message->data.result;
    auto it = impl_->transfers.find(easy);
    if (it == impl_->transfers.end()) continue;
    curl->multi_remove_handle(impl_->multi, easy);
    HttpResult result = impl_->Finish(*it->second, code);
    done.emplace_back(std::move(it->second->completion), std::move(result));
    impl_->transfers.erase(it);
  }
  for (auto& [completion, result] : done) {
    // A caller's fault while reading its reply must not cost the other callers theirs.
    try {
      completion(std::move(result));
    } catch (const std::exception& e) {
      spdlog::error("api: a reply handler failed: {}", e.what());
    }
  }
}

void HttpTransport::Wait(std::chrono::milliseconds timeout) {
  if (impl_->transfers.empty() || !impl_->unstarted.empty()) return;
  int ready = 0;
  impl_->curl->multi_poll(impl_->multi, nullptr, 0, static_cast<int>(timeout.count()), &ready);
}

// Includes refused requests, since their completions are still owed.
std::size_t HttpTransport::InFlight() const { return impl_->transfers.size() + impl_->unstarted.size(); }

}  // namespace Redirar
