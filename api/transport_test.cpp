/*
 * Exercises the HTTP client end to end against an HTTPS server in the same process and checks what
 * callers receive through their callbacks. A test registers handlers, starts the server, builds a
 * client from matching settings, issues requests and then drains the client before it looks at the
 * results. Replies to requests in flight together may arrive in either order, so tests either
 * drain between requests, sort, or look replies up by code. One test drives the transport below
 * the client directly, and another runs a client with no settings at all.
 */
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <stb/stb_image_write.h>

#include "api/test_support.h"

namespace Redirar {
namespace {

using Testing::Drain;
using Testing::HttpsTestServer;
using Testing::SettingsFor;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// EVP_DecodeBlock turns every 4 characters into 3 bytes and counts padding as zero bytes, so the
// loop below strips them: "YTo=" decodes to 'a', ':' and a zero, and comes back as "a:". This
// suits text that does not itself end in a zero byte.
std::string DecodeBase64(const std::string& text) {
  std::string out(text.size(), '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  // Malformed input gives -1, which the cast turns into a huge size; resize then throws
  // std::length_error instead of returning garbage.
  out.resize(static_cast<std::size_t>(n));
  while (!text.empty() && !out.empty() && out.back() == '\0') out.pop_back();  // padding
  return out;
}

// GoogleTest builds a new fixture for each test, so handlers and replies never carry over. An Api
// local to a test body is destroyed before these members.
struct TransportFixture : ::testing::Test {
  HttpsTestServer server;
  std::vector<Response> replies;

  // Appends a copy of each reply in delivery order. The callback holds a pointer to the fixture
  // and takes no lock, relying on callbacks running on the test's own thread.
  Api::Callback Keep() {
    return [this](const Response& r) { replies.push_back(r); };
  }
};

TEST_F(TransportFixture, StatusAndReplyTextOfEveryReply) {
  server.On("GET", "/ok", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"id":1})", "application/json");
  });
  server.On("GET", "/missing", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content("no such player", "text/plain");
  });
  server.On("POST", "/created", [](const httplib::Request&, httplib::Response& res) {
    res.status = 201;
    res.set_content("{}", "application/json");
  });
  // A status line with no code from 100 to 599 in it.
  server.On("GET", "/odd", [](const httplib::Request&, httplib::Response& res) {
    res.status = 600;
    res.set_content("odd reply", "text/plain");
  });
  server.Start();
  Api api(SettingsFor(server));
  api.MakeRequest("ok", Keep());
  api.MakeRequest("missing", Keep());
  // Passing a data object makes the request a POST; the handler for this path answers that method
  // only.
  api.MakeRequest("created", Keep(), InitFuelRequestData{});
  api.MakeRequest("odd", Keep());
  Drain(api);
  ASSERT_EQ(replies.size(), 4u);
  // Keyed by code because the four replies may arrive in any order. The expected codes all differ,
  // so none overwrites another.
  std::map<int, std::string> byCode;
  for (const auto& r : replies) byCode[r.code] = r.body;
  EXPECT_EQ(byCode[200], R"({"id":1})");
  EXPECT_EQ(byCode[404], "no such player");  // the reply text, not an error text
  EXPECT_EQ(byCode[201], "{}");
  // 600 is outside the accepted range and is reported as 599, yet the body is still the server's
  // text. A transfer that fails also gives 599, but with an error text as its body.
  EXPECT_EQ(byCode[599], "odd reply");
}

