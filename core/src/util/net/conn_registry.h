#pragma once
// Sockets (and tasks) that their owner may have to end all at once from another thread: a proxy
// that stops ends every connection it serves. A registered socket is shut down, not closed, so
// whatever waits on it wakes on its own thread and closes it there; a socket leaves the registry
// before its descriptor is closed, so a shutdown never reaches a descriptor reused by another.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>

namespace qor::net {

class ConnRegistry : public std::enable_shared_from_this<ConnRegistry> {
 public:
  // One registration; leaving it (Release or destruction) takes it out. Movable, not copyable.
  class Entry {
   public:
    Entry() = default;
    ~Entry() { Release(); }
    Entry(Entry&& other) noexcept;
    Entry& operator=(Entry&& other) noexcept;
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;

    void Release();
    bool Registered() const { return registry_ != nullptr; }

   private:
    friend class ConnRegistry;
    Entry(std::shared_ptr<ConnRegistry> registry, std::list<int>::iterator at)
        : registry_(std::move(registry)), at_(at) {}

    std::shared_ptr<ConnRegistry> registry_;
    std::list<int>::iterator at_;
  };

  static std::shared_ptr<ConnRegistry> Create();

  // Registers an open socket's descriptor; once EndAll has run, the socket is shut down at once.
  Entry Add(int fd);
  // Registers a running task that has no socket of its own (yet), so that WaitEmpty waits for it.
  Entry Hold() { return Add(-1); }

  // Shuts down both directions of every registered socket, and of every one registered later.
  void EndAll();

  // Waits until nothing is registered, at most `bound`; whether nothing is.
  bool WaitEmpty(std::chrono::milliseconds bound);
  std::size_t Size() const;

 private:
  ConnRegistry() = default;
  void Remove(std::list<int>::iterator at);

  mutable std::mutex mu_;
  std::condition_variable emptied_;
  std::list<int> fds_;  // -1 for a task
  bool ended_ = false;
};

}  // namespace qor::net
