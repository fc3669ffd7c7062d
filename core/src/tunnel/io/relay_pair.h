#pragma once
// Both directions of one relay and what joins them: the first to end closes both connections
// (with closeBoth), and once both have ended the traffic callback gets the first one's error and
// the two counts. How the pair is kept alive and told it is over is its owner's: see relay.cpp.

#include <atomic>
#include <cstdint>
#include <optional>

#include "tunnel/io/copy_direction.h"
#include "tunnel/io/relay.h"

namespace qor::io {

class RelayPair {
 public:
  RelayPair(net::Conn& upstream, net::Conn& client, TrafficCallback callback, bool closeBoth, TrafficMeters meters,
            PipePool& pipes);
  virtual ~RelayPair() = default;
  RelayPair(const RelayPair&) = delete;
  RelayPair& operator=(const RelayPair&) = delete;

  // Queues both directions; the pair finishes later, on the connections' executor.
  void Start();

 protected:
  // Both directions have ended and the callback has run. The owner may destroy the pair here.
  virtual void Finished() noexcept = 0;

 private:
  static void DirectionEnded(void* self, CopyDirection& direction);

  net::Conn& upstream_;
  net::Conn& client_;
  const TrafficCallback callback_;
  const bool closeBoth_;
  std::atomic<std::int64_t> readFlow_{0};
  std::atomic<std::int64_t> writeFlow_{0};
  CopyDirection toUpstream_;
  CopyDirection toClient_;
  std::optional<Error> first_;
  int running_ = 2;
};

}  // namespace qor::io
