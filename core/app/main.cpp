// Standalone command line of the core: qor-core USER PASSWORD PORT
#include <charconv>
#include <csignal>
#include <cstdint>
#include <iostream>
#include <string_view>
#include <thread>

#include "qor/core.h"
#include "util/io_pool.h"

namespace {

// Turns SIGINT / SIGTERM into Close(), so that Start() returns and the process exits 0.
void CloseOnSignals() {
  static sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::thread([] {
    int received = 0;
    sigwait(&signals, &received);
    Close();
  }).detach();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 0;
  const std::string_view user = argv[1];
  const std::string_view password = argv[2];
  const std::string_view port_text = argv[3];
  std::cout << user << " " << port_text << std::endl;

  std::int64_t port = 0;
  const char* first = port_text.data();
  if (!port_text.empty() && port_text.front() == '+') ++first;  // an optional sign, like strconv
  const auto [end, ec] = std::from_chars(first, port_text.data() + port_text.size(), port);
  if (ec != std::errc() || end != port_text.data() + port_text.size()) return 0;

  CloseOnSignals();
  Start(user.data(), user.size(), password.data(), password.size(), port);
  // Close has ended every connection, but their last handlers may still be finishing: the I/O
  // threads stop first, so that no handler runs while the program's static objects are destroyed.
  qor::IoPool::Shared().Stop();
  return 0;
}
