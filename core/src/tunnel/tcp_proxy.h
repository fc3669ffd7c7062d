#pragma once
// The tunnelling proxy: ties the configuration to the listeners, serves every connection
// accepted on its ports, and decides which clients the protocol codecs admit.

#include <asio/awaitable.hpp>
#include <asio/ip/tcp.hpp>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "config/config.h"
#include "listener/manager.h"
#include "protocol/httputil/body_framing.h"
#include "protocol/httputil/http_request.h"
#include "protocol/inteface/user_auth.h"
#include "config/request_log_setting.h"
#include "tunnel/client_access.h"
#include "tunnel/refusal_log.h"
#include "tunnel/interface.h"
#include "tunnel/port_stats.h"
#include "tunnel/port_stats_table.h"
#include "tunnel/request_log/request_logger.h"
#include "tunnel/tunnel_settings.h"
#include "tunnel/zone/auth.h"
#include "util/net/conn.h"
#include "util/net/conn_registry.h"

namespace qor::CommonTcp {

// The message of the error answer a client gets when its upstream cannot be reached or prepared.
inline constexpr std::string_view kConnectToProxyError = "connect to proxy error";

// An upstream prepared for relaying, or why it is not.
struct ConnectionRecords;

struct PreparedUpstream {
  std::unique_ptr<net::Conn> value;
  Error err;
  FailureCause cause = FailureCause::UpstreamUnreachable;  // when err is set
  // Octets the preparation passed on itself: a ClientHello or a plain request's head sent ahead,
  // tunnel octets that came with the upstream's answer.
  std::int64_t tunnelUp = 0;
  std::int64_t tunnelDown = 0;
  int status = 0;  // an HTTP upstream's answer to CONNECT (0: none, or not asked)
};

class Proxy final : public Interface, public inteface::BasicAuthInterface {
 public:
  explicit Proxy(TunnelSettings settings = {}, qor::Proxy::RequestLogSetting logSetting = {})
      : settings_(settings), portStats_(logSetting) {}
  ~Proxy() override;
  Proxy(const Proxy&) = delete;
  Proxy& operator=(const Proxy&) = delete;

  AddProxyResult AddProxy(std::int64_t index, qor::Proxy::ItemConfig& item) override;
  Error ChangeProxy(const qor::Proxy::ItemConfig& item) override;
  qor::Proxy::Manager& GetProxyManager() override { return manager_; }
  std::vector<std::int64_t> DeleteProxyPorts(std::int64_t index) override;
  void OpenListenerPort() override;
  // OpenListenerPort on a thread of its own; Shutdown stops it.
  void StartOpeningPorts();
  // Ends everything this proxy serves: the opening of ports stops, no port accepts any more (the
  // ports are free when this returns), every connection and tunnel is ended and the counters go.
  // Waits at most `bound` for the connection tasks to finish; false when some still run, and then
  // the proxy must outlive them (they end by themselves shortly).
  bool Shutdown(std::chrono::milliseconds bound);
  void SetProxyConfig(const qor::Proxy::Config& config) override;
  bool AdmitsClient(std::string_view ip) const override;

  // Clients on this machine and on the configuration's allowed_clients; a refusal is logged
  // once per address a minute. The SOCKS5 codec asks it before any method, credentials or not.
  bool ValidationUserByIp(std::string_view ip) override;
  // A SOCKS5 client's own credentials, which then replace the account's upstream. Both must be
  // given: an empty one would fall back to the account's and bypass the address check.
  bool ValidationUserFlowByUserPass(std::string_view user, std::string_view password) override;

  // Serves one client connection, accepted on localPort, from its first octet until it hands the
  // connection and its upstream to the relay (which then runs on its own).
  // Its outcome counts in `stats`, the port's, and its tunnel or requests go into `log`.
  // `task` keeps the connection counted among this proxy's live ones until the handler ends.
  asio::awaitable<void> handleTunneling(net::Conn client, qor::Proxy::ItemConfig item, std::string localPort,
                                        std::shared_ptr<PortStats> stats, RequestLogger log,
                                        net::ConnRegistry::Entry task = {});

  // The upstream credentials of one connection from the client's address, the local port and the
  // proxy's settings; a SOCKS5 client's own user name and password take the account's place.
  zone::Auth GetProxyDomainAndAuthKey(std::string_view remoteHost, std::string_view localPort,
                                      const qor::Proxy::ItemConfig& item, std::string_view clientUser,
                                      std::string_view clientPassword) const;

  // Connects to the upstream and prepares it so that from then on octets relay unchanged; answers
  // an HTTP CONNECT client itself. A SOCKS5 client's request carries only Host.
  asio::awaitable<PreparedUpstream> SelectHttpParentConn(const httputil::Request& request, net::Conn& client,
                                                         const zone::Auth& auth) const;
  // The SOCKS5 client handshake with a SOCKS5 upstream, asking it for target.
  asio::awaitable<Error> HandshakeSocksParent(net::Conn& upstream, std::string network, std::string target,
                                              std::string user, std::string password) const;

