#include "platform/net/http_request.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <system_error>
#include <thread>

#include <curl/curl.h>

#include "platform/engine.h"
#include "platform/main_thread_queue.h"
#include "platform/render/texture.h"

namespace wr {

namespace {

// libcurl's global set-up is not safe to race with transfers starting on other threads.
void initCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

long toMilliseconds(double seconds) {
  // 0 means "no limit" to libcurl: never hand it that by accident. A day is as good as forever.
  constexpr double kDay = 24 * 3600;
  if (!(seconds > 0)) return 1;
  return static_cast<long>(std::ceil(std::min(seconds, kDay) * 1000.0));
}

// Where the worker collects the body. Touched by the worker only.
struct BodySink {
  std::vector<std::uint8_t> body;
  std::size_t cap = 0;
  bool overCap = false;
  const std::atomic<bool>* cancelled = nullptr;
};

std::size_t writeBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<BodySink*>(user);
  const std::size_t bytes = size * count;
  if (sink->cancelled->load()) return 0;
  if (bytes > sink->cap - sink->body.size()) {
    // A body without a length (chunked, or compressed) is caught here, before it is kept.
    sink->overCap = true;
    return 0;
  }
  sink->body.insert(sink->body.end(), data, data + bytes);
  return bytes;
}

std::string overCapText(std::size_t cap) { return "response body over " + std::to_string(cap) + " bytes"; }

}  // namespace

struct HttpRequest::Outcome {
  HttpResult result = HttpResult::NetworkError;
  std::string error;
  long responseCode = 0;
  std::vector<std::uint8_t> body;
  std::shared_ptr<Texture> texture;
};

// The worker and what the main thread needs to stop it. `multi` and `cancelled` exist before
// the worker starts and until it is joined; the worker touches nothing else of the request.
struct HttpRequest::Transfer {
  std::atomic<bool> cancelled{false};
  CURLM* multi = nullptr;
  std::thread worker;

  ~Transfer() {
    stop();
    if (multi) curl_multi_cleanup(multi);
  }
  void stop() {
    cancelled = true;
    // Breaks the worker out of its wait at once, so that stopping never waits for a time-out.
    if (multi) curl_multi_wakeup(multi);
    if (worker.joinable()) worker.join();
  }

  // Runs on the worker: one GET to its end, a time-out, or cancellation.
  static Outcome run(const std::string& url, const HttpLimits& limits, CURLM* multi,
                     const std::atomic<bool>& cancelled);
};

HttpRequest::Outcome HttpRequest::Transfer::run(const std::string& url, const HttpLimits& limits, CURLM* multi,
                                                const std::atomic<bool>& cancelled) {
  Outcome out;
  CURL* easy = curl_easy_init();
  if (!easy) {
    out.error = "could not start the transfer";
    return out;
  }
  char errorText[CURL_ERROR_SIZE] = {};
  BodySink sink;
  sink.cap = limits.maxBodyBytes;
  sink.cancelled = &cancelled;

  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);  // time-outs must not use signals off the main thread
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, HttpRequest::redirectProtocolsFor(url));
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, limits.maxRedirects < 0 ? 0L : limits.maxRedirects);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, toMilliseconds(limits.connectTimeoutSeconds));
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, toMilliseconds(limits.totalTimeoutSeconds));
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(easy, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  // Nothing in the environment reroutes the game's requests.
  curl_easy_setopt(easy, CURLOPT_PROXY, "");
  // A declared length over the cap is refused before any of the body is read.
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBodyBytes));
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");  // the cap counts decoded bytes
  curl_easy_setopt(easy, CURLOPT_USERAGENT, "WorksiteRush");
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, writeBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);

  bool finished = false;
  CURLcode code = CURLE_OK;
  if (CURLMcode mc = curl_multi_add_handle(multi, easy); mc != CURLM_OK) {
    out.error = curl_multi_strerror(mc);
  } else {
    while (!cancelled.load()) {
      int running = 0;
      if (CURLMcode mc2 = curl_multi_perform(multi, &running); mc2 != CURLM_OK) {
        out.error = curl_multi_strerror(mc2);
        break;
      }
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg == CURLMSG_DONE) {
          code = msg->data.result;
          finished = true;
        }
      }
      if (finished) break;
      // Wakes for the sockets, libcurl's own timers (the time-outs) or stop().
      curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &out.responseCode);
    curl_multi_remove_handle(multi, easy);
  }
  curl_easy_cleanup(easy);

  if (!finished) return out;
  if (code == CURLE_OK) {
    out.body = std::move(sink.body);
    if (out.responseCode >= 400) {
      out.result = HttpResult::HttpError;
      out.error = "HTTP " + std::to_string(out.responseCode);
    } else {
      out.result = HttpResult::Success;
    }
  } else if (code == CURLE_FILESIZE_EXCEEDED || (code == CURLE_WRITE_ERROR && sink.overCap)) {
    out.error = overCapText(limits.maxBodyBytes);
  } else {
    out.error = errorText[0] ? std::string(errorText) : std::string(curl_easy_strerror(code));
    // libcurl words its two time-outs differently; the log reads one way for both.
    if (code == CURLE_OPERATION_TIMEDOUT) out.error = "timed out: " + out.error;
  }
  return out;
}

