#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for the download tests: one thread, a listening socket on
// a free port, one reply per connection, chosen by a handler from the request's path. Nothing
// here ever leaves the loopback interface.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace wr::test {

struct HttpReply {
  int status = 200;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  bool chunked = false;  // no length up front: the body's size is only known as it arrives
  bool silent = false;   // read the request, keep the connection open, never answer
};

class LoopbackHttpServer {
 public:
  // Runs on the server's thread; `port` is the server's own, for absolute addresses.
  using Handler = std::function<HttpReply(const std::string& path, int port)>;

  explicit LoopbackHttpServer(Handler handler) : handler_(std::move(handler)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listener_, 16);
    socklen_t len = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    if (::pipe(wake_) != 0) wake_[0] = wake_[1] = -1;
    thread_ = std::thread([this] { run(); });
  }
  ~LoopbackHttpServer() {
    const char stop = 's';
    [[maybe_unused]] auto n = ::write(wake_[1], &stop, 1);
    thread_.join();
    ::close(listener_);
    ::close(wake_[0]);
    ::close(wake_[1]);
  }
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  int port() const { return port_; }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  // Requests received for a path so far (answered or not).
  int requestsFor(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = received_.find(path);
    return it == received_.end() ? 0 : it->second;
  }
  // Connections the server holds open (a silent reply keeps one until the client lets go).
  int openConnections() const { return open_.load(); }
  // Connections accepted so far, whatever was said on them.
  int connectionsAccepted() const { return accepted_.load(); }

 private:
  struct Client {
    int fd;
    std::string request;
    bool heard = false;  // its request was read (a silent one stays open after that)
  };

  void run() {
    std::vector<Client> clients;
    for (;;) {
      std::vector<pollfd> fds{{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
      for (const Client& c : clients) fds.push_back({c.fd, POLLIN, 0});
      if (::poll(fds.data(), fds.size(), -1) < 0) {
        if (errno == EINTR) continue;
        break;
      }
      if (fds[0].revents) break;
      if (fds[1].revents & POLLIN) {
        const int fd = ::accept(listener_, nullptr, nullptr);
        if (fd >= 0) {
          timeval sendLimit{5, 0};  // a client that stops reading cannot hold the server
          ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendLimit, sizeof sendLimit);
          clients.push_back({fd, {}});
          ++accepted_;
          open_ = static_cast<int>(clients.size());
        }
      }
      for (std::size_t i = 2; i < fds.size(); ++i) {
        if (!fds[i].revents) continue;
        Client& c = clients[i - 2];
        char buf[4096];
        const ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
        if (n <= 0) {
          closeClient(c);
          continue;
        }
        if (c.heard) continue;
        c.request.append(buf, static_cast<std::size_t>(n));
        if (c.request.find("\r\n\r\n") == std::string::npos) continue;
        c.heard = true;
        const std::string path = pathOf(c.request);
        {
          std::lock_guard lock(mutex_);
          ++received_[path];
        }
        const HttpReply reply = handler_(path, port_);
        if (reply.silent) continue;
        sendReply(c.fd, reply);
        closeClient(c);
      }
      std::erase_if(clients, [](const Client& c) { return c.fd < 0; });
      open_ = static_cast<int>(clients.size());
    }
    for (Client& c : clients) closeClient(c);
    open_ = 0;
  }

  static std::string pathOf(const std::string& request) {
    const auto first = request.find(' ');
    const auto second = request.find(' ', first + 1);
    if (first == std::string::npos || second == std::string::npos) return {};
    return request.substr(first + 1, second - first - 1);
  }

  static void sendAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;  // the client hung up (it refused the body): fine
      sent += static_cast<std::size_t>(n);
    }
  }

  static void sendReply(int fd, const HttpReply& reply) {
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " Reply\r\nConnection: close\r\n";
    for (const auto& [name, value] : reply.headers) head += name + ": " + value + "\r\n";
    if (reply.chunked) {
      head += "Transfer-Encoding: chunked\r\n\r\n";
      sendAll(fd, head);
      constexpr std::size_t kChunk = 16 << 10;
      for (std::size_t at = 0; at < reply.body.size(); at += kChunk) {
        const std::string part = reply.body.substr(at, kChunk);
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", part.size());
        sendAll(fd, size + part + "\r\n");
      }
      sendAll(fd, "0\r\n\r\n");
    } else {
      head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n\r\n";
      sendAll(fd, head + reply.body);
    }
  }

  static void closeClient(Client& c) {
    if (c.fd < 0) return;
    ::shutdown(c.fd, SHUT_RDWR);
    ::close(c.fd);
    c.fd = -1;
  }

  Handler handler_;
  int listener_ = -1;
  int wake_[2] = {-1, -1};
  int port_ = 0;
  mutable std::mutex mutex_;
  std::map<std::string, int> received_;
  std::atomic<int> open_{0};
  std::atomic<int> accepted_{0};
  std::thread thread_;  // last: starts once everything above exists
};

// A loopback listener that never takes a connection: its queue is filled at once, so the
// kernel leaves every further connection attempt unanswered, as an overloaded host does.
class FullLoopbackListener {
 public:
  FullLoopbackListener() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listener_, 0);
    socklen_t len = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    filler_ = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(filler_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  }
  ~FullLoopbackListener() {
    ::close(filler_);
    ::close(listener_);
  }
  FullLoopbackListener(const FullLoopbackListener&) = delete;
  FullLoopbackListener& operator=(const FullLoopbackListener&) = delete;
  int port() const { return port_; }

 private:
  int listener_ = -1;
  int filler_ = -1;
  int port_ = 0;
};

// A loopback port that nothing listens on: connecting to it is refused.
inline int refusedLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

}  // namespace wr::test
