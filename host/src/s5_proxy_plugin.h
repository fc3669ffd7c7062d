#pragma once
// The host side of the method channel "s5_proxy_plugin": starts and stops the proxy core.

#include <QString>
#include <QVariant>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "close_order.h"
#include "method_channel.h"

namespace qor::host {

// The core's entry points; tests put recorders in their place.
struct CoreEntryPoints {
  void (*start)(const char* user, std::size_t user_len, const char* password,
                std::size_t password_len, std::int64_t port);
  void (*close)();
};

// The real core linked into the program (core_entry_points.cpp, built with the program only).
CoreEntryPoints linkedCore();

// Runs a task in the background without waiting for it; tests hold tasks back to run them later.
using BackgroundQueue = std::function<void(std::function<void()> task)>;

// A new thread per task, detached: Start serves until Close, so it keeps its thread.
BackgroundQueue threadPerTask();

class S5ProxyPlugin {
 public:
  static constexpr const char* kChannelName = "s5_proxy_plugin";

  S5ProxyPlugin(CoreEntryPoints core, BackgroundQueue queue)
      : _core(core), _queue(std::move(queue)) {}

  // Installs a new plugin as the handler of the channel "s5_proxy_plugin".
  static void registerWith(CoreEntryPoints core, BackgroundQueue queue = threadPerTask());

  // "start": queues Start on a background thread and replies with the empty text at once; Start
  // is called once every "close" sent before it has returned.
  // "close": queues Close on a background thread and replies with the empty text, on the UI
  // thread, once Close has returned. Other names: the empty text.
  void handleMethodCall(const QString& method, const QVariant& arguments,
                        const MethodChannel::Reply& reply) const;

 private:
  void start(const QVariant& arguments, const MethodChannel::Reply& reply) const;
  void close(const MethodChannel::Reply& reply) const;

  CoreEntryPoints _core;
  BackgroundQueue _queue;
  std::shared_ptr<CloseOrder> _order = std::make_shared<CloseOrder>();
};

}  // namespace qor::host
