/*
 * Starts qor-core as a child process in a temporary directory and talks to its control API over
 * HTTP. The constructor first writes the account's proxy.json if one is given, then launches the
 * program and polls it until it answers. All requests go through the host form of Request, which
 * reports a missing answer as status 0, and the polling relies on that to tell "not yet" from
 * "serving". ConfigFile gives the one path used both for writing the starting file and for reading
 * it back.
 */
#include "core_process.h"

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <httplib.h>
#include <stdexcept>
#include <thread>

#include "support/bin_path.h"
#include "support/read_file.h"

namespace qor::Api::testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The false turns parse exceptions off, so a body that is not JSON gives a discarded value instead
// of a throw.
nlohmann::json Answer::Json() const { return nlohmann::json::parse(body, nullptr, false); }

// The names are compared with their case here, unlike in httplib's own header map, so the spelling
// must be the one the server sent.
bool Answer::HasHeader(const std::string& name) const { return headers.count(name) != 0; }

Answer Request(std::int64_t port, const std::string& method, const std::string& target,
               const std::multimap<std::string, std::string>& headers) {
  return Request("127.0.0.1", port, method, target, headers);
}

Answer Request(const std::string& host, std::int64_t port, const std::string& method, const std::string& target,
               const std::multimap<std::string, std::string>& headers) {
  httplib::Client client(host, static_cast<int>(port));
  // Targets arrive already percent-encoded by QueryValue; encoding them again would turn "%20"
  // into "%2520".
  client.set_url_encode(false);
  client.set_connection_timeout(5);
  client.set_read_timeout(30);
  httplib::Headers sent(headers.begin(), headers.end());
  // Any method other than GET and OPTIONS is sent as a POST with an empty body.
  httplib::Result result = method == "GET"       ? client.Get(target, sent)
                           : method == "OPTIONS" ? client.Options(target, sent)
                                                 : client.Post(target, sent, "", "text/plain");
  Answer answer;
  if (!result) return answer;
  answer.status = result->status;
  answer.body = result->body;
  answer.headers.insert(result->headers.begin(), result->headers.end());
  return answer;
}

std::string QueryValue(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // unsigned char keeps octets from 0x80 up positive: std::isalnum requires that, and c >> 4 stays
  // an index from 0 to 15. A "{" is 0x7B, so it becomes %7B.
  for (const unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

CoreProcess::CoreProcess(std::string user, std::string password, std::optional<std::string> proxy_json)
    : user_(std::move(user)), password_(std::move(password)) {
  // Must come before the launch, as the file is meant to be there when the core starts.
  if (proxy_json) {
    fs::create_directories(ConfigFile().parent_path());
    std::ofstream(ConfigFile(), std::ios::binary) << *proxy_json;
  }
  // The free port may be taken by someone else before the core binds it: then try another.
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (Launch() && WaitUntilServing()) return;
    // Ends a core that is still running but not serving, before the next attempt launches another
    // on a newly chosen port.
    Stop();
  }
  throw std::runtime_error("qor-core did not start: " + test_support::ReadFile(work_dir_.path() / "core.out"));
}

bool CoreProcess::Launch() {
  api_port_ = FreePort();
  const std::vector<std::string> args{test_support::BinPath("qor-core").string(), user_, password_,
                                      std::to_string(api_port_)};
  return process_.Start({.args = args,
                         .dir = work_dir_.path(),
                         .out = test_support::ToFile(work_dir_.path() / "core.out"),
                         .err = test_support::WithOutput()});
}

bool CoreProcess::WaitUntilServing() {
  const auto deadline = std::chrono::steady_clock::now() + 15s;
  while (std::chrono::steady_clock::now() < deadline) {
    // A core that has ended, for example because its port was taken, ends the wait at once instead
    // of using up the 15 seconds.
    if (process_.HasExited()) return false;
    if (Get("/getProxyList").status == 200) return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

Answer CoreProcess::Get(const std::string& target) const { return Request(api_port_, "GET", target); }

nlohmann::json CoreProcess::Envelope(const std::string& target) const {
  const Answer answer = Get(target);
  // Gives an object without "code", so a caller's check for code 1 fails and prints the HTTP
  // status.
  if (answer.status != 200) return {{"status", answer.status}};
  return answer.Json();
}

fs::path CoreProcess::ConfigFile() const { return work_dir_.path() / "config" / user_ / "proxy.json"; }

std::string CoreProcess::ConfigFileText() const { return test_support::ReadFile(ConfigFile()); }

std::string ConfigQuery(const nlohmann::json& config) { return "config=" + QueryValue(config.dump()); }

std::vector<std::string> PortTexts(std::int64_t port, std::int64_t count) {
  std::vector<std::string> texts;
  for (std::int64_t p = port; p < port + count; ++p) texts.push_back(std::to_string(p));
  return texts;
}

}  // namespace qor::Api::testing
