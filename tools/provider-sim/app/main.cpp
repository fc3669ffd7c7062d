// provider-sim: stands in for the provider's account service, web API and upstream proxy.

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "options.h"
#include "simulator.h"

namespace {

// The /proc link names the real executable even when the program was found through PATH; argv0,
// taken from the working directory, is only the fallback.
std::filesystem::path DataDirBesideProgram(const char* argv0) {
  std::error_code ec;
  auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) program = std::filesystem::absolute(argv0);
  return program.parent_path() / "provider-sim-data";
}

// An empty environment variable counts as unset and gives way to the value built in at compile
// time.
std::string DefaultPayloadKey() {
  if (const char* key = std::getenv("QOR_PAYLOAD_KEY"); key && *key) return key;
  return QOR_PAYLOAD_KEY;
}

}  // namespace

int main(int argc, char** argv) {
  const provsim::OptionDefaults defaults{DataDirBesideProgram(argv[0]), DefaultPayloadKey()};
  auto options = provsim::ParseOptions({argv + 1, argv + argc}, defaults);
  if (options.err) {
    std::cerr << "provider-sim: " << options.err.Text() << "\n\n" << provsim::UsageText();
    return 2;
  }
  if (options.value.help) {
    std::cout << provsim::UsageText();
    return 0;
  }

  // Blocked before any thread starts, so every thread inherits the mask and only sigwait sees them.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  // Writing to a connection the peer has closed then returns an error instead of ending the
  // process.
  std::signal(SIGPIPE, SIG_IGN);

  auto simulator = provsim::Simulator::Start(options.value);
  if (simulator.err) {
    std::cerr << "provider-sim: " << simulator.err.Text() << '\n';
    return 1;
  }
  // std::endl flushes; with output going to a file or pipe, a waiting reader might otherwise not
  // see the line while the simulator runs.
  std::cout << simulator.value->Endpoints().dump() << std::endl;

  int received = 0;
  // The main thread sleeps here until SIGINT or SIGTERM arrives, then shuts down in an orderly
  // way.
  sigwait(&stop_signals, &received);
  simulator.value->Stop();
  return 0;
}
