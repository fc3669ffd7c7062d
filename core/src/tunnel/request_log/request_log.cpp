#include "tunnel/request_log/request_log.h"

#include <algorithm>

namespace qor::CommonTcp {

RequestLog::RequestLog(std::size_t capacity) : RequestLog(capacity, std::make_shared<Counters>()) {}

RequestLog::RequestLog(std::size_t capacity, std::shared_ptr<Counters> counters)
    : capacity_(std::max<std::size_t>(capacity, 1)), slots_(new Slot[capacity_]), counters_(std::move(counters)) {}

std::int64_t RequestLog::OldestOf(std::int64_t newest, std::size_t capacity) const {
  return std::max<std::int64_t>(1, newest - static_cast<std::int64_t>(capacity) + 1);
}

std::int64_t RequestLog::Open(const RequestLogEntry& entry) {
  const std::int64_t id = counters_->lastId.fetch_add(1) + 1;
  Slot& slot = SlotOf(id);
  {
    SlotLock lock(slot);
    // A writer of a later lap can have been quicker: its entry is the newer one.
    if (slot.entry.id < id) {
      slot.entry = entry;
      slot.entry.id = id;
      slot.entry.change = counters_->changes.fetch_add(1) + 1;
    }
  }
  // Checked after the write: a resize that began before it copies the entry, one after it gets it
  // here.
  if (RequestLog* next = successor_.load()) {
    RequestLogEntry placed = entry;
    placed.id = id;
    next->Place(placed);
  }
  return id;
}

void RequestLog::Place(const RequestLogEntry& entry) {
  Slot& slot = SlotOf(entry.id);
  {
    SlotLock lock(slot);
    if (slot.entry.id < entry.id) {
      slot.entry = entry;
      // A change of this log, so that a reader tailing it sees the entry.
      slot.entry.change = counters_->changes.fetch_add(1) + 1;
    }
  }
  if (RequestLog* next = successor_.load()) next->Place(entry);
}

RequestLogPage RequestLog::Read(std::int64_t after, std::size_t limit) const {
  RequestLogPage page;
  page.changed = counters_->changes.load();
  const std::int64_t newest = counters_->lastId.load();
  for (std::int64_t id = newest; id >= OldestOf(newest, capacity_) && page.entries.size() < limit; --id) {
    Slot& slot = SlotOf(id);
    RequestLogEntry entry;
    {
      SlotLock lock(slot);
      entry = slot.entry;
    }
    // Updates numbered after `changed` come in the next read; so does an entry still being opened.
    if (entry.id == id && entry.change > after && entry.change <= page.changed) page.entries.push_back(entry);
  }
  return page;
}

std::shared_ptr<RequestLog> RequestLog::Resized(std::size_t capacity) {
  auto resized = std::shared_ptr<RequestLog>(new RequestLog(capacity, counters_));
  successorOwner_ = resized;
  successor_.store(resized.get());
  // From here on every write to this log reaches the copy too: an entry written before is copied
  // here, one written after is passed on by its writer, and either way the newer one stays.
  const std::int64_t newest = counters_->lastId.load();
  for (std::int64_t id = OldestOf(newest, std::min(capacity_, resized->capacity_)); id <= newest; ++id) {
    // Held while the copy is placed, so that an update of this slot waits and then reaches both.
    Slot& slot = SlotOf(id);
    SlotLock lock(slot);
    if (slot.entry.id == id) resized->Place(slot.entry);
  }
  return resized;
}

}  // namespace qor::CommonTcp
