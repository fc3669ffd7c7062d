#include "payload_cipher.h"

#include <gtest/gtest.h>

#include "crypto_text.h"
#include "sim_fixture.h"

namespace provsim {
namespace {

struct PasswordCase {
  const char* name;
  std::string password;
};

// Test names already say which case ran; print just that.
void PrintTo(const PasswordCase& test_case, std::ostream* out) { *out << test_case.name; }

class PayloadRoundTrip : public ::testing::TestWithParam<PasswordCase> {};

// What the App recovers from `info.pwd` is the password the account service accepts.
TEST_P(PayloadRoundTrip, TheAppRecoversThePassword) {
  const std::string key = QOR_PAYLOAD_KEY;
  const std::string payload = EncryptPayload(GetParam().password, key);
  EXPECT_EQ(test::DecryptLikeTheApp(payload, key), GetParam().password);
  // Every character of the decoded payload is ASCII, so the App's UTF-8 view equals its octets.
  const std::string octets = Base64Decode(payload).value();
  // Without the cast, an octet such as 0xC3 would be negative where char is signed and would pass
  // as less than 128.
  for (const char octet : octets) EXPECT_LT(static_cast<unsigned char>(octet), 128);
}

INSTANTIATE_TEST_SUITE_P(Passwords, PayloadRoundTrip,
                         ::testing::Values(PasswordCase{"Plain", "demo-pass-2024"}, PasswordCase{"OneCharacter", "x"},
                                           PasswordCase{"Empty", ""},
                                           PasswordCase{"FormAndUrlSpecials", "a&b+c;d#e%f=g h"},
                                           PasswordCase{"LongerThanTheDigestKey", std::string(100, 'p') + "!"},
                                           PasswordCase{"NotUtf8Text", std::string("\xff\x00\x80", 3)}),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(PayloadCipher, FreshSaltsGiveDifferentPayloadsForOnePassword) {
  const std::string key = QOR_PAYLOAD_KEY;
  const std::string first = EncryptPayload("secret", key);
  const std::string second = EncryptPayload("secret", key);
  EXPECT_NE(first, second);
  EXPECT_EQ(test::DecryptLikeTheApp(second, key), "secret");
}

TEST(PayloadCipher, AnotherKeyDoesNotRecoverThePassword) {
  const std::string payload = EncryptPayload("secret", QOR_PAYLOAD_KEY);
  // A wrong key may give other text or no value at all; both compare unequal to the password.
  EXPECT_NE(test::DecryptLikeTheApp(payload, "other.key.xyz"), "secret");
}

TEST(PayloadCipher, FixedSaltsGiveTheDocumentedLayout) {
  const std::string key = "qorproxy.info";
  const std::string t = "ABCDEFGHIJKLM";
  const std::string u = "nopqrstuvwxyz";
  const std::string s = Base64Decode(EncryptPayloadWithSalts("pw", key, t, u)).value();
  ASSERT_EQ(s.size(), 4u + 26u);  // base64("pw") is 4 characters
  // The 30 octets are 4 of password text, 13 of u and 13 of t, so t starts at 4 + 13 = 17.
  EXPECT_EQ(XorWithKey(key, s.substr(17)), t);
  EXPECT_EQ(XorWithKey(t, s.substr(4, 13)), u);
  EXPECT_EQ(XorWithKey(Md5Hex(u + t + key), s.substr(0, 4)), "cHc=");
}

}  // namespace
}  // namespace provsim
