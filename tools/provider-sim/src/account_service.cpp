#include "account_service.h"

#include <charconv>

#include "app_headers.h"
#include "envelope.h"
#include "payload_cipher.h"

namespace provsim {
namespace {

constexpr int kCodeNoUpdate = 2;
constexpr auto kAccountLifetime = std::chrono::hours(24 * 365);

long long UnixSeconds(std::chrono::system_clock::time_point time) {
  return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
}

// The whole text must be a non-negative number: "120" gives 120, while "", "12a" and "-1" give
// nothing. A number too large for long long is refused too.
std::optional<long long> ParseBuildNumber(const std::string& text) {
  long long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

}  // namespace

// The account store is held by reference and must outlive the service; the settings are moved in
// and owned.
AccountService::AccountService(const AccountStore& accounts, AccountServiceSettings settings)
    : accounts_(accounts), settings_(std::move(settings)) {}

void AccountService::Register(httplib::Server& server) {
  server.Post("/api/login", RequireAppHeaders([this](const auto& req, auto& res) { Login(req, res); }));
  server.Post("/api/logout", RequireAppHeaders([this](const auto& req, auto& res) { Logout(req, res); }));
  server.Post("/api/check_update", RequireAppHeaders([this](const auto& req, auto& res) { CheckUpdate(req, res); }));
  // The recharge, invitation and download links of the answers open in a browser.
  server.Get("/(pay|invite|download)", [this](const auto& req, auto& res) { ServeLinkPage(req, res); });
}

void AccountService::Login(const httplib::Request& request, httplib::Response& response) {
  const std::string username = request.get_param_value("username");
  const std::string password = request.get_param_value("password");
  // Verify gives a null pointer when the credentials do not match, and no session is opened then.
  const Account* account = accounts_.Verify(username, password);
  if (!account) {
    AnswerFailure(response, "wrong user name or password");
    return;
  }
  const std::string session_id = sessions_.Open(account->username);
  AnswerEnvelope(response, kCodeSuccess, "ok", LoginPayload(*account, session_id, request.remote_addr));
}

void AccountService::Logout(const httplib::Request& request, httplib::Response& response) {
  // A request without the header passes an empty session id to Close; when Close returns false the
  // client is told it is not signed in.
  if (!sessions_.Close(request.get_header_value("session-id"))) {
    AnswerFailure(response, "not signed in");
    return;
  }
  AnswerEnvelope(response, kCodeSuccess, "ok");
}

// Tells three cases apart: a missing or malformed version is a failure, a build with nothing newer
// on offer gets kCodeNoUpdate, and otherwise the update record goes out with the download link.
void AccountService::CheckUpdate(const httplib::Request& request, httplib::Response& response) const {
  if (!request.has_param("version")) {
    AnswerFailure(response, "version is required");
    return;
  }
  const auto build = ParseBuildNumber(request.get_param_value("version"));
  if (!build) {
    AnswerFailure(response, "version must be a build number");
    return;
  }
  if (!settings_.update.Offers(*build)) {
    AnswerEnvelope(response, kCodeNoUpdate, "no update");
    return;
  }
  AnswerEnvelope(response, kCodeSuccess, "ok", settings_.update.Record(settings_.base_url + "/download"));
}

void AccountService::ServeLinkPage(const httplib::Request& request, httplib::Response& response) const {
  const std::string page = request.matches[1];
  response.set_content("<!doctype html><title>provider-sim</title><p>The provider simulator has no " + page +
                           " page; on a real service this link opens it.</p>",
                       "text/html; charset=utf-8");
}

// Builds the answer in three parts: the account's own data, the proxy record and the outer object
// that holds both. ordered_json keeps the keys in the order they are assigned, so moving a line
// changes the output.
nlohmann::ordered_json AccountService::LoginPayload(const Account& account, const std::string& session_id,
                                                    const std::string& client_ip) const {
  const int id = accounts_.IdOf(account);
  nlohmann::ordered_json info;
  info["email"] = account.email;
  info["username"] = account.username;
  // The password goes back encrypted under payload_key, so a client needs the same key to read it.
  info["pwd"] = EncryptPayload(account.password, settings_.payload_key);
  info["ip_nums"] = account.ip_nums;
  info["areas"] = account.areas;
  info["level"] = account.level;
  info["total_money"] = account.total_money;

  nlohmann::ordered_json domain;
  // The same number serves as both id and uid.
  domain["id"] = id;
  domain["uid"] = id;
  domain["username"] = account.username;
  domain["status"] = 1;
  // Counted from the construction of the service, not from the sign-in, so each account gets the
  // same dates. The two differ by 365 × 24 × 3600 = 31536000 seconds.
  domain["expire_time"] = UnixSeconds(created_ + kAccountLifetime);
  domain["create_time"] = UnixSeconds(created_);
  // These addresses come from the settings and are the same for every account.
  domain["common_continent"] = settings_.continents.common;
  domain["us_continent"] = settings_.continents.us;
  domain["sg_continent"] = settings_.continents.sg;
  domain["de_continent"] = settings_.continents.de;
  domain["type"] = "http";

  nlohmann::ordered_json payload;
  payload["info"] = std::move(info);
  payload["proxy_domain"] = std::move(domain);
  payload["balance"] = account.balance;
  payload["inviter_url"] = settings_.base_url + "/invite";
  payload["ip"] = client_ip;
  payload["pay_desk_url"] = settings_.base_url + "/pay";
  payload["s"] = "";
  payload["session_id"] = session_id;
  payload["referral_url"] = settings_.base_url + "/invite";
  return payload;
}

}  // namespace provsim
