#pragma once
// One listening proxy port: its socket, its accept task, and the settings (with its own session
// counter) that every connection accepted on it gets a copy of.

#include <asio/ip/tcp.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "config/config.h"
#include "listener/connection_handler.h"
#include "util/error.h"

namespace qor::Proxy {

class ServerChannel : public std::enable_shared_from_this<ServerChannel> {
 public:
  using AcceptErrorHandler = std::function<void(const Error&)>;

  ServerChannel(std::string ip, std::int64_t index, std::int64_t port, ItemConfig item,
                AcceptErrorHandler on_accept_error);
  ~ServerChannel();

  // Listens on ip:port (or [ip]:port) and starts the accept task.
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

  ItemConfig CopyItemConfig() const;
  void SetItemConfig(const ItemConfig& item);
  void IncrementSession();

 private:
  void StartAcceptTask(ConnectionHandler handler);

  const std::string ip_;
  const std::int64_t index_;
  const std::int64_t port_;
  const AcceptErrorHandler on_accept_error_;

  mutable std::mutex mu_;  // guards the fields below
  bool is_closed_ = false;
  bool retired_ = false;
  std::shared_ptr<asio::ip::tcp::acceptor> listener_;
  asio::io_context* listener_io_ = nullptr;  // the thread the listener belongs to
  ItemConfig item_;
};

}  // namespace qor::Proxy
