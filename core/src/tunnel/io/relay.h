#pragma once
// The relay between a client connection and its upstream connection: two symmetric copies; the
// first to end ends the pair. There is no half-close. Each copy moves a short burst through a
// pooled buffer and a longer one kernel-side through a pooled pipe (splice), falling back to
// buffers where no pipe can serve; it borrows either only once the source has data, so a quiet
// connection holds neither. The copies run as
// readiness callbacks on the connections' executor (see copy_direction.h), so an idle relay costs
// a small object and two pending waits.

#include <asio/awaitable.hpp>
#include <atomic>
#include <cstdint>
#include <functional>

#include "tunnel/io/pipe_pool.h"
#include "util/error.h"
#include "util/net/conn.h"

namespace qor::io {

struct CopyResult {
  Error err;  // why the copy stopped: the read's error ("EOF" at end of stream) or the write's
  std::int64_t copied = 0;
};

// Copies from source to destination until a read or a write fails: a burst's first octets
// through a buffer borrowed from LeakyBuf::Shared() (each read written out before the next), the
// rest of a longer burst through a pipe from `pipes` while it lends one, else buffers again. progress, when given, is raised after every write. A fault during the copy ends it and
// comes back as the error. The copy does not use the connections' deadlines: closing either
// connection ends it.
asio::awaitable<CopyResult> ioCopy(net::Conn& destination, net::Conn& source,
                                   std::atomic<std::int64_t>* progress = nullptr, PipePool& pipes = PipePool::Shared());

// Counters a relay raises as it writes, beside its own: those of the port the tunnel came in on,
// read while tunnels run. Either may be null.
struct TrafficMeters {
  std::atomic<std::int64_t>* up = nullptr;    // client → upstream
  std::atomic<std::int64_t>* down = nullptr;  // upstream → client
};

// Called once per relay with why it ended and the octets copied client → upstream (readFlow)
// and upstream → client (writeFlow).
using TrafficCallback = std::function<void(const Error& err, std::int64_t readFlow, std::int64_t writeFlow)>;

// Relays until either direction ends. With closeBoth that end closes both connections, which
// ends the other direction at once. Returns when both directions have ended, then calls the
// callback (if any) with the first direction's error, or with a fault raised in the relay. Both
// connections must belong to the executor this runs on.
asio::awaitable<void> ioBind(net::Conn& upstream, net::Conn& client, TrafficCallback callback, bool closeBoth);

// The same relay without a waiting caller: it takes both connections, returns at once and ends by
// itself, calling the callback last. A connection handler hands its pair over with this, so that
// nothing of the handler stays in memory for the tunnel's life. The meters must outlive the relay
// (the callback may hold what owns them).
void ioBindDetached(net::Conn upstream, net::Conn client, TrafficCallback callback, bool closeBoth,
                    TrafficMeters meters = {});

}  // namespace qor::io
