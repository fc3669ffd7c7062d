#pragma once
// Each proxy's rates, each way, from the totals the core reports: the last five minutes of them.

#include <QtGlobal>
#include <deque>
#include <set>
#include <unordered_map>

namespace qor::app {

class TrafficHistory {
 public:
  // Five minutes at one sample every two seconds.
  static constexpr std::size_t kSamples = 150;
  static constexpr qint64 kSpanMs = 300'000;

  struct Sample {
    qint64 timeMs = 0;
    double up = 0;  // octets per second
    double down = 0;
  };

  // Takes a proxy's totals read at `timeMs` and returns the rates since the totals before. The
  // first totals of a proxy, and totals below the ones before (its ports opened again), give 0.
  Sample add(int index, qint64 timeMs, qint64 up, qint64 down);
  // Oldest first; none for a proxy never seen.
  const std::deque<Sample>& samples(int index) const;
  // Forgets the proxies not in `indexes`.
  void retain(const std::set<int>& indexes);

 private:
  struct Proxy {
    qint64 lastTimeMs = 0;
    qint64 lastUp = 0;
    qint64 lastDown = 0;
    std::deque<Sample> samples;
  };
  std::unordered_map<int, Proxy> _proxies;
};

}  // namespace qor::app
