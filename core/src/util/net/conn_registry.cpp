#include "util/net/conn_registry.h"

#include <sys/socket.h>

namespace qor::net {

ConnRegistry::Entry::Entry(Entry&& other) noexcept : registry_(std::move(other.registry_)), at_(other.at_) {}

ConnRegistry::Entry& ConnRegistry::Entry::operator=(Entry&& other) noexcept {
  if (this != &other) {
    Release();
    registry_ = std::move(other.registry_);
    at_ = other.at_;
  }
  return *this;
}

void ConnRegistry::Entry::Release() {
  if (!registry_) return;
  registry_->Remove(at_);
  registry_.reset();
}

std::shared_ptr<ConnRegistry> ConnRegistry::Create() { return std::shared_ptr<ConnRegistry>(new ConnRegistry()); }

ConnRegistry::Entry ConnRegistry::Add(int fd) {
  std::lock_guard lock(mu_);
  const auto at = fds_.insert(fds_.end(), fd);
  if (ended_ && fd >= 0) ::shutdown(fd, SHUT_RDWR);
  return Entry(shared_from_this(), at);
}

void ConnRegistry::Remove(std::list<int>::iterator at) {
  std::lock_guard lock(mu_);
  fds_.erase(at);
  if (fds_.empty()) emptied_.notify_all();
}

void ConnRegistry::EndAll() {
  std::lock_guard lock(mu_);
  ended_ = true;
  for (const int fd : fds_) {
    if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
  }
}

bool ConnRegistry::WaitEmpty(std::chrono::milliseconds bound) {
  std::unique_lock lock(mu_);
  return emptied_.wait_for(lock, bound, [this] { return fds_.empty(); });
}

std::size_t ConnRegistry::Size() const {
  std::lock_guard lock(mu_);
  return fds_.size();
}

}  // namespace qor::net
