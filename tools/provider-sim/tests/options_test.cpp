#include "options.h"

#include <gtest/gtest.h>

namespace provsim {
namespace {

const OptionDefaults kDefaults{"/opt/sim/provider-sim-data", "qorproxy.info"};

TEST(Options, DefaultsAreTheDocumentedFixedPortsAndTheDataBesideTheProgram) {
  auto options = ParseOptions({}, kDefaults);
  ASSERT_FALSE(options.err);
  EXPECT_EQ(options.value.account_port, 18080);
  EXPECT_EQ(options.value.web_port, 18081);
  // One base port stands for four consecutive listeners, here 14950 to 14953.
  EXPECT_EQ(options.value.UpstreamPorts(), (std::vector<std::uint16_t>{14950, 14951, 14952, 14953}));
  EXPECT_EQ(options.value.accounts_file, "/opt/sim/provider-sim-data/accounts.json");
  EXPECT_EQ(options.value.areas_dir, "/opt/sim/provider-sim-data/areas");
  EXPECT_EQ(options.value.payload_key, "qorproxy.info");
  EXPECT_FALSE(options.value.update.version);
  EXPECT_FALSE(options.value.allow_any_target);
}

TEST(Options, ValuesComeSeparateOrAfterAnEqualsSign) {
  auto options = ParseOptions({"--account-port", "0", "--web-port=9001", "--upstream-port=0", "--update-version", "7",
                               "--update-force", "--accounts=/tmp/a.json", "--allow-any-target"},
                              kDefaults);
  ASSERT_FALSE(options.err) << options.err.Text();
  EXPECT_EQ(options.value.account_port, 0);
  EXPECT_EQ(options.value.web_port, 9001);
  EXPECT_EQ(options.value.UpstreamPorts(), (std::vector<std::uint16_t>(4, 0)));
  EXPECT_EQ(options.value.update.version, 7);
  EXPECT_TRUE(options.value.update.force);
  EXPECT_EQ(options.value.accounts_file, "/tmp/a.json");
  EXPECT_TRUE(options.value.allow_any_target);
}

TEST(Options, RejectsWhatItCannotUse) {
  const std::vector<std::vector<std::string>> bad{
      {"--account-port", "65536"}, {"--web-port", "x"}, {"--upstream-port", "65534"}, {"--update-version", "0"},
      {"--no-such-option"},        {"--accounts"},      {"--payload-key", ""},        {"--payload-key", "with blank"}};
  for (const auto& args : bad) EXPECT_TRUE(ParseOptions(args, kDefaults).err) << args.front();
}

}  // namespace
}  // namespace provsim
