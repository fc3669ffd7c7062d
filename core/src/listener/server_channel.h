#pragma once
// One listening proxy port: its socket, its accept loop, and the settings every connection
// accepted on it gets a copy of. The settings are one record shared by every port of a proxy;
// only the session counter is the port's own. A port holds nothing that only a live connection
// needs: an idle port costs its socket, this object and one pending accept.

#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "config/config.h"
#include "listener/connection_handler.h"
#include "util/error.h"

namespace qor::Proxy {

class ServerChannel : public std::enable_shared_from_this<ServerChannel> {
 public:
  using AcceptErrorHandler = std::function<void(const Error&)>;

  ServerChannel(std::string ip, std::int64_t index, std::int64_t port, std::shared_ptr<const ItemConfig> item,
                AcceptErrorHandler on_accept_error);
  ~ServerChannel();

  // Listens on ip:port (or [ip]:port) and starts accepting.
  Error ListenTCP(ConnectionHandler handler);
  // Closes the listener; connections already accepted are not touched.
  void Close();
  // Closes the listeners of `channels` with one hop to each I/O thread and returns when their
  // ports are free. With `retire` none of them listens again: a ListenTCP still on its way fails.
  static void CloseTogether(const std::vector<std::shared_ptr<ServerChannel>>& channels, bool retire);

  std::int64_t index() const { return index_; }
  std::int64_t port() const { return port_; }
  const std::string& ip() const { return ip_; }
  bool IsClosed() const;
  bool IsListening() const;

  // The shared settings with this port's session counter.
  ItemConfig CopyItemConfig() const;
  // New settings; the session counter restarts from theirs.
  void SetItemConfig(std::shared_ptr<const ItemConfig> item);
  void IncrementSession();

 private:
  // Runs on the listener's thread only, as do the members it uses below.
  void AcceptNext(std::shared_ptr<asio::ip::tcp::acceptor> listener);
  void Accepted(std::shared_ptr<asio::ip::tcp::acceptor> listener, const std::error_code& ec,
                asio::ip::tcp::socket connection);
  // Whether `listener` is still this channel's open listener.
  bool StillListening(const asio::ip::tcp::acceptor& listener) const;

  const std::string ip_;
  const std::int64_t index_;
  const std::int64_t port_;
  const AcceptErrorHandler on_accept_error_;

  // The listener's thread alone touches these.
  asio::ip::tcp::endpoint peer_;
  bool in_error_burst_ = false;
  // Made with the listener, while descriptors are there to be had: it paces accepts when they fail
  // (out of descriptors), which is no time to make anything.
  std::unique_ptr<asio::steady_timer> backoff_;

  mutable std::mutex mu_;  // guards the fields below
  bool is_closed_ = false;
  bool retired_ = false;
  std::shared_ptr<asio::ip::tcp::acceptor> listener_;
  asio::io_context* listener_io_ = nullptr;  // the thread the listener belongs to
  ConnectionHandler handler_;
  std::shared_ptr<const ItemConfig> item_;
  std::int64_t session_ = 0;
};

}  // namespace qor::Proxy
