#include "sim_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>

#include "crypto_text.h"
#include "payload_cipher.h"
#include "support/bin_path.h"

namespace provsim::test {
namespace {

constexpr int kTimeoutSeconds = 5;

// On a listening socket the receive time-out also bounds accept, which HeadRecorder relies on.
void SetTimeouts(int fd) {
  timeval timeout{kTimeoutSeconds, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
}

}  // namespace

std::filesystem::path BuiltDataDir() { return qor::test_support::BinPath("provider-sim-data"); }

httplib::Headers AppHeaders() {
  const auto now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  return {{"platform", "mac_apm"}, {"language", "en"}, {"lang", "en"},      {"channel", "normal"},
          {"union-id", "test-id"}, {"version", "1"},   {"oem", "roreriro"}, {"timestamp", std::to_string(now.count())}};
}

// The App decodes base64 into one character per octet and XORs UTF-8 octets; with the ASCII
// texts the service produces both views agree, which is what this assumes.
std::optional<std::string> DecryptLikeTheApp(const std::string& payload, const std::string& key) {
  const auto decoded = Base64Decode(payload);
  // The two salts take 13 octets each. Exactly 26 octets is still valid: it is the payload of an
  // empty password.
  if (!decoded || decoded->size() < 26) return std::nullopt;
  const std::string& s = *decoded;
  const std::size_t n = s.size();
  // The order is fixed: the key opens t, t opens u, and only both together give the digest that
  // opens the password text. With 30 octets, t starts at 17, u at 4, and the text fills the first
  // 4.
  const std::string t = XorWithKey(key, s.substr(n - 13));
  const std::string u = XorWithKey(t, s.substr(n - 26, 13));
  const std::string d = Md5Hex(u + t + key);
  return Base64Decode(XorWithKey(d, s.substr(0, n - 26)));
}

void SimulatorTest::SetUp() {
  Options options;
  options.account_port = 0;
  options.web_port = 0;
  options.upstream_port = 0;
  options.accounts_file = BuiltDataDir() / "accounts.json";
  options.areas_dir = BuiltDataDir() / "areas";
  options.payload_key = QOR_PAYLOAD_KEY;
  // Runs after the defaults are set and before the start, so a test's changes win and still take
  // effect.
  Configure(options);
  auto started = Simulator::Start(options);
  ASSERT_FALSE(started.err) << started.err.Text();
  sim_ = std::move(started.value);
  endpoints_ = nlohmann::json::parse(sim_->Endpoints().dump());
}

void SimulatorTest::TearDown() {
  // sim_ is null when the start failed, because the assertion leaves SetUp early and TearDown runs
  // all the same.
  if (sim_) sim_->Stop();
}

httplib::Client SimulatorTest::AccountClient() const {
  httplib::Client client(endpoints_.at("account_service").get<std::string>());
  client.set_read_timeout(kTimeoutSeconds, 0);
  return client;
}

httplib::Client SimulatorTest::WebClient() const {
  httplib::Client client(endpoints_.at("web_api").get<std::string>());
  client.set_read_timeout(kTimeoutSeconds, 0);
  return client;
}

nlohmann::json SimulatorTest::PostForm(httplib::Client& client, const std::string& path,
                                       const httplib::Params& form) const {
  auto result = client.Post(path.c_str(), AppHeaders(), form);
  if (!result) {
    // ADD_FAILURE does not end the test; the caller goes on with a null JSON value.
    ADD_FAILURE() << "no answer to " << path;
    return {};
  }
  EXPECT_EQ(result->status, 200);
  return nlohmann::json::parse(result->body);
}

nlohmann::json SimulatorTest::AdminLogins() const {
  auto client = AccountClient();
  auto result = client.Get("/admin/upstream-logins");
  if (!result) {
    ADD_FAILURE() << "no answer from the admin route";
    return {};
  }
  return nlohmann::json::parse(result->body).at("logins");
}

TcpClient::TcpClient(const std::string& host_port) {
  const auto colon = host_port.rfind(':');
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(std::stoi(host_port.substr(colon + 1))));
  inet_pton(AF_INET, host_port.substr(0, colon).c_str(), &address.sin_addr);
  fd_ = socket(AF_INET, SOCK_STREAM, 0);
  SetTimeouts(fd_);
  // ASSERT_ macros cannot be used in a constructor, so a failed connect is only recorded and the
  // test runs on.
  EXPECT_EQ(connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0) << "connect " << host_port;
}

TcpClient::~TcpClient() {
  if (fd_ >= 0) close(fd_);
}

void TcpClient::Send(const std::string& octets) {
  // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE and kill
  // the whole test program.
  EXPECT_EQ(send(fd_, octets.data(), octets.size(), MSG_NOSIGNAL), static_cast<ssize_t>(octets.size()));
}

// An empty result stands for a closed connection, an error and a time-out alike.
std::string TcpClient::ReadSome() {
  char chunk[4096];
  const ssize_t count = recv(fd_, chunk, sizeof(chunk), 0);
  return count > 0 ? std::string(chunk, static_cast<std::size_t>(count)) : std::string();
}

// Octets past `count` stay in pending_ for the next read. If a 39-octet tunnel reply arrives
// together with 10 octets of tunnelled data, the call returns the 39 and keeps the 10.
std::string TcpClient::ReadExactly(std::size_t count) {
  while (pending_.size() < count) {
    const std::string more = ReadSome();
    if (more.empty()) {
      ADD_FAILURE() << "connection ended after " << pending_.size() << " of " << count << " octets";
      return std::exchange(pending_, {});
    }
    pending_ += more;
  }
  std::string out = pending_.substr(0, count);
  pending_.erase(0, count);
  return out;
}

std::string TcpClient::ReadHttpAnswer() {
  std::size_t end;
  // Looks in pending_ before reading, since the whole answer may already be there and another read
  // would then wait for the time-out.
  while ((end = pending_.find("\r\n\r\n")) == std::string::npos) {
    const std::string more = ReadSome();
    if (more.empty()) {
      ADD_FAILURE() << "no complete HTTP head; got: " << pending_;
      return std::exchange(pending_, {});
    }
    pending_ += more;
  }
  const std::string head = pending_.substr(0, end + 4);
  std::size_t length = 0;
  // The field name is matched in exactly this spelling, and 16 is its length with colon and space.
  // An answer without it is taken to have no body.
  if (const auto at = head.find("Content-Length: "); at != std::string::npos) {
    length = std::stoul(head.substr(at + 16));
  }
  // The head has to go first, because ReadExactly counts from the front of pending_.
  pending_.erase(0, end + 4);
  return head + ReadExactly(length);
}

std::string TcpClient::BodyOf(const std::string& answer) {
  const auto end = answer.find("\r\n\r\n");
  return end == std::string::npos ? std::string() : answer.substr(end + 4);
}

// Buffered octets make this false without a read, so take the whole answer before asking.
bool TcpClient::PeerClosed() { return pending_.empty() && ReadSome().empty(); }

// The port in the zeroed address is 0, which lets the system choose one; getsockname then tells
// which. The caller closes the descriptor.
int ListenOnFreeLoopbackPort(std::uint16_t& port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  EXPECT_EQ(listen(fd, 1), 0);
  socklen_t length = sizeof(address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return fd;
}

HeadRecorder::HeadRecorder() {
  // The socket listens before the thread starts, so a client may connect as soon as the
  // constructor returns; the connection waits in the queue until accept.
  listen_fd_ = ListenOnFreeLoopbackPort(port_);
  SetTimeouts(listen_fd_);
  thread_ = std::thread([this] {
    const int fd = accept(listen_fd_, nullptr, nullptr);  // bounded by the receive time-out
    if (fd < 0) return;
    SetTimeouts(fd);
    std::string received;
    char chunk[4096];
    while (received.find("\r\n\r\n") == std::string::npos) {
      const ssize_t count = recv(fd, chunk, sizeof(chunk), 0);
      if (count <= 0) break;
      received.append(chunk, static_cast<std::size_t>(count));
    }
    // Written without a lock: Head joins the thread before it reads the value.
    head_ = received;
    const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 8\r\nConnection: close\r\n\r\nrecorded";
    send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
    close(fd);
  });
}

HeadRecorder::~HeadRecorder() {
  // Wakes a thread still waiting in accept. The descriptor is closed only after the join, so the
  // thread never uses a number that has been given to another file.
  shutdown(listen_fd_, SHUT_RDWR);
  if (thread_.joinable()) thread_.join();
  close(listen_fd_);
}

std::string HeadRecorder::Address() const { return "127.0.0.1:" + std::to_string(port_); }

std::string HeadRecorder::Head() {
  // The check lets Head be called again, and lets the destructor follow it, since a thread can be
  // joined only once.
  if (thread_.joinable()) thread_.join();
  return head_;
}

std::string BasicAuthorization(const std::string& user, const std::string& password) {
  return "Proxy-Authorization: Basic " + Base64Encode(user + ":" + password) + "\r\n";
}

// Each length is a single octet, so name and password may have at most 255 octets. User "ab" with
// password "c" becomes 01 02 'a' 'b' 01 'c'.
std::string Socks5UserPass(const std::string& user, const std::string& password) {
  return std::string{0x01, static_cast<char>(user.size())} + user + static_cast<char>(password.size()) + password;
}

std::string Socks5ConnectDomain(const std::string& host, std::uint16_t port) {
  return std::string{0x05, 0x01, 0x00, 0x03, static_cast<char>(host.size())} + host + static_cast<char>(port >> 8) +
         static_cast<char>(port & 0xFF);
}

}  // namespace provsim::test