TEST_F(TransportFixture, MethodsBodiesAndHeaders) {
  for (const char* method : {"GET", "POST", "DELETE"})
    server.On(method, "/.*", [](const httplib::Request&, httplib::Response& res) { res.set_content("", "text/plain"); });
  server.Start();
  Api api(SettingsFor(server));
  // One at a time: two in flight may reach the server in either order.
  api.MakeRequest("leaderboards/5?offset=0&limit=20&country=", Keep());
  Drain(api);
  api.MakeRequest("fuels/inits", Keep(), InitFuelRequestData{});
  Drain(api);
  api.UserIntro(77, "2018-06-01T14:03:09+02:00", Keep());  // another player from here on
  Drain(api);
  api.DeleteRequest("rooms/3/users/77", Keep());
  Drain(api);

  const auto seen = server.Seen();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].method, "GET");
  EXPECT_EQ(seen[0].path, "/leaderboards/5?offset=0&limit=20&country=");
  EXPECT_EQ(seen[0].body, "");
  EXPECT_EQ(seen[1].method, "POST");
  // A default-constructed request still sends its user field, as 0.
  EXPECT_EQ(seen[1].body, R"({"user":0})");
  // The colons become %3A and the plus %2B; a bare plus in a query is commonly read as a space,
  // which would spoil the time zone offset.
  EXPECT_EQ(seen[2].path, "/intros/77?date=2018-06-01T14%3A03%3A09%2B02%3A00");
  EXPECT_EQ(seen[3].method, "DELETE");
  EXPECT_EQ(seen[3].body, "");
  for (const auto& s : seen) {
    EXPECT_EQ(s.contentType, "application/json") << s.path;
    // The game's credentials, the same for every request and every player.
    EXPECT_EQ(s.authorization, seen[0].authorization) << s.path;
  }
  // An assertion that stops the test, because substr(6) below skips the six characters of "Basic "
  // and would throw on a shorter header.
  ASSERT_THAT(seen[0].authorization, HasSubstr("Basic "));
  EXPECT_EQ(DecodeBase64(seen[0].authorization.substr(6)), std::string(Testing::kTestUser) + ":" +
                                                               Testing::kTestPassword);
  EXPECT_EQ(api.AuthorizationHeader(), seen[0].authorization);
}

TEST_F(TransportFixture, DeleteWithAndWithoutAReply) {
  server.On("DELETE", "/rooms/3/users/12", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("left", "text/plain");
  });
  server.On("DELETE", "/onesignalusers/9", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
  server.Start();
  Api api(SettingsFor(server));
  api.DeleteRequest("rooms/3/users/12", Keep());
  api.DeleteRequest("onesignalusers/9", Keep());
  Drain(api);
  ASSERT_EQ(replies.size(), 2u);
  // Both deletes were in flight together, so sorting by code fixes the order: 200 first, then 404.
  std::sort(replies.begin(), replies.end(), [](auto& a, auto& b) { return a.code < b.code; });
  EXPECT_EQ(replies[0].code, 200);
  EXPECT_EQ(replies[0].body, "left");
  EXPECT_EQ(replies[1].code, 404);

  // The right CA file is given, so the closed port is what makes this fail, not the certificate.
  Api offline(SettingsFor(Testing::UnusedPort(), server.caFile()));
  offline.DeleteRequest("rooms/3/users/12", Keep());
  Drain(offline);
  ASSERT_EQ(replies.size(), 3u);
  EXPECT_FALSE(replies[2].code >= 200 && replies[2].code < 300) << replies[2].code;
  EXPECT_THAT(replies[2].body, Not(IsEmpty()));
}

TEST_F(TransportFixture, NoReplyGives599WithTheErrorText) {
  server.Start();
  Api offline(SettingsFor(Testing::UnusedPort(), server.caFile()));
  offline.MakeRequest("rooms/1", Keep());
  offline.MakeRequest("fuels", Keep(), FuelRequestData{});
  Drain(offline);

  // Verification stays on: without the test CA the server's certificate is refused.
  Api untrusting(SettingsFor(server.port(), ""));
  untrusting.MakeRequest("rooms/1", Keep());
  Drain(untrusting);

  ASSERT_EQ(replies.size(), 3u);
  for (const auto& r : replies) {
    EXPECT_EQ(r.code, 599);
    EXPECT_THAT(r.body, Not(IsEmpty()));
  }
  // Index 2 is certain to be the untrusting client's reply, because the offline client was drained
  // before that one started.
  EXPECT_THAT(replies[2].body, HasSubstr("certificate"));
  // The refused handshake ends before any HTTP request is sent, so the running server has recorded
  // nothing.
  EXPECT_TRUE(server.Seen().empty());
}