const char* HttpRequest::redirectProtocolsFor(std::string_view url) {
  constexpr std::string_view kHttps = "https:";
  const bool secure = url.size() >= kHttps.size() && std::equal(kHttps.begin(), kHttps.end(), url.begin(), [](char a, char b) {
                        return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b);
                      });
  return secure ? "https" : "http,https";
}

std::shared_ptr<HttpRequest> HttpRequest::get(std::string url, HttpLimits limits) {
  return std::shared_ptr<HttpRequest>(new HttpRequest(std::move(url), limits, false));
}

std::shared_ptr<HttpRequest> HttpRequest::getTexture(std::string url, HttpLimits limits) {
  return std::shared_ptr<HttpRequest>(new HttpRequest(std::move(url), limits, true));
}

HttpRequest::HttpRequest(std::string url, HttpLimits limits, bool decodeImage)
    : url_(std::move(url)), limits_(limits), decodeImage_(decodeImage) {}

HttpRequest::~HttpRequest() = default;  // the transfer's destructor stops and joins the worker

std::shared_ptr<AsyncOperation> HttpRequest::send(Engine& engine) { return send(engine.mainThread()); }

std::shared_ptr<AsyncOperation> HttpRequest::send(MainThreadQueue& queue) {
  std::shared_ptr<HttpRequest> self = shared_from_this();
  if (sent_) return self;
  sent_ = true;
  initCurlOnce();

  auto transfer = std::make_unique<Transfer>();
  transfer->multi = curl_multi_init();
  if (!transfer->multi) {
    land(Outcome{HttpResult::NetworkError, "could not start the transfer", 0, {}, {}});
    return self;
  }
  Transfer* t = transfer.get();
  std::weak_ptr<HttpRequest> weak = self;
  try {
    // Counted from here, on the main thread, so the very next frame already knows to wait.
    t->worker = std::thread([t, pending = queue.expect(), weak, url = url_, limits = limits_,
                             decodeImage = decodeImage_]() mutable {
      Outcome out = Transfer::run(url, limits, t->multi, t->cancelled);
      if (t->cancelled.load()) return;  // the pending work ends with the worker
      if (decodeImage && out.result == HttpResult::Success) {
        // Decoded here: a large picture would otherwise cost the frame that receives it.
        std::string error;
        std::unique_ptr<Texture> texture = Texture::decode(out.body.data(), out.body.size(), error);
        if (texture) {
          out.texture = std::move(texture);
        } else {
          out.result = HttpResult::DecodeError;
          out.error = error;
        }
      }
      // The request may be gone by the time the queue is drained: only a weak link crosses.
      auto landed = std::make_shared<Outcome>(std::move(out));
      pending.post([weak, landed] {
        if (auto request = weak.lock()) request->land(std::move(*landed));
      });
    });
  } catch (const std::system_error& e) {
    land(Outcome{HttpResult::NetworkError, std::string("could not start the transfer: ") + e.what(), 0, {}, {}});
    return self;
  }
  transfer_ = std::move(transfer);
  return self;
}

void HttpRequest::cancel() {
  sent_ = true;
  transfer_.reset();
  if (!isDone()) {
    result_ = HttpResult::NetworkError;
    error_ = "cancelled";
  }
}

void HttpRequest::land(Outcome&& outcome) {
  if (isDone()) return;  // cancelled while its outcome was on its way
  transfer_.reset();     // the worker has nothing left to do but return
  result_ = outcome.result;
  error_ = std::move(outcome.error);
  responseCode_ = outcome.responseCode;
  body_ = std::move(outcome.body);
  texture_ = std::move(outcome.texture);
}

}  // namespace wr
