#pragma once
// One proxy's request log: its last `capacity` entries in a ring of fixed-size slots, made whole
// when the log is made (at the proxy's first connection), newest overwriting oldest.
//
// Memory: sizeof(Slot) = 384 octets per entry, so 384 kB per proxy at the default capacity of
// 1000 and 3.84 MB at the largest (10000); nothing for a proxy that has served no connection.
//
// Writing allocates nothing and takes no lock another slot's writer takes: an entry's id (and so
// its slot) is claimed with an atomic counter, and each slot has its own small lock, held while
// an entry is copied in or out. Change numbers are claimed under the slot's lock, so a reader that
// has seen change number C and then reads every slot sees every update numbered up to C.
//
// A log may be superseded by a resized copy (Resized), which shares its id and change counters:
// entries opened in it and updates of entries it holds are passed on to the copy, so a tunnel that
// opened before a resize is completed where readers look.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "tunnel/request_log/request_log_entry.h"

namespace qor::CommonTcp {

struct RequestLogPage {
  std::int64_t changed = 0;              // the log's latest change number when it was read
  std::vector<RequestLogEntry> entries;  // newest first
};

class RequestLog {
 public:
  explicit RequestLog(std::size_t capacity);
  RequestLog(const RequestLog&) = delete;
  RequestLog& operator=(const RequestLog&) = delete;

  std::size_t Capacity() const { return capacity_; }

  // Writes a new entry (its id and change number are given here) into the oldest slot and
  // returns its id. Passed on to the log's resized copy, if any.
  std::int64_t Open(const RequestLogEntry& entry);

  // Applies `change` (a callable taking RequestLogEntry&) to the entry `id` and gives it a new
  // change number; nothing when a newer entry has taken its slot. Passed on to the log's resized
  // copy, if any.
  template <class Change>
  void Update(std::int64_t id, const Change& change) {
    Slot& slot = SlotOf(id);
    {
      SlotLock lock(slot);
      if (slot.entry.id == id) {
        change(slot.entry);
        slot.entry.change = counters_->changes.fetch_add(1) + 1;
      }
    }
    if (RequestLog* next = successor_.load()) next->Update(id, change);
  }

  // Entries whose last change is later than `after`, newest first, at most `limit`.
  RequestLogPage Read(std::int64_t after, std::size_t limit) const;

  // A log of `capacity` slots holding this one's newest entries, which takes over from this one.
  // Called once per log.
  std::shared_ptr<RequestLog> Resized(std::size_t capacity);

 private:
  struct alignas(64) Slot {
    std::atomic<bool> busy{false};
    RequestLogEntry entry;
  };
  static_assert(sizeof(Slot) == 384, "the memory bound above");

  // Held for the copy of one entry, never across a suspension or a call out.
  class SlotLock {
   public:
    explicit SlotLock(Slot& slot) : slot_(slot) {
      while (slot_.busy.exchange(true)) std::this_thread::yield();
    }
    ~SlotLock() { slot_.busy.store(false); }
    SlotLock(const SlotLock&) = delete;
    SlotLock& operator=(const SlotLock&) = delete;

   private:
    Slot& slot_;
  };

  struct Counters {
    std::atomic<std::int64_t> lastId{0};
    std::atomic<std::int64_t> changes{0};
  };

  RequestLog(std::size_t capacity, std::shared_ptr<Counters> counters);
  Slot& SlotOf(std::int64_t id) const { return slots_[static_cast<std::size_t>(id - 1) % capacity_]; }
  // Writes `entry` (with its id, and a new change number) unless its slot holds a newer one; then
  // into the copy, if any.
  void Place(const RequestLogEntry& entry);
  // The oldest id that `capacity` slots hold when `newest` is the latest.
  std::int64_t OldestOf(std::int64_t newest, std::size_t capacity) const;

  const std::size_t capacity_;
  const std::unique_ptr<Slot[]> slots_;
  const std::shared_ptr<Counters> counters_;
  // Set once, by Resized: the owner first, then the pointer that writers read, which the owner
  // keeps valid for this log's life.
  std::shared_ptr<RequestLog> successorOwner_;
  std::atomic<RequestLog*> successor_{nullptr};
};

}  // namespace qor::CommonTcp