bool CurlLoaded() {
  // RTLD_NOLOAD yields a handle only if the library is already in the process, so asking does not
  // load it. A handle still adds a reference, which dlclose gives back.
  void* library = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_NOLOAD);
  if (library) ::dlclose(library);
  return library != nullptr;
}

// An offline game never loads the HTTPS library: only a request does.
TEST_F(TransportFixture, TheHttpsLibraryIsLoadedByTheFirstRequestOnly) {
  const auto& tests = *::testing::UnitTest::GetInstance();
  if (tests.successful_test_count() + tests.failed_test_count() + tests.skipped_test_count() > 0 && CurlLoaded())
    GTEST_SKIP() << "an earlier test in this process loaded it; run this one alone";
  ASSERT_FALSE(CurlLoaded()) << "the game links the HTTPS library instead of loading it when needed";
  server.Start();
  Api api(SettingsFor(server.port(), server.caFile()));
  // Pumping an idle client must not load the library either.
  for (int i = 0; i < 3; ++i) api.Pump();
  EXPECT_FALSE(CurlLoaded());
  api.MakeRequest("rooms/1", Keep());
  // Checked before draining: the load happens inside MakeRequest itself, not in a later pump.
  EXPECT_TRUE(CurlLoaded());
  Drain(api);
  ASSERT_EQ(replies.size(), 1u);
  // No handler is registered, so any answer from the server will do; 599 would mean that none
  // came.
  EXPECT_NE(replies[0].code, 599) << replies[0].body;
}

TEST_F(TransportFixture, RepliesInAnyOrderEachToItsOwnCallbackOnce) {
  // Holds the slow handler back until the fast one has run, which forces the replies into the
  // reverse of the request order.
  std::atomic<bool> fastServed = false;
  server.On("GET", "/slow", [&](const httplib::Request&, httplib::Response& res) {
    while (!fastServed) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The flag is set before the fast reply has left the server, so this pause gives that reply
    // time to arrive first.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    res.set_content("slow", "text/plain");
  });
  server.On("GET", "/fast", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content("fast", "text/plain");
    fastServed = true;
  });
  server.Start();
  Api api(SettingsFor(server));
  std::vector<std::string> order;
  int slowCalls = 0, fastCalls = 0;
  const auto mainThread = std::this_thread::get_id();
  api.MakeRequest("slow", [&](const Response& r) {
    ++slowCalls;
    EXPECT_EQ(std::this_thread::get_id(), mainThread);
    order.push_back(r.body);
  });
  api.MakeRequest("fast", [&](const Response& r) {
    ++fastCalls;
    EXPECT_EQ(std::this_thread::get_id(), mainThread);
    order.push_back(r.body);
  });
  EXPECT_EQ(api.InFlight(), 2u);
  Drain(api);
  // Further pumps would expose a callback that is called a second time.
  for (int i = 0; i < 5; ++i) api.Pump();
  EXPECT_THAT(order, ElementsAre("fast", "slow"));
  EXPECT_EQ(slowCalls, 1);
  EXPECT_EQ(fastCalls, 1);
}

TEST_F(TransportFixture, PumpNeverWaitsForTheServer) {
  std::atomic<bool> release = false;
  server.On("GET", "/held", [&](const httplib::Request&, httplib::Response& res) {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    res.set_content("done", "text/plain");
  });
  server.Start();
  Api api(SettingsFor(server));
  api.MakeRequest("held", Keep());
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 50; ++i) api.Pump();
  // 50 pumps in 2 seconds allows 40 ms each. A failed EXPECT lets the test carry on to the release
  // below, without which the handler would loop on.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_TRUE(replies.empty());
  release = true;
  Drain(api);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].body, "done");
}

