#pragma once
// Headless Chromium as a user's browser behind a proxy port: loads a page and prints its DOM.

#include <chrono>
#include <filesystem>
#include <string>

#include "support/child_process.h"

namespace qor::tunnel_test {

inline bool ChromiumInstalled() { return std::filesystem::exists("/usr/bin/chromium"); }

// Loads `url` through the HTTP proxy at 127.0.0.1:proxyPort (loopback included) with a fresh
// profile and returns the DOM once the page has loaded.
inline test_support::ProgramRun RunChromiumDumpDom(int proxyPort, const std::string& url) {
  const std::filesystem::path profile =
      std::filesystem::temp_directory_path() / ("qor-chromium-" + std::to_string(proxyPort));
  std::filesystem::remove_all(profile);
  test_support::ProgramRun run = test_support::RunProgram(
      {"/usr/bin/chromium", "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
       "--disable-background-networking", "--disable-component-update", "--disable-sync",
       "--disable-features=OptimizationHints,MediaRouter", "--user-data-dir=" + profile.string(),
       "--proxy-server=http://127.0.0.1:" + std::to_string(proxyPort), "--proxy-bypass-list=<-loopback>",
       "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1", "--dump-dom", url},
      std::chrono::seconds(90));
  std::filesystem::remove_all(profile);
  return run;
}

}  // namespace qor::tunnel_test
