// The account service over loopback, as the App calls it.

#include <gtest/gtest.h>

#include "sim_fixture.h"

namespace provsim {
namespace {

using test::AppHeaders;

// Keeps the fixture's options unchanged; the tests that need an update on offer use a fixture of
// their own.
class AccountService : public test::SimulatorTest {};

TEST_F(AccountService, SignInAnswersTheFullPayloadWithARecoverablePassword) {
  auto client = AccountClient();
  const auto answer = PostForm(client, "/api/login", {{"username", "demo"}, {"password", "demo-pass-2024"}});
  EXPECT_EQ(answer["code"], 1);
  EXPECT_EQ(answer["msg"], "ok");
  const auto& payload = answer["ret_data"];
  for (const char* key :
       {"info", "proxy_domain", "balance", "inviter_url", "ip", "pay_desk_url", "s", "session_id", "referral_url"}) {
    EXPECT_TRUE(payload.contains(key)) << key;
  }
  for (const char* key : {"email", "username", "pwd", "ip_nums", "areas", "level", "total_money"}) {
    EXPECT_TRUE(payload["info"].contains(key)) << key;
  }
  for (const char* key : {"id", "uid", "username", "status", "expire_time", "create_time", "type"}) {
    EXPECT_TRUE(payload["proxy_domain"].contains(key)) << key;
  }
  EXPECT_EQ(payload["info"]["username"], "demo");
  EXPECT_EQ(payload["balance"], 10240);
  EXPECT_EQ(test::DecryptLikeTheApp(payload["info"]["pwd"], QOR_PAYLOAD_KEY), "demo-pass-2024");
  // The four regions are this simulator's upstream ports.
  EXPECT_EQ(payload["proxy_domain"]["common_continent"], Upstream("common"));
  EXPECT_EQ(payload["proxy_domain"]["us_continent"], Upstream("us"));
  EXPECT_EQ(payload["proxy_domain"]["sg_continent"], Upstream("sg"));
  EXPECT_EQ(payload["proxy_domain"]["de_continent"], Upstream("de"));
  EXPECT_FALSE(payload["session_id"].get<std::string>().empty());
}

TEST_F(AccountService, SignInWithWrongCredentialsFails) {
  auto client = AccountClient();
  // A wrong password, an unknown user, a missing password and an empty form. All four must get the
  // same message, so the answer does not tell which part was wrong.
  const std::vector<httplib::Params> attempts{{{"username", "demo"}, {"password", "wrong"}},
                                              {{"username", "nobody"}, {"password", "demo-pass-2024"}},
                                              {{"username", "demo"}},
                                              {}};
  for (const auto& form : attempts) {
    const auto answer = PostForm(client, "/api/login", form);
    EXPECT_EQ(answer["code"], -1);
    EXPECT_EQ(answer["msg"], "wrong user name or password");
    EXPECT_TRUE(answer["ret_data"].is_null());
  }
}

TEST_F(AccountService, SignOutEndsTheSessionOnce) {
  auto client = AccountClient();
  const auto login = PostForm(client, "/api/login", {{"username", "demo"}, {"password", "demo-pass-2024"}});
  auto headers = AppHeaders();
  // The session to end is named by a header, not by the form, which stays empty in both calls.
  headers.emplace("session-id", login["ret_data"]["session_id"].get<std::string>());
  headers.emplace("uid", "demo");
  // The uid header has to come with a username; the UidWithoutUsername case below shows the
  // refusal.
  headers.emplace("username", "demo");
  auto first = client.Post("/api/logout", headers, httplib::Params{});
  // An ASSERT, because the body is read through the result on the next line and there is none if
  // the request failed.
  ASSERT_TRUE(first);
  EXPECT_EQ(nlohmann::json::parse(first->body)["code"], 1);
  auto again = client.Post("/api/logout", headers, httplib::Params{});
  ASSERT_TRUE(again);
  // The same headers fail the second time because the first call has already ended the session.
  EXPECT_EQ(nlohmann::json::parse(again->body)["code"], -1);
}

TEST_F(AccountService, UpdateCheckSaysNoUpdateByDefault) {
  auto client = AccountClient();
  const auto answer = PostForm(client, "/api/check_update", {{"version", "1"}});
  // Code 2 means the request was understood but there is no update, as opposed to 1 with a record
  // and -1 for a failure.
  EXPECT_EQ(answer["code"], 2);
  // The version is required and must be a plain whole number: "1" is accepted above, while a
  // missing one and "1.0" are both failures.
  EXPECT_EQ(PostForm(client, "/api/check_update", {})["code"], -1);
  EXPECT_EQ(PostForm(client, "/api/check_update", {{"version", "1.0"}})["code"], -1);
}

class AccountServiceOfferingUpdate : public test::SimulatorTest {
  void Configure(Options& options) override {
    // With build 5 on offer, a client at 4 is given the record and a client at 5 is told there is
    // none.
    options.update.version = 5;
    options.update.force = true;
  }
};

TEST_F(AccountServiceOfferingUpdate, OlderBuildsGetTheUpdateRecord) {
  auto client = AccountClient();
  const auto answer = PostForm(client, "/api/check_update", {{"version", "4"}});
  EXPECT_EQ(answer["code"], 1);
  const auto& record = answer["ret_data"];
  for (const char* key : {"desc", "down_url", "force_update", "show_version", "version", "download_path", "exec_type",
                          "website_domain"}) {
    EXPECT_TRUE(record.contains(key)) << key;
  }
  EXPECT_EQ(record["force_update"], "true");
  EXPECT_EQ(record["version"], 5);
  // The download link opens a page of the simulator.
  const std::string url = record["down_url"];
  const std::string base = Endpoint("account_service");
  ASSERT_EQ(url.rfind(base, 0), 0u) << url;
  auto page = client.Get(url.substr(base.size()).c_str());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);

