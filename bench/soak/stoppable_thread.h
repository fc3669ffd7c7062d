#pragma once
// A thread that runs its body until Stop: the body waits between rounds with WaitUntil, which
// comes back early, saying so, once Stop has been called.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace qor::soak {

class StoppableThread {
 public:
  ~StoppableThread() { Stop(); }

  void Start(std::function<void()> body) { thread_ = std::thread(std::move(body)); }
  // Tells the body to stop and waits for it.
  void Stop() {
    {
      std::lock_guard lock(mu_);
      stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }
  bool Stopping() {
    std::lock_guard lock(mu_);
    return stop_;
  }
  // True when Stop came first.
  bool WaitUntil(std::chrono::steady_clock::time_point at) {
    std::unique_lock lock(mu_);
    return wake_.wait_until(lock, at, [this] { return stop_; });
  }

 private:
  std::mutex mu_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace qor::soak
