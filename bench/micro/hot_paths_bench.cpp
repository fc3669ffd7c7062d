// Micro figures for the per-connection hot pieces: head read, upstream credential composer,
// SOCKS5 request parse, and the configuration's JSON form as saved.
//
// The composer prints one line per connection to stdout; run with stdout discarded and
// --benchmark_out=FILE to keep the figures.

#include <benchmark/benchmark.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/write.hpp>
#include <string>
#include <vector>

#include "config/config.h"
#include "config/config_json.h"
#include "protocol/socks/request.h"
#include "tunnel/read_http_head.h"
#include "tunnel/tcp_proxy.h"
#include "util/net/conn.h"

namespace {

using asio::ip::tcp;

constexpr std::string_view kConnectHead =
    "CONNECT www.example.com:443 HTTP/1.1\r\nHost: www.example.com:443\r\n"
    "User-Agent: curl/7.88.1\r\nProxy-Connection: Keep-Alive\r\n\r\n";

// One head read from a loopback socket: peeked for its end, then taken, nothing past it.
void BM_HeadRead(benchmark::State& state) {
  asio::io_context io;
  tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
  tcp::socket writer(io);
  writer.connect(acceptor.local_endpoint());
  qor::net::Conn reader(acceptor.accept());
  for (auto _ : state) {
    asio::write(writer, asio::buffer(kConnectHead));
    std::size_t size = 0;
    asio::co_spawn(
        io,
        [&]() -> asio::awaitable<void> {
          const qor::CommonTcp::Head head =
              co_await qor::CommonTcp::readHttpHead(reader, qor::CommonTcp::HeadMode::EmptyLine);
          size = head.octets.size();
        },
        asio::detached);
    io.restart();
    io.run();
    if (size != kConnectHead.size()) {
      state.SkipWithError("head not read whole");
      break;
    }
  }
}
BENCHMARK(BM_HeadRead);

void BM_Composer(benchmark::State& state) {
  qor::CommonTcp::Proxy proxy;
  qor::Proxy::ItemConfig item;
  item.Zone = "resi";
  item.Country = "us";
  item.State = "california";
  item.City = "losangeles";
  item.SessionTime = static_cast<std::int64_t>(state.range(0));
  item.Username = "demo";
  item.Password = "demo-pass-2024";
  item.ProxyUrl = "127.0.0.1:14950";
  for (auto _ : state) {
    benchmark::DoNotOptimize(proxy.GetProxyDomainAndAuthKey("127.0.0.7", "10000", item, "", ""));
  }
}
BENCHMARK(BM_Composer)->Arg(0)->Arg(10);

void BM_Socks5Parse(benchmark::State& state) {
  std::vector<std::uint8_t> message = {5, 1, 0, 3, 15};
  const std::string host = "www.example.com";
  message.insert(message.end(), host.begin(), host.end());
  message.push_back(1);
  message.push_back(187);
  for (auto _ : state) {
    auto parsed = qor::socks::ParseRequest(message);
    if (parsed.err) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(parsed);
  }
}
BENCHMARK(BM_Socks5Parse);

// The file form of a configuration of N proxies, as SaveConfigList writes it.
void BM_JsonSave(benchmark::State& state) {
  qor::Proxy::Config config;
  config.ProxyUrl = "127.0.0.1:4950";
  config.ProxyServiceType = "http";
  config.ProxyName = "TcpProxy";
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    qor::Proxy::ItemConfig item;
    item.Index = i + 1;
    item.Name = "proxy-" + std::to_string(i);
    item.Zone = "resi";
    item.Country = "us";
    item.SessionTime = 10;
    item.IpType = 2;
    item.Port = 10000 + i * 5;
    item.Multiply = 5;
    item.ProxyUrl = "127.0.0.1:14950";
    item.OpenPorts = std::vector<std::string>{std::to_string(10000 + i * 5)};
    config.contact.Proxies.push_back(std::move(item));
  }
  for (auto _ : state) {
    const std::string text = qor::Proxy::ToJson(config, false).dump();
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_JsonSave)->Arg(1)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
