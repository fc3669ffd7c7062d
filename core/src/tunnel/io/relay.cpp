#include "tunnel/io/relay.h"

#include <asio/associated_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/dispatch.hpp>
#include <asio/use_awaitable.hpp>
#include <utility>

#include "tunnel/io/copy_direction.h"
#include "tunnel/io/relay_pair.h"

namespace qor::io {

namespace {

// Frees an awaited relay's state, then hands the waiting coroutine its values on the coroutine's
// own executor: the coroutine may free the connections the state refers to, so this comes last.
template <class Owner, class... Values>
void DeleteThenComplete(Owner* owner, Values... values) {
  // Both are taken out first because they are members of owner and the delete destroys them;
  // values are this function's own copies and outlive it.
  auto handler = std::move(owner->handler_);
  const asio::any_io_executor ioExecutor = owner->executor_;
  delete owner;
  const auto executor = asio::get_associated_executor(handler, ioExecutor);
  // dispatch may run the handler inside this call when already on that executor, so owner must be
  // gone by now.
  asio::dispatch(executor, [handler = std::move(handler), ... values = std::move(values)]() mutable {
    std::move(handler)(std::move(values)...);
  });
}

template <class Handler>
class AwaitedCopy {
 public:
  AwaitedCopy(net::Conn& destination, net::Conn& source, std::atomic<std::int64_t>* progress, PipePool& pipes,
              Handler handler)
      : executor_(source.Socket().get_executor()),
        handler_(std::move(handler)),
        direction_(destination, source, progress, nullptr, pipes, &AwaitedCopy::Ended, this) {}

  void Start() { direction_.Start(); }

 private:
  template <class Owner, class... Values>
  friend void DeleteThenComplete(Owner* owner, Values... values);

  static void Ended(void* self, CopyDirection& direction) {
    DeleteThenComplete(static_cast<AwaitedCopy*>(self), direction.Result());
  }

  const asio::any_io_executor executor_;
  Handler handler_;
  CopyDirection direction_;
};

template <class Handler>
class AwaitedPair final : public RelayPair {
 public:
  // The empty meters mean that an awaited pair raises only its own two counts.
  AwaitedPair(net::Conn& upstream, net::Conn& client, TrafficCallback callback, bool closeBoth, Handler handler)
      : RelayPair(upstream, client, std::move(callback), closeBoth, {}, PipePool::Shared()),
        executor_(client.Socket().get_executor()),
        handler_(std::move(handler)) {}

 private:
  template <class Owner, class... Values>
  friend void DeleteThenComplete(Owner* owner, Values... values);

  void Finished() noexcept override { DeleteThenComplete(this); }

  const asio::any_io_executor executor_;
  Handler handler_;
};

// Holds the connections of a detached relay; a base so that they exist before the pair that
// refers to them.
struct OwnedConns {
  net::Conn upstream;
  net::Conn client;
};

// Bases are destroyed in reverse order, so the pair and its two directions go before the
// connections they refer to.
class DetachedPair final : private OwnedConns, public RelayPair {
 public:
  DetachedPair(net::Conn upstream, net::Conn client, TrafficCallback callback, bool closeBoth, TrafficMeters meters)
      : OwnedConns{std::move(upstream), std::move(client)},
        RelayPair(OwnedConns::upstream, OwnedConns::client, std::move(callback), closeBoth, meters,
                  PipePool::Shared()) {}

 private:
  // DirectionEnded touches nothing of the pair after this call, so the object can go here.
  void Finished() noexcept override { delete this; }
};

}  // namespace

asio::awaitable<CopyResult> ioCopy(net::Conn& destination, net::Conn& source, std::atomic<std::int64_t>* progress,
                                   PipePool& pipes) {
  return asio::async_initiate<const asio::use_awaitable_t<>&, void(CopyResult)>(
      [&destination, &source, progress, &pipes](auto handler) {
        using Copy = AwaitedCopy<decltype(handler)>;
        (new Copy(destination, source, progress, pipes, std::move(handler)))->Start();
      },
      asio::use_awaitable);
}

asio::awaitable<void> ioBind(net::Conn& upstream, net::Conn& client, TrafficCallback callback, bool closeBoth) {
  return asio::async_initiate<const asio::use_awaitable_t<>&, void()>(
      [&upstream, &client, callback = std::move(callback), closeBoth](auto handler) mutable {
        using Pair = AwaitedPair<decltype(handler)>;
        (new Pair(upstream, client, std::move(callback), closeBoth, std::move(handler)))->Start();
      },
      asio::use_awaitable);
}

void ioBindDetached(net::Conn upstream, net::Conn client, TrafficCallback callback, bool closeBoth,
                    TrafficMeters meters) {
  (new DetachedPair(std::move(upstream), std::move(client), std::move(callback), closeBoth, meters))->Start();
}

}  // namespace qor::io
