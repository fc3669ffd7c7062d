#include "config/config_store.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "config/config_json.h"
#include "sample_item.h"

namespace qor::Proxy {
namespace {

namespace fs = std::filesystem;

// Reads in binary mode, so comparisons are exact to the octet. A file that cannot be opened gives
// an empty text.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The stream is a temporary: it is flushed and closed at the end of the statement, so the content
// is there before the store reads it.
void WriteFile(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

// Each test runs in an empty working directory of its own.
class ConfigStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep parallel runs apart. The directory is cleared first in case an
    // earlier run with the same id left something behind.
    dir_ = fs::temp_directory_path() / ("qor-config-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    previous_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    // The working directory belongs to the whole process. It is restored before the removal, so
    // that later tests do not start in a deleted directory.
    fs::current_path(previous_);
    fs::remove_all(dir_);
  }
  // Spells out the expected location instead of asking ConfigPath(), so a wrong path in the store
  // shows up.
  fs::path FileOf(const std::string& user) { return dir_ / "config" / user / "proxy.json"; }

  fs::path dir_;
  fs::path previous_;
};

TEST_F(ConfigStoreTest, FirstStartCreatesOwnerOnlyDefaultFile) {
  ASSERT_FALSE(SetConfigPath("alice"));
  const Result<Config> loaded = ReadConfigList();
  ASSERT_FALSE(loaded.err) << loaded.err.Text();
  EXPECT_EQ(loaded.value, DefaultConfig());
  EXPECT_EQ(ReadFile(FileOf("alice")), kDefaultConfigText);
  EXPECT_EQ(kDefaultConfigText.size(), 107u);

  struct stat info {};
  ASSERT_EQ(::stat(FileOf("alice").c_str(), &info), 0);
  // The mask leaves only the permission bits: 0600 for the file and 0700 for its directory, so
  // group and others get nothing.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat((dir_ / "config" / "alice").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(ConfigStoreTest, EmptyFileIsFilledAndContentIsKept) {
  WriteFile(FileOf("bob"), "");
  ASSERT_FALSE(SetConfigPath("bob"));
  ASSERT_FALSE(ReadConfigList().err);
  EXPECT_EQ(ReadFile(FileOf("bob")), kDefaultConfigText);

  const std::string custom = R"({"proxy_url":"9.9.9.9:1","contact":{"proxies":[]}})";
  WriteFile(FileOf("carol"), custom);
  ASSERT_FALSE(SetConfigPath("carol"));
  const Result<Config> loaded = ReadConfigList();
  ASSERT_FALSE(loaded.err);
  // The file lacks several keys, yet loading does not rewrite it. Defaults for absent keys are
  // filled in only in memory.
  EXPECT_EQ(ReadFile(FileOf("carol")), custom);
  EXPECT_EQ(loaded.value.ProxyUrl, "9.9.9.9:1");
  EXPECT_EQ(loaded.value.ProxyName, "TcpProxy");  // absent key keeps the default
}

TEST_F(ConfigStoreTest, UnusableUserNameKeepsThePreviousPath) {
  ASSERT_FALSE(SetConfigPath("alice"));
  // Names that are empty, stand for a directory itself or its parent, or contain a slash could
  // lead outside a directory of the user's own.
  for (const char* bad : {"", ".", "..", "a/b", "../x"}) {
    const Error err = SetConfigPath(bad);
    ASSERT_TRUE(err) << bad;
    EXPECT_EQ(err.Text(), "username is required");
  }
  // The last good selection survives all the refusals, so later reads and saves still go to
  // alice's file.
  EXPECT_EQ(ConfigPath(), (dir_ / "config" / "alice" / "proxy.json").string());
}

TEST_F(ConfigStoreTest, SaveThenReadGivesTheSameConfigWithoutCredentials) {
  ASSERT_FALSE(SetConfigPath("alice"));
  ASSERT_FALSE(ReadConfigList().err);
  Config config = DefaultConfig();
  config.contact.Proxies.push_back(SampleItem());
  // The second item differs by having open ports, so both forms of the field are written and read
  // back: null and a list.
  ItemConfig opened = SampleItem();
  opened.Index = 4;
  opened.OpenPorts = std::vector<std::string>{"13000", "13001"};
  config.contact.Proxies.push_back(opened);
  ASSERT_FALSE(SaveConfigList(config));

  const std::string text = ReadFile(FileOf("alice"));
  EXPECT_NE(text.find(R"("name":"a\u003cb\u003e\u0026c")"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("username":"","password":"","proxy_url":"10.1.1.1:4950")"), std::string::npos);
  EXPECT_NE(text.find(R"("open_ports":null})"), std::string::npos);
  EXPECT_NE(text.find(R"("open_ports":["13000","13001"]})"), std::string::npos);
  EXPECT_EQ(text.find("secret"), std::string::npos);
  // The sample values contain no space, so finding one would mean the output is no longer compact.
  EXPECT_EQ(text.find(' '), std::string::npos);

  const Result<Config> loaded = ReadConfigList();
  ASSERT_FALSE(loaded.err) << loaded.err.Text();
  Config expected = config;
  // The loaded config must match in everything but the credentials, which are saved as empty
  // texts.
  for (ItemConfig& item : expected.contact.Proxies) item.Username = item.Password = "";
  EXPECT_EQ(loaded.value, expected);
}

TEST_F(ConfigStoreTest, SavedItemKeepsFieldOrder) {
  ASSERT_FALSE(SetConfigPath("alice"));
  ASSERT_FALSE(ReadConfigList().err);
  Config config = DefaultConfig();
  config.contact.Proxies.push_back(SampleItem());
  ASSERT_FALSE(SaveConfigList(config));
  // Compares the complete text, since a parsed object would not show the order of the keys. A new
  // or moved field needs this string changed as well.
  EXPECT_EQ(ReadFile(FileOf("alice")),
            R"({"proxy_url":"127.0.0.1:4950","proxy_service_type":"http","proxy_name":"TcpProxy",)"
            R"("contact":{"proxies":[{"index":3,"name":"a\u003cb\u003e\u0026c","zone":"resi",)"
            R"("country":"US","state":"california","city":"losangeles","asn":"7018","session":4,)"
            R"("session_time":30,"ip_type":2,"port":12000,"multiply":3,"username":"","password":"",)"
            R"("proxy_url":"10.1.1.1:4950","proxy_server_region":"America","open_ports":null}]}})");
}

TEST_F(ConfigStoreTest, FailedSaveLeavesThePreviousFileWhole) {
  ASSERT_FALSE(SetConfigPath("alice"));
  ASSERT_FALSE(ReadConfigList().err);
  Config config = DefaultConfig();
  // Fifty items take more than 10,000 octets, far beyond the 512 allowed below, so the save cannot
  // complete.
  for (int i = 0; i < 50; ++i) config.contact.Proxies.push_back(SampleItem());

  // A file size limit makes the write fail part-way, for root too.
  ::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  // Only the soft limit is lowered, which lets the process raise it again without privileges. With
  // SIGXFSZ ignored, exceeding it makes the write return an error; by default the signal would end
  // the test process.
  small.rlim_cur = 512;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const Error err = SaveConfigList(config);
  // Restored before the result is examined, so that no later write in this process meets the small
  // limit.
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);

  EXPECT_TRUE(err);
  EXPECT_EQ(ReadFile(FileOf("alice")), kDefaultConfigText);
  // One entry means that only proxy.json is left in the directory.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "config" / "alice"), fs::directory_iterator()), 1)
      << "the temporary file is removed";
}

TEST_F(ConfigStoreTest, LoadingRemovesTheTemporariesOfInterruptedSavesAndNothingElse) {
  const fs::path dir = dir_ / "config" / "alice";
  const std::string stored = R"({"proxy_url":"9.9.9.9:1","contact":{"proxies":[]}})";
  WriteFile(dir / "proxy.json", stored);
  // Both names have exactly six characters after "proxy.json.tmp-" and must go. Those in the list
  // below miss the pattern: "short" has five characters, and the others have another prefix or
  // suffix.
  for (const char* leftover : {"proxy.json.tmp-a1B2c3", "proxy.json.tmp-XXXXXX"}) WriteFile(dir / leftover, "{\"con");
  const std::vector<std::string> kept{"notes.txt", "proxy.json.tmp-short", "other.json.tmp-a1B2c3", "proxy.json.bak"};
  for (const std::string& name : kept) WriteFile(dir / name, "x");

  ASSERT_FALSE(SetConfigPath("alice"));
  ASSERT_FALSE(ReadConfigList().err);

  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir)) left.push_back(entry.path().filename().string());
  // Directory iteration has no defined order, so both lists are sorted before they are compared.
  std::sort(left.begin(), left.end());
  std::vector<std::string> expected = kept;
  expected.push_back("proxy.json");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(left, expected);
  EXPECT_EQ(ReadFile(dir / "proxy.json"), stored);
}

TEST_F(ConfigStoreTest, InvalidFilesFailToLoad) {
  struct Case {
    const char* name;
    const char* text;
  };
  const Case cases[] = {
      {"not_json", "{nope"},
      {"port_as_text", R"({"contact":{"proxies":[{"index":1,"port":"12000"}]}})"},
      {"name_as_number", R"({"proxy_name":5})"},
      {"fraction_in_integer", R"({"contact":{"proxies":[{"multiply":1.5}]}})"},
      {"list_as_text", R"({"contact":{"proxies":[{"open_ports":"1"}]}})"},
      {"number_past_double_range", R"({"contact":{"proxies":[{"port":1e999}]}})"},
  };
  // The case name doubles as the user name, which gives each text a file of its own. Selecting the
  // path succeeds, and the bad content is reported only by the read.
  for (const Case& c : cases) {
    WriteFile(FileOf(c.name), c.text);
    ASSERT_FALSE(SetConfigPath(c.name));
    EXPECT_TRUE(ReadConfigList().err) << c.name;
  }
}

TEST_F(ConfigStoreTest, ReadingIsCaseInsensitiveAndTolerant) {
  WriteFile(FileOf("alice"), R"({"PROXY_URL":"1.2.3.4:5","Proxy_Service_Type":"socks","unknown":{"x":[1]},)"
                             R"("proxy_name":null,"contact":{"proxies":[{"INDEX":7,"Name":"x<y","open_ports":null,)"
                             R"("username":"old","password":"oldpw"}]}})");
  ASSERT_FALSE(SetConfigPath("alice"));
  const Result<Config> loaded = ReadConfigList();
  ASSERT_FALSE(loaded.err) << loaded.err.Text();
  EXPECT_EQ(loaded.value.ProxyUrl, "1.2.3.4:5");
  EXPECT_EQ(loaded.value.ProxyServiceType, "socks");
  EXPECT_EQ(loaded.value.ProxyName, "TcpProxy");
  ASSERT_EQ(loaded.value.contact.Proxies.size(), 1u);
  const ItemConfig& item = loaded.value.contact.Proxies[0];
  EXPECT_EQ(item.Index, 7);
  EXPECT_EQ(item.Name, "x<y");
  EXPECT_FALSE(item.OpenPorts.has_value());
  // An older file may still hold credentials: they load, and a save drops them.
  EXPECT_EQ(item.Username, "old");
  ASSERT_FALSE(SaveConfigList(loaded.value));
  EXPECT_EQ(ReadFile(FileOf("alice")).find("oldpw"), std::string::npos);
}

TEST_F(ConfigStoreTest, AllowedClientsAreKeptOnlyWhenPresent) {
  WriteFile(FileOf("alice"), R"({"contact":{"proxies":[]},"allowed_clients":["203.0.113.0/24"]})");
  ASSERT_FALSE(SetConfigPath("alice"));
  Result<Config> loaded = ReadConfigList();
  ASSERT_FALSE(loaded.err);
  // The field is optional. This must hold before the save, or the next check would not show that a
  // present list is written back.
  ASSERT_TRUE(loaded.value.AllowedClients);
  ASSERT_FALSE(SaveConfigList(loaded.value));
  EXPECT_NE(ReadFile(FileOf("alice")).find(R"("allowed_clients":["203.0.113.0/24"])"), std::string::npos);

  ASSERT_FALSE(SaveConfigList(DefaultConfig()));
  // Saving a config without the list writes no allowed_clients key at all, so the file is again
  // equal to the default text.
  EXPECT_EQ(ReadFile(FileOf("alice")), kDefaultConfigText);
}

}  // namespace
}  // namespace qor::Proxy
