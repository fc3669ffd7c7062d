#include "view_model/traffic_history.h"

#include <iterator>

namespace qor::app {

TrafficHistory::Sample TrafficHistory::add(int index, qint64 timeMs, qint64 up, qint64 down) {
  const auto found = _proxies.find(index);
  Sample sample{timeMs, 0, 0};
  if (found != _proxies.end()) {
    const Proxy& before = found->second;
    const qint64 elapsedMs = timeMs - before.lastTimeMs;
    if (elapsedMs > 0 && up >= before.lastUp && down >= before.lastDown) {
      sample.up = static_cast<double>(up - before.lastUp) * 1000.0 / static_cast<double>(elapsedMs);
      sample.down =
          static_cast<double>(down - before.lastDown) * 1000.0 / static_cast<double>(elapsedMs);
    }
  }
  Proxy& proxy = _proxies[index];
  proxy.lastTimeMs = timeMs;
  proxy.lastUp = up;
  proxy.lastDown = down;
  proxy.samples.push_back(sample);
  while (proxy.samples.size() > kSamples || proxy.samples.front().timeMs < timeMs - kSpanMs) {
    proxy.samples.pop_front();
  }
  return sample;
}

const std::deque<TrafficHistory::Sample>& TrafficHistory::samples(int index) const {
  static const std::deque<Sample> none;
  const auto found = _proxies.find(index);
  return found == _proxies.end() ? none : found->second.samples;
}

void TrafficHistory::retain(const std::set<int>& indexes) {
  std::erase_if(_proxies, [&](const auto& entry) { return !indexes.contains(entry.first); });
}

}  // namespace qor::app