  qor::Proxy::Config ProxyConfig() const;
  bool IsReplayHttps() const;
  TrafficSnapshot PortTraffic(std::int64_t port) const override;
  std::unordered_map<std::int64_t, TrafficSnapshot> TrafficByProxy() const override;
  qor::Proxy::RequestLogSetting GetRequestLogSetting() const override;
  void SetRequestLog(const qor::Proxy::RequestLogSetting& setting) override;
  RequestLogPage ReadRequestLog(std::int64_t index, std::int64_t after, std::size_t limit) const override;

 private:
  struct UpstreamService {
    std::string url;
    std::string serviceType;
  };

  // The handler of one port, which knows its own number without asking the socket, and counts
  // in the port's stats (made at its first connection). Small enough to need no allocation.
  qor::Proxy::ConnectionHandler TunnelingHandler(std::int64_t port);
  // Opens ip:port for the proxy `index` with stats from zero; the listener's error. `item` is
  // shared by the ports of one call.
  Error Listen(const std::string& ip, std::int64_t index, std::int64_t port,
               const std::shared_ptr<const qor::Proxy::ItemConfig>& item);
  // SelectHttpParentConn, with a failure counted in `records` and a refusal logged once a minute
  // per upstream and text.
  asio::awaitable<PreparedUpstream> openUpstream(const httputil::Request& request, net::Conn& client,
                                                 const zone::Auth& auth, ConnectionRecords& records);
  // The client's handshake and the upstream prepared for it, to relay from then on; none when the
  // connection ends here. Plain-HTTP requests are served here, one by one, until the connection
  // ends or turns into a tunnel.
  // `opened` is set once the upstream is prepared and the port's open tunnels count this one.
  asio::awaitable<std::unique_ptr<net::Conn>> openTunnel(net::Conn& client, const qor::Proxy::ItemConfig& item,
                                                         const std::string& localPort, ConnectionRecords& records,
                                                         bool& opened);
  // Serves the plain-HTTP requests of a client whose first request's head SelectHttpParentConn
  // has sent on `upstream`: each request's body goes up and its answer comes back, framed so that
  // the next head is found exactly, and every later head goes up as the first did (the account's
  // credential line for an HTTP upstream; a new tunnel for another host on a SOCKS5 upstream).
  // Returns the upstream to relay with the client from then on (after "101 Switching Protocols",
  // or a CONNECT among the requests), or none once the connection is done.
  asio::awaitable<std::unique_ptr<net::Conn>> forwardHttpRequests(net::Conn& client,
                                                                  std::unique_ptr<net::Conn> upstream,
                                                                  httputil::Request request,
                                                                  httputil::BodyFraming framing, const zone::Auth& auth,
                                                                  ConnectionRecords& records);
  // One later request of a kept-alive client connection sent upstream: its head on `upstream`
  // (with `authorization`, the account's credential line for an HTTP upstream), or on a freshly
  // prepared connection when `upstream` is null, then `heldBody` (counted in `stats`). The
  // upstream it went on.
  asio::awaitable<PreparedUpstream> sendRequest(net::Conn& client, std::unique_ptr<net::Conn> upstream,
                                                const httputil::Request& request,
                                                const std::vector<std::uint8_t>& heldBody,
                                                const std::string& authorization, const zone::Auth& auth,
                                                ConnectionRecords& records);
  asio::awaitable<PreparedUpstream> prepareHttpParent(const httputil::Request& request, net::Conn& client,
                                                      const zone::Auth& auth,
                                                      std::unique_ptr<net::Conn> upstream) const;
  asio::awaitable<PreparedUpstream> prepareSocksParent(const httputil::Request& request, net::Conn& client,
                                                       const zone::Auth& auth,
                                                       std::unique_ptr<net::Conn> upstream) const;
  UpstreamService Upstream() const;
  std::shared_ptr<const ClientAccess> Access() const;
  // Stops the opening of ports and waits for its thread.
  void StopOpeningPorts();

  const TunnelSettings settings_;
  // Every connection this proxy serves, client and upstream sides, and every handler task.
  const std::shared_ptr<net::ConnRegistry> live_ = net::ConnRegistry::Create();
  std::atomic<bool> stopping_{false};
  std::thread opener_;
  mutable std::mutex mu_;  // guards isReplayHttps_, proxyConfig_ and access_
  bool isReplayHttps_ = false;
  qor::Proxy::Manager manager_;
  qor::Proxy::Config proxyConfig_;
  std::shared_ptr<const ClientAccess> access_ = std::make_shared<ClientAccess>();
  RefusalLog refusals_{"proxy port"};
  RefusalLog upstreamRefusals_{"upstream"};
  PortStatsTable portStats_;
};

}  // namespace qor::CommonTcp