  EXPECT_EQ(PostForm(client, "/api/check_update", {{"version", "5"}})["code"], 2);
}

// One way to spoil an otherwise valid set of headers, with the message the service must answer. A
// null value removes the header; otherwise the value replaces it.
struct HeaderFault {
  const char* name;
  const char* header;
  const char* value;  // nullptr: the header is left out
  const char* message;
};

// Test names already say which case ran; print just that.
void PrintTo(const HeaderFault& test_case, std::ostream* out) { *out << test_case.name; }

class AccountServiceHeaders : public test::SimulatorTest, public ::testing::WithParamInterface<HeaderFault> {};

// A request the App could not have sent is refused before the route runs.
TEST_P(AccountServiceHeaders, RefusesRequestsWithoutTheAppsHeaders) {
  httplib::Headers headers;
  for (const auto& [name, value] : AppHeaders()) {
    if (name != GetParam().header) headers.emplace(name, value);
  }
  if (GetParam().value) headers.emplace(GetParam().header, GetParam().value);
  auto client = AccountClient();
  auto result =
      client.Post("/api/login", headers, httplib::Params{{"username", "demo"}, {"password", "demo-pass-2024"}});
  ASSERT_TRUE(result);
  const auto answer = nlohmann::json::parse(result->body);
  EXPECT_EQ(answer["code"], -1);
  EXPECT_EQ(answer["msg"], GetParam().message);
}

// The message usually names the header that was changed, but a uid on its own is refused over
// username. The two timestamps miss in opposite directions: 1000000000 seconds lies in 2001, and
// 1700000000000, which is a count of milliseconds, lies tens of thousands of years ahead when read
// as seconds. The language "zh" is refused although "zh_hk" is accepted in the next test.
INSTANTIATE_TEST_SUITE_P(
    Faults, AccountServiceHeaders,
    ::testing::Values(HeaderFault{"NoPlatform", "platform", nullptr, "missing header: platform"},
                      HeaderFault{"NoLanguage", "language", nullptr, "missing header: language"},
                      HeaderFault{"NoLang", "lang", nullptr, "missing header: lang"},
                      HeaderFault{"NoChannel", "channel", nullptr, "missing header: channel"},
                      HeaderFault{"NoVersion", "version", nullptr, "missing header: version"},
                      HeaderFault{"NoOem", "oem", nullptr, "missing header: oem"},
                      HeaderFault{"NoTimestamp", "timestamp", nullptr, "missing header: timestamp"},
                      HeaderFault{"WrongOem", "oem", "other", "invalid header: oem"},
                      HeaderFault{"WrongPlatform", "platform", "linux", "invalid header: platform"},
                      HeaderFault{"WrongLanguage", "language", "zh", "invalid header: language"},
                      HeaderFault{"StaleTimestamp", "timestamp", "1000000000", "invalid header: timestamp"},
                      HeaderFault{"MillisecondTimestamp", "timestamp", "1700000000000", "invalid header: timestamp"},
                      HeaderFault{"UidWithoutUsername", "uid", "demo", "invalid header: username"}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST_F(AccountService, AcceptsAnEmptyDeviceIdentifierAndTheChineseLanguage) {
  auto headers = AppHeaders();
  // Erased first because emplace on a multimap adds a second entry instead of replacing the old
  // one.
  headers.erase("union-id");
  headers.erase("language");
  headers.emplace("union-id", "");
  headers.emplace("language", "zh_hk");
  auto client = AccountClient();
  auto result = client.Post("/api/check_update", headers, httplib::Params{{"version", "1"}});
  ASSERT_TRUE(result);
  // Code 2 is the route's own answer, which shows that the request got past the header check.
  EXPECT_EQ(nlohmann::json::parse(result->body)["code"], 2);
}

}  // namespace
}  // namespace provsim