TEST_F(TransportFixture, AFailingCallbackDoesNotCostTheOthersTheirReplies) {
  server.On("GET", "/a", [](const httplib::Request&, httplib::Response& res) { res.set_content("a", "text/plain"); });
  server.Start();
  Api api(SettingsFor(server));
  api.MakeRequest("a", [](const Response&) { throw std::runtime_error("caller bug"); });
  api.MakeRequest("a", Keep());
  // The first callback's exception must not escape the pumping, and the second request's reply
  // must still be delivered.
  EXPECT_NO_THROW(Drain(api));
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].body, "a");
}

TEST_F(TransportFixture, UnconfiguredClientAnswers599FromTheNextPump) {
  Api api;
  api.MakeRequest("rooms/1", Keep());
  EXPECT_TRUE(replies.empty());  // never from inside the call
  // One pump is enough, as there is no network exchange to wait for.
  api.Pump();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].code, 599);
  EXPECT_EQ(replies[0].body,
            "the game server is not configured (missing server_url, server_port, api_user, api_password)");
}

// Uses the transport directly, so that the transfer flag, error text and status line can be
// checked separately.
TEST_F(TransportFixture, OversizedReplyFailsTheTransfer) {
  server.On("GET", "/big", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string(4096, 'x'), "text/plain");
  });
  server.Start();
  TransportSettings settings;
  settings.caFile = server.caFile();
  settings.maxReplyBytes = 1000;
  HttpTransport transport(settings);
  std::vector<HttpResult> results;
  HttpRequest request;
  request.url = "https://127.0.0.1:" + std::to_string(server.port()) + "/big";
  transport.Start(request, [&](HttpResult r) { results.push_back(std::move(r)); });
  // Bounds the loop, so a reply that never comes fails the size check after 20 seconds instead of
  // hanging the run.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (results.empty() && std::chrono::steady_clock::now() < deadline) {
    transport.Wait(std::chrono::milliseconds(20));
    transport.Pump();
  }
  ASSERT_EQ(results.size(), 1u);
  EXPECT_FALSE(results[0].transferred);
  EXPECT_EQ(results[0].errorText, "the reply is larger than 1000 bytes");
  // The status line arrives before the body passes the limit, so it is kept although the transfer
  // failed.
  EXPECT_EQ(results[0].statusLine, "HTTP/1.1 200 OK");
}

// Encodes an opaque picture of one colour, with red at 200. For 3 by 2 pixels the buffer is 24
// bytes and each row takes 12.
std::string Png(int width, int height) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = 200;
    rgba[i + 3] = 255;
  }
  std::string out;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) { static_cast<std::string*>(context)->append(static_cast<char*>(data), size); },
      &out, width, height, 4, rgba.data(), width * 4);
  return out;
}

TEST_F(TransportFixture, PictureRequestsDecodeIntoATexture) {
  server.On("GET", "/promos/4/background", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(Png(3, 2), "image/png");
  });
  server.On("GET", "/promos/5/background", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content("gone", "text/plain");
  });
  server.Start();
  Api api(SettingsFor(server));
  std::vector<TextureResponse> pictures;
  api.PromoBackground(4, [&](const TextureResponse& r) { pictures.push_back(r); });
  // Drained between the two requests so that index 0 is the picture and index 1 the 404.
  Drain(api);
  api.PromoBackground(5, [&](const TextureResponse& r) { pictures.push_back(r); });
  Drain(api);
  ASSERT_EQ(pictures.size(), 2u);
  EXPECT_EQ(pictures[0].code, 200);
  EXPECT_EQ(pictures[0].tex.width, 3);
  EXPECT_EQ(pictures[0].tex.height, 2);
  // The first byte is the first pixel's red; PNG is lossless, so the 200 written by the encoder
  // comes back exactly.
  EXPECT_EQ(pictures[0].tex.rgba.at(0), 200);
  EXPECT_EQ(pictures[1].code, 404);
  EXPECT_EQ(pictures[1].body, "gone");
  EXPECT_EQ(pictures[1].tex.width, 4);  // made whatever the code; callers only use a 200's
}

}  // namespace
}  // namespace Redirar
