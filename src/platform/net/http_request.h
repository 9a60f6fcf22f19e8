#pragma once
// One HTTP(S) GET that never holds a frame: the transfer runs on a worker thread of its own and
// its outcome is handed to the main thread through the engine's main-thread queue, so every
// field below is read and written on the main thread only. A timed sequence waits for it with
//   auto request = HttpRequest::get(url);
//   co_await WaitFor(request->send(engine()));
//   if (request->isNetworkError() || request->isHttpError()) ... request->error() ...
//
// What holds for every request:
// - only http and https, for the first address and for every redirect; at most
//   `HttpLimits::maxRedirects` hops are followed, and a request that starts on https stays on
//   https (a redirect to plain http fails it: the first address promised an encrypted answer);
// - TLS certificates and host names are verified against the system's store;
// - a connect time-out and a total time-out, both in wall seconds, so a server that accepts
//   and never answers costs the game nothing but the wait;
// - a body longer than `HttpLimits::maxBodyBytes` is refused as soon as it is known to be;
// - the owner going away (its scene ends) destroys the request, which stops the transfer and
//   joins the worker: no completion ever reaches a destroyed owner and no thread outlives it;
// - a sent request is pending work of its queue until its outcome is posted: on the simulated
//   clock the next frame waits for it (its time-outs still count in wall time), so a download
//   takes no simulated time and lands in the frame after it was sent.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/timed_sequence.h"

namespace wr {

class Engine;
class MainThreadQueue;
class Texture;

struct HttpLimits {
  double connectTimeoutSeconds = 5;       // wall seconds to reach the server (TCP and TLS)
  double totalTimeoutSeconds = 5;         // wall seconds for the whole exchange, redirects included
  long maxRedirects = 3;                  // redirects followed; one more fails the request
  std::size_t maxBodyBytes = 256u << 10;  // bytes of body accepted (after content decoding)

  // A small text file such as the remote configuration.
  static HttpLimits text() { return {}; }
  // A picture for the screen: the body may be far larger, a picture far larger than a screen
  // is still refused by the decoder's own size limits. A player waits for it on the boot
  // screen, so it gets no longer than the file.
  static HttpLimits image() { return {5, 5, 3, 8u << 20}; }
};

enum class HttpResult {
  InProgress,
  Success,
  // No answer: refused, unreachable, timed out, TLS failure, too many or bad redirects, body over the cap.
  NetworkError,
  HttpError,     // the server answered with a status of 400 or above
  DecodeError,   // an image request whose body is not an image the decoder accepts
};

class HttpRequest final : public AsyncOperation, public std::enable_shared_from_this<HttpRequest> {
 public:
  // A request for text or bytes.
  static std::shared_ptr<HttpRequest> get(std::string url, HttpLimits limits = HttpLimits::text());
  // A request whose body is decoded (on the worker) into a texture the UI can show.
  static std::shared_ptr<HttpRequest> getTexture(std::string url, HttpLimits limits = HttpLimits::image());

  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;
  ~HttpRequest() override;

  // Starts the transfer. Its outcome lands when `queue` is next drained after it ends; the
  // queue must outlive the request (the engine's does). A second call does nothing. Returns the
  // request itself, to be awaited.
  std::shared_ptr<AsyncOperation> send(MainThreadQueue& queue);
  std::shared_ptr<AsyncOperation> send(Engine& engine);
  // Stops the transfer now; the request is done with a network error "cancelled" unless its
  // outcome had already landed. Returns once the worker is gone.
  void cancel();

  bool isDone() const override { return result_ != HttpResult::InProgress; }
  HttpResult result() const { return result_; }
  bool isNetworkError() const { return result_ == HttpResult::NetworkError; }
  bool isHttpError() const { return result_ == HttpResult::HttpError; }
  // Why the request failed, for the log; empty on success.
  const std::string& error() const { return error_; }
  // The schemes a request for `url` may be redirected to, in libcurl's list form.
  static const char* redirectProtocolsFor(std::string_view url);
  // The last HTTP status received (0 when no answer came).
  long responseCode() const { return responseCode_; }
  const std::string& url() const { return url_; }

  // The body as received (also after an HTTP error, whose page the server may have sent).
  const std::vector<std::uint8_t>& data() const { return body_; }
  // The body as text. UTF-8 is passed through byte for byte.
  std::string text() const { return std::string(body_.begin(), body_.end()); }
  // The decoded picture of a successful image request, null otherwise. Shared, so that it can
  // stay on screen after the request is dropped.
  const std::shared_ptr<Texture>& texture() const { return texture_; }

 private:
  struct Outcome;
  struct Transfer;
  HttpRequest(std::string url, HttpLimits limits, bool decodeImage);
  void land(Outcome&& outcome);

  std::string url_;
  HttpLimits limits_;
  bool decodeImage_;
  bool sent_ = false;
  HttpResult result_ = HttpResult::InProgress;
  std::string error_;
  long responseCode_ = 0;
  std::vector<std::uint8_t> body_;
  std::shared_ptr<Texture> texture_;
  std::unique_ptr<Transfer> transfer_;  // while the worker runs or until it is joined
};

}  // namespace wr
