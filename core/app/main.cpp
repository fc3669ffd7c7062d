// qor-core: the proxy core as a program of its own, for servers and scripts (qor-core --help).
#include <csignal>
#include <iostream>
#include <thread>

#include "command_line.h"
#include "password.h"
#include "qor/core.h"
#include "run_setup.h"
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

int Fail(const qor::Error& err, int status) {
  std::cerr << "qor-core: " << err.Text() << "\n";
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace qor::cli;
  const Parsed parsed = ParseCommandLine(argc, argv);
  std::cout << parsed.out << std::flush;
  std::cerr << parsed.err << std::flush;
  if (!parsed.options) return parsed.exitStatus;
  const Options& options = *parsed.options;

  const qor::Result<std::string> password = ReadPassword(options);
  if (password.err) return Fail(password.err, kWrongUse);
  if (options.dataDir) {
    if (qor::Error err = EnterDataDir(*options.dataDir)) return Fail(err, 1);
  }
  ChooseLogOutput(options);
  if (qor::Error err = ApplyClientAccess(options)) return Fail(err, 1);
  ApplyRequestLogSize(options);

  CloseOnSignals();
  Start(options.user.data(), options.user.size(), password.value.data(), password.value.size(), options.apiPort);
  // Close has ended every connection, but their last handlers may still be finishing: the I/O
  // threads stop first, so that no handler runs while the program's static objects are destroyed.
  qor::IoPool::Shared().Stop();
  return 0;
}
