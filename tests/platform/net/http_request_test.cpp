// Downloads against a server on loopback: what arrives, what is refused, and what happens when
// the owner goes away mid-transfer.
#include "platform/net/http_request.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include "platform/main_thread_queue.h"
#include "platform/net/loopback_http_server.h"
#include "platform/net/self_signed_tls_server.h"
#include "platform/render/texture.h"
#include "support/engine_fixture.h"

namespace wr {
namespace {

using Clock = std::chrono::steady_clock;
using test::HttpReply;
using test::LoopbackHttpServer;

// Generous: a slow machine only makes these tests slower, never wrong.
constexpr double kPatienceSeconds = 20;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Asks the predicate before looking at the clock, so a condition that already holds passes at
// once. The predicate runs on the calling thread about once a millisecond and may have side
// effects: land() drains the queue in it, and the scene tests run frames.
template <class Pred> bool waitUntil(Pred done, double seconds = kPatienceSeconds) {
  const auto start = Clock::now();
  while (!done()) {
    if (secondsSince(start) > seconds) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Drains the queue the way the engine's frame does, until the request has landed.
bool land(HttpRequest& request, MainThreadQueue& queue) {
  // Draining comes before the question, so an outcome queued since the last round counts in this
  // one. False means the patience ran out, and callers assert on it before they read a result.
  return waitUntil([&] {
    queue.drain();
    return request.isDone();
  });
}

// Encodes tightly packed RGBA rows, so rgba must hold width * height * 4 bytes. The callback
// appends, which keeps the result whole however many pieces the encoder writes.
std::string png(int width, int height, std::vector<std::uint8_t> rgba) {
  std::string out;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
      },
      &out, width, height, 4, rgba.data(), width * 4);
  return out;
}

// The configuration-like text, with bytes outside ASCII that must arrive untouched.
const std::string kConfig = "{\"AdGroup\": [{\"Ads\": {\"facebook_id\": \"caf\xc3\xa9\"}}]}";
// Three by two RGBA pixels, 24 bytes. The second row has alphas of 40, 80 and 120, so a decoder
// that dropped or premultiplied alpha would not give these bytes back.
const std::vector<std::uint8_t> kPixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                                           10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
// 65536 bytes, the number the over-cap cases look for in the error text.
constexpr std::size_t kCap = 64 << 10;

HttpReply serve(const std::string& path, int port) {
  HttpReply r;
  if (path == "/config.json") {
    r.body = kConfig;
  } else if (path == "/at-cap") {
    r.body.assign(kCap, 'a');
  } else if (path == "/at-cap-chunked") {
    r.body.assign(kCap, 'a');
    r.chunked = true;
  } else if (path == "/over-cap") {
    r.body.assign(kCap + 1, 'b');
  } else if (path == "/over-cap-chunked") {
    r.body.assign(1 << 20, 'b');
    r.chunked = true;
  } else if (path.rfind("/hop/", 0) == 0) {
    const int left = std::stoi(path.substr(5));
    if (left == 0) {
      r.body = "arrived";
    } else {
      r.status = 302;
      r.headers = {{"Location", "/hop/" + std::to_string(left - 1)}};
    }
  } else if (path == "/to-ftp") {
    r.status = 302;
    // Back to this very server, so that following it would show as a second connection.
    r.headers = {{"Location", "ftp://127.0.0.1:" + std::to_string(port) + "/config.json"}};
  } else if (path == "/to-file") {
    r.status = 301;
    r.headers = {{"Location", "file:///etc/passwd"}};
  } else if (path == "/silent") {
    r.silent = true;
  } else if (path == "/slow") {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    r.body = kConfig;
  } else if (path == "/promo.png") {
    r.body = png(3, 2, kPixels);
  } else if (path == "/huge.png") {
    r.body = png(5000, 1, std::vector<std::uint8_t>(5000 * 4, 200));
  } else if (path == "/not-a.png") {
    r.body = "<html>moved</html>";
  } else {
    r.status = 404;
    r.body = "not here";
  }
  return r;
}

// Generous time-outs, so that only the tests of a time-out ever meet one.
HttpLimits testLimits() {
  HttpLimits limits;
  limits.connectTimeoutSeconds = kPatienceSeconds;
  limits.totalTimeoutSeconds = kPatienceSeconds;
  // /hop/3 just meets this and /hop/4 goes one past it.
  limits.maxRedirects = 3;
  limits.maxBodyBytes = kCap;
  return limits;
}

TEST(HttpRequestTest, GoodTextArrivesByteForByteThroughTheMainThreadQueue) {
  LoopbackHttpServer server(serve);
  MainThreadQueue queue;
  auto request = HttpRequest::get(server.url("/config.json"), testLimits());
  request->send(queue);
  ASSERT_TRUE(land(*request, queue));
  EXPECT_EQ(request->result(), HttpResult::Success);
  EXPECT_FALSE(request->isNetworkError());
  EXPECT_FALSE(request->isHttpError());
  EXPECT_EQ(request->error(), "");
  EXPECT_EQ(request->responseCode(), 200);
  EXPECT_EQ(request->text(), kConfig);
  // One request for one send: the download is neither probed first nor repeated.
  EXPECT_EQ(server.requestsFor("/config.json"), 1);
}

TEST(HttpRequestTest, LimitsThatAreJustMetStillPass) {
  LoopbackHttpServer server(serve);
  struct Case {
    const char* path;
    std::size_t bodyBytes;
  };
  // The 7 bytes are the body "arrived" at the end of the redirects. The other two fill the cap
  // exactly, with and without an announced length.
  for (Case c : {Case{"/hop/3", 7}, Case{"/at-cap", kCap}, Case{"/at-cap-chunked", kCap}}) {
    SCOPED_TRACE(c.path);
    MainThreadQueue queue;
    auto request = HttpRequest::get(server.url(c.path), testLimits());
    request->send(queue);
    ASSERT_TRUE(land(*request, queue));
    EXPECT_EQ(request->result(), HttpResult::Success) << request->error();
    EXPECT_EQ(request->data().size(), c.bodyBytes);
  }
}

// Runs every kind of failure through the same checks: exactly the matching flag is raised, the
// error has a text, and the server saw the expected number of connections.
TEST(HttpRequestTest, FailuresRaiseTheHttpOrTheNetworkFlagWithATextForTheLog) {
  LoopbackHttpServer server(serve);
  const std::string refused = "http://127.0.0.1:" + std::to_string(test::refusedLoopbackPort()) + "/config.json";
  struct Case {
    std::string url;
    HttpResult result;
    std::string errorHas;  // part of the error text
    int connections;       // connections the server accepted for it: redirects followed, or none at all
    double timeOut = kPatienceSeconds;  // total, real seconds
  };
  const std::string ftp = "ftp://127.0.0.1:" + std::to_string(server.port()) + "/config.json";
  // The server closes after each reply, so every redirect followed costs a connection. /hop/4
  // takes four, for hops 4, 3, 2 and 1; the fourth redirect, to /hop/0, is not followed. Addresses
  // refused before any connection count 0, and the ftp ones name this server's port so that a
  // wrong attempt would be counted.
  const std::vector<Case> cases = {
      {server.url("/missing"), HttpResult::HttpError, "HTTP 404", 1},
      {server.url("/over-cap"), HttpResult::NetworkError, "over 65536 bytes", 1},
      {server.url("/over-cap-chunked"), HttpResult::NetworkError, "over 65536 bytes", 1},
      {server.url("/hop/4"), HttpResult::NetworkError, "redirect", 4},
      {server.url("/to-ftp"), HttpResult::NetworkError, "", 1},
      {server.url("/to-file"), HttpResult::NetworkError, "", 1},
      {server.url("/silent"), HttpResult::NetworkError, "timed out", 1, 1.0},
      {refused, HttpResult::NetworkError, "", 0},
      {"file:///etc/passwd", HttpResult::NetworkError, "", 0},
      {ftp, HttpResult::NetworkError, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    MainThreadQueue queue;
    HttpLimits limits = testLimits();
    limits.totalTimeoutSeconds = c.timeOut;
    auto request = HttpRequest::get(c.url, limits);
    // The server is shared by all cases and its count only grows, so each case compares against
    // its own starting value.
    const int accepted = server.connectionsAccepted();
    const auto start = Clock::now();
    request->send(queue);
    ASSERT_TRUE(land(*request, queue));
    EXPECT_EQ(request->result(), c.result);
    EXPECT_EQ(server.connectionsAccepted() - accepted, c.connections);
    EXPECT_EQ(request->isHttpError(), c.result == HttpResult::HttpError);
    EXPECT_EQ(request->isNetworkError(), c.result == HttpResult::NetworkError);
    EXPECT_FALSE(request->error().empty());
    EXPECT_NE(request->error().find(c.errorHas), std::string::npos) << request->error();
    if (c.result == HttpResult::NetworkError) {
      EXPECT_TRUE(request->data().empty()) << "nothing of a refused body is kept";
    }
    // No failure waits for the generous limits (the time-out case has its own second).
    EXPECT_LT(secondsSince(start), 10.0);
  }
}

// The listener's queue is already full, so connection attempts go unanswered instead of being
// refused. That separates this case from the closed port above, which fails without any waiting.
TEST(HttpRequestTest, AHostThatNeverTakesTheConnectionEndsItAtTheConnectTimeOut) {
  test::FullLoopbackListener host;
  MainThreadQueue queue;
  HttpLimits limits = testLimits();
  limits.connectTimeoutSeconds = 0.3;
  limits.totalTimeoutSeconds = 60;  // only the connect time-out can end it within the test
  auto request = HttpRequest::get("http://127.0.0.1:" + std::to_string(host.port()) + "/config.json", limits);
  const auto start = Clock::now();
  request->send(queue);
  ASSERT_TRUE(land(*request, queue));
  EXPECT_TRUE(request->isNetworkError());
  EXPECT_NE(request->error().find("timed out"), std::string::npos) << request->error();
  EXPECT_LT(secondsSince(start), 10.0);
}

// The certificate names the loopback address and is within its dates, so its unknown signer is the
// only reason to refuse it. The server marks the handshake complete only when SSL_accept succeeds,
// which must not happen here.
TEST(HttpRequestTest, AServerWhoseCertificateNobodyVouchesForIsRefusedBeforeAnythingIsSent) {
  test::SelfSignedTlsServer server;
  MainThreadQueue queue;
  auto request = HttpRequest::get(server.url("/config.json"), testLimits());
  request->send(queue);
  ASSERT_TRUE(land(*request, queue));
  EXPECT_TRUE(request->isNetworkError());
  EXPECT_NE(request->error().find("certificate"), std::string::npos) << request->error();
  EXPECT_TRUE(request->data().empty());
  EXPECT_FALSE(server.handshakeCompleted());
}

// Unlike a network error, which leaves the data empty, an HTTP error keeps the body that came with
// it.
TEST(HttpRequestTest, AnHttpErrorKeepsItsStatusAndPage) {
  LoopbackHttpServer server(serve);
  MainThreadQueue queue;
  auto request = HttpRequest::get(server.url("/missing"), testLimits());
  request->send(queue);
  ASSERT_TRUE(land(*request, queue));
  EXPECT_EQ(request->responseCode(), 404);
  EXPECT_EQ(request->text(), "not here");
}

TEST(HttpRequestTest, ImageRequestDecodesThePngIntoATextureThatOutlivesTheRequest) {
  LoopbackHttpServer server(serve);
  MainThreadQueue queue;
  auto request = HttpRequest::getTexture(server.url("/promo.png"), testLimits());
  request->send(queue);
  ASSERT_TRUE(land(*request, queue));
  ASSERT_EQ(request->result(), HttpResult::Success) << request->error();
  // Takes a share of the texture before the request goes, so the checks below read pixels that no
  // longer depend on the request.
  std::shared_ptr<Texture> texture = request->texture();
  request.reset();
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->width(), 3);
  EXPECT_EQ(texture->height(), 2);
  EXPECT_EQ(texture->pixels(), kPixels);
}

// Covers a body that is no image, an image 5000 pixels wide, and a 404. For the last the HTTP
// status decides the result, though its page would not decode either.
TEST(HttpRequestTest, ImageThatCannotBeShownLeavesNoTexture) {
  LoopbackHttpServer server(serve);
  struct Case {
    const char* path;
    HttpResult result;
  };
  for (Case c : {Case{"/not-a.png", HttpResult::DecodeError}, Case{"/huge.png", HttpResult::DecodeError},
                 Case{"/missing.png", HttpResult::HttpError}}) {
    SCOPED_TRACE(c.path);
    MainThreadQueue queue;
    auto request = HttpRequest::getTexture(server.url(c.path), testLimits());
    request->send(queue);
    ASSERT_TRUE(land(*request, queue));
    EXPECT_EQ(request->result(), c.result) << request->error();
    EXPECT_FALSE(request->error().empty());
    EXPECT_EQ(request->texture(), nullptr);
  }
}

TEST(HttpRequestTest, DroppingOrCancellingARequestStopsItsTransferAtOnce) {
  LoopbackHttpServer server(serve);
  HttpLimits patient = testLimits();
  // Longer than the 20 seconds waitUntil() allows, so a transfer left to its time-out would fail
  // the test.
  patient.totalTimeoutSeconds = 60;  // only stopping the transfer can end it within the test
  for (bool drop : {true, false}) {
    SCOPED_TRACE(drop ? "dropped" : "cancelled");
    MainThreadQueue queue;
    auto request = HttpRequest::get(server.url("/silent"), patient);
    // Both passes share the server, so the second one starts with a request already counted.
    const int asked = server.requestsFor("/silent");
    request->send(queue);
    // Waits until the server has read the request; stopping earlier could end a transfer that had
    // not reached it yet.
    ASSERT_TRUE(waitUntil([&] { return server.requestsFor("/silent") > asked; }));
    const auto start = Clock::now();
    if (drop) {
      request.reset();
    } else {
      request->cancel();
      EXPECT_TRUE(request->isNetworkError());
      EXPECT_EQ(request->error(), "cancelled");
    }
    EXPECT_LT(secondsSince(start), 5.0);
    // The server's thread notices the closed connection in its own time, so the count is polled
    // instead of read once.
    EXPECT_TRUE(waitUntil([&] { return server.openConnections() == 0; })) << "the connection was let go";
    // Anything the stopped transfer still had in the queue runs here. It must not reach the
    // dropped request, nor replace the "cancelled" error of the other.
    queue.drain();
    if (!drop) {
      EXPECT_EQ(request->error(), "cancelled");
    }
  }
}

// A scene's downloader, as the boot's will be: a sequence that waits for its request.
struct Downloader : Component {
  // Kept by the test, not the component, so it can still be read after the scene and its sequence
  // are gone.
  struct Record {
    bool landed = false;
    HttpResult result = HttpResult::InProgress;
    std::string text;
    std::thread::id thread;
  };
  std::string url;
  HttpLimits limits = testLimits();
  Record* record = nullptr;  // outlives the scene
  void begin() override { startSequence(download()); }
  // The request is a local of the coroutine, so it lives in the suspended frame and goes when the
  // sequence is destroyed. The record is written only after the wait, so an untouched record means
  // the sequence never resumed.
  TimedSequence download() {
    auto request = HttpRequest::get(url, limits);
    co_await WaitFor(request->send(engine()));
    record->landed = true;
    record->result = request->result();
    record->text = request->text();
    record->thread = std::this_thread::get_id();
  }
};

TEST(HttpRequestTest, ATimedSequenceResumesOnTheMainThreadOnceItsDownloadLands) {
  LoopbackHttpServer server(serve);
  test::EngineFixture fx;
  Downloader::Record record;
  auto& downloader = fx.emptyScene().createObject("Boot").addComponent<Downloader>();
  // The fields are filled in before the first frame is run, since the sequence reads them once it
  // starts.
  downloader.url = server.url("/config.json");
  downloader.record = &record;
  ASSERT_TRUE(waitUntil([&] {
    fx.frames(1);
    return record.landed;
  }));
  EXPECT_EQ(record.result, HttpResult::Success);
  EXPECT_EQ(record.text, kConfig);
  // The test runs the frames itself, so its own thread is the main thread here.
  EXPECT_EQ(record.thread, std::this_thread::get_id());
}

TEST(HttpRequestTest, OnTheSimulatedClockADownloadLandsInTheNextFrameHoweverLongItTakes) {
  LoopbackHttpServer server(serve);
  struct Case {
    const char* path;
    HttpResult result;
    double wallSeconds;  // at least this long, the server's delay or the request's time-out
  };
  for (const Case c : {Case{"/config.json", HttpResult::Success, 0}, Case{"/slow", HttpResult::Success, 0.3},
                       Case{"/silent", HttpResult::NetworkError, 0.5}}) {
    SCOPED_TRACE(c.path);
    test::EngineFixture fx;
    Downloader::Record record;
    auto& downloader = fx.emptyScene().createObject("Boot").addComponent<Downloader>();
    downloader.url = server.url(c.path);
    downloader.limits.totalTimeoutSeconds = 0.5;
    downloader.record = &record;
    const auto start = Clock::now();
    fx.frames(1);  // begins and sends
    EXPECT_FALSE(record.landed);
    fx.frames(1);  // waits for it before the clock moves on
    EXPECT_TRUE(record.landed);
    EXPECT_EQ(record.result, c.result);
    EXPECT_DOUBLE_EQ(fx.engine().time().realTime, 2.0 / 60);
    EXPECT_GE(secondsSince(start), c.wallSeconds) << "the time-out counts in wall time";
    EXPECT_LT(secondsSince(start), kPatienceSeconds);
  }
}

TEST(HttpRequestTest, ASceneThatEndsMidDownloadHearsNothingMore) {
  LoopbackHttpServer server(serve);
  // Waiting on a server that never answers, and with the answer already on its way to the
  // main thread when the scene goes.
  for (const char* path : {"/silent", "/config.json"}) {
    SCOPED_TRACE(path);
    test::EngineFixture fx;
    Downloader::Record record;
    auto& downloader = fx.emptyScene("Boot").createObject("Boot").addComponent<Downloader>();
    downloader.url = server.url(path);
    downloader.limits.totalTimeoutSeconds = 60;  // only ending the scene can stop it within the test
    downloader.record = &record;
    const int asked = server.requestsFor(path);
    // A single frame starts the sequence. No more are run until the scene has changed, so an
    // answer that arrives meanwhile stays undelivered.
    fx.frames(1);
    ASSERT_TRUE(waitUntil([&] { return server.requestsFor(path) > asked; }));
    if (std::string(path) == "/config.json") {
      // Most likely landed in the queue by now; either way the outcome must go nowhere.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const auto start = Clock::now();
    // Replaces the "Boot" scene, which takes the downloader and its waiting sequence with it.
    fx.emptyScene("Next");
    EXPECT_LT(secondsSince(start), 5.0) << "ending the scene does not wait for the time-out";
    EXPECT_TRUE(waitUntil([&] { return server.openConnections() == 0; }));
    // Gives a late outcome ten frames in which to show itself before the record is checked.
    fx.frames(10);
    EXPECT_FALSE(record.landed);
  }
}

}  // namespace
}  // namespace wr

namespace wr {
namespace {

// A request that starts encrypted may only be redirected to encrypted addresses; a plain one
// may go either way.
TEST(HttpRequestTest, ARequestThatStartsOnHttpsIsNeverRedirectedToPlainHttp) {
  const std::pair<const char*, const char*> cases[] = {
      {"https://example.com/config.json", "https"},
      {"HTTPS://example.com/config.json", "https"},
      {"hTtPs://example.com/", "https"},
      {"http://example.com/config.json", "http,https"},
      {"HTTP://example.com/", "http,https"},
      {"httpsx", "http,https"},
      {"", "http,https"},
  };
  for (const auto& [url, protocols] : cases) EXPECT_STREQ(HttpRequest::redirectProtocolsFor(url), protocols) << url;
}

}  // namespace
}  // namespace wr
