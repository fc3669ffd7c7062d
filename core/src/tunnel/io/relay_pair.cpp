#include "tunnel/io/relay_pair.h"

#include <exception>

#include "tunnel/io/close_conn.h"

namespace qor::io {

RelayPair::RelayPair(net::Conn& upstream, net::Conn& client, TrafficCallback callback, bool closeBoth,
                     TrafficMeters meters, PipePool& pipes)
    : upstream_(upstream),
      client_(client),
      callback_(std::move(callback)),
      closeBoth_(closeBoth),
      toUpstream_(upstream, client, &readFlow_, meters.up, pipes, &RelayPair::DirectionEnded, this),
      toClient_(client, upstream, &writeFlow_, meters.down, pipes, &RelayPair::DirectionEnded, this) {}

void RelayPair::Start() {
  toUpstream_.Start();
  toClient_.Start();
}

void RelayPair::DirectionEnded(void* self, CopyDirection& direction) {
  auto& pair = *static_cast<RelayPair*>(self);
  if (!pair.first_) {
    pair.first_ = direction.Result().err;
    // Closing ends the other direction at once: its pending wait is cancelled.
    if (pair.closeBoth_) {
      CloseConn(&pair.client_);
      CloseConn(&pair.upstream_);
    }
  }
  if (--pair.running_ > 0) return;
  if (pair.callback_) {
    try {
      pair.callback_(*pair.first_, pair.readFlow_.load(), pair.writeFlow_.load());
    } catch (...) {
      // The callback only reports; a fault in it must not outlive the relay.
    }
  }
  pair.Finished();
}

}  // namespace qor::io
