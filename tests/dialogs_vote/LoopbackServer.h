#pragma once
// A tiny HTTP server on 127.0.0.1 at a port the system picks: it records the request line of every
// connection, answers each with an empty page and closes it. It serves for a bounded time at most,
// and stops when the object goes.
#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace votetest {

class LoopbackServer {
 public:
  explicit LoopbackServer(std::chrono::seconds lifetime = std::chrono::seconds(180)) {
    WSADATA data;
    started_ = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    if (!started_) return;
    listener_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (listener_ == INVALID_SOCKET) return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    int size = sizeof(address);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener_, 8) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      return;
    port_ = ntohs(address.sin_port);
    deadline_ = std::chrono::steady_clock::now() + lifetime;
    thread_ = std::thread([this] { Serve(); });
  }

  ~LoopbackServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listener_ != INVALID_SOCKET) ::closesocket(listener_);
    if (started_) ::WSACleanup();
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // 0 when the server could not start.
  int port() const { return port_; }

  // The request lines seen so far ("GET /path?query HTTP/1.1").
  std::vector<std::string> Requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }
  size_t RequestCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_.size();
  }

  // Waits, pumping this thread's messages (the browser binds on the UI thread), until a request has
  // arrived or `timeout` has passed.
  bool WaitForRequest(std::chrono::milliseconds timeout) const {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (RequestCount() == 0) {
      if (std::chrono::steady_clock::now() >= until) return false;
      MSG message;
      while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
      }
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    return true;
  }

 private:
  void Serve() {
    while (!stop_ && std::chrono::steady_clock::now() < deadline_) {
      fd_set readable;
      FD_ZERO(&readable);
      FD_SET(listener_, &readable);
      timeval wait{0, 100 * 1000};
      if (::select(0, &readable, nullptr, nullptr, &wait) <= 0) continue;
      SOCKET client = ::accept(listener_, nullptr, nullptr);
      if (client == INVALID_SOCKET) continue;
      Answer(client);
      ::closesocket(client);
    }
  }

  void Answer(SOCKET client) {
    std::string request;
    char buffer[2048];
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384 &&
           std::chrono::steady_clock::now() < until && !stop_) {
      fd_set readable;
      FD_ZERO(&readable);
      FD_SET(client, &readable);
      timeval wait{0, 100 * 1000};
      if (::select(0, &readable, nullptr, nullptr, &wait) <= 0) continue;
      const int n = ::recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      request.append(buffer, static_cast<size_t>(n));
    }
    const size_t end = request.find("\r\n");
    {
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.push_back(request.substr(0, end));
    }
    static const char kReply[] =
        "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: 13\r\nConnection: close\r\n\r\n<html></html>";
    ::send(client, kReply, static_cast<int>(sizeof kReply - 1), 0);
  }

  bool started_ = false;
  SOCKET listener_ = INVALID_SOCKET;
  int port_ = 0;
  std::chrono::steady_clock::time_point deadline_{};
  std::atomic<bool> stop_{false};
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
};

}  // namespace votetest
