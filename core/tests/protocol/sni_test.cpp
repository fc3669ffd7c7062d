// The SNI reader on ClientHellos that OpenSSL sends, on assembled ones of rarer shapes, and on
// every truncation that matters.
#include <gtest/gtest.h>

#include "case_name.h"
#include "client_hello_fixture.h"
#include "fake_validator.h"
#include "protocol/httputil/http_request.h"
#include "protocol/sni/sni.h"

namespace qor::testing {
namespace {

const char* kName = "sni.example.test";

// OpenSSL's ClientHellos are made once; each costs a process and a connection.
class OpenSslHelloTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tls13 = new Bytes(OpenSslClientHello(kName));
    tls12 = new Bytes(OpenSslClientHello(kName, "-tls1_2 -sess_out /dev/null"));
    unnamed = new Bytes(OpenSslClientHello(""));
  }
  static void TearDownTestSuite() {
    delete tls13;
    delete tls12;
    delete unnamed;
  }
  // Static because the suite's set-up and tear-down run without a test object. They are valid from
  // SetUpTestSuite to TearDownTestSuite, and the tests only read them, so the order of the tests
  // does not matter.
  static Bytes* tls13;
  static Bytes* tls12;
  static Bytes* unnamed;
};
Bytes* OpenSslHelloTest::tls13 = nullptr;
Bytes* OpenSslHelloTest::tls12 = nullptr;
Bytes* OpenSslHelloTest::unnamed = nullptr;

// The name has to be found in both hellos, since their extensions differ between protocol
// versions.
TEST_F(OpenSslHelloTest, ReadsTheServerName) {
  for (const Bytes* hello : {tls13, tls12}) {
    const auto name = sni::ServerNameFromBytes(*hello);
    EXPECT_FALSE(name.err) << name.err.Text();
    EXPECT_EQ(name.value, kName);
  }
}

TEST_F(OpenSslHelloTest, OctetsAfterTheRecordDoNotMatter) {
  Bytes withData = *tls13;
  // A read can bring more than the hello. The length in the record header bounds what is parsed,
  // so the 100 extra octets change nothing.
  withData.insert(withData.end(), 100, 0x17);
  EXPECT_EQ(sni::ServerNameFromBytes(withData).value, kName);
}

TEST_F(OpenSslHelloTest, HelloWithoutServerNameHasNoHostname) {
  EXPECT_EQ(sni::ServerNameFromBytes(*unnamed).err.Text(), "No hostname");
}

// The record header promises a length. One octet fewer than that is an end of input and not a
// malformed hello, and so is a header of which only four of its five octets are there.
TEST_F(OpenSslHelloTest, RecordLongerThanTheOctetsIsEof) {
  const Bytes cut(tls13->begin(), tls13->end() - 1);
  EXPECT_EQ(sni::ServerNameFromBytes(cut).err.Text(), "EOF");
  EXPECT_EQ(sni::ServerNameFromBytes(Bytes(tls13->begin(), tls13->begin() + 4)).err.Text(), "EOF");
}

// Cutting the body (and its record length with it) at each field it reads.
TEST_F(OpenSslHelloTest, TruncationsAtEachField) {
  for (const Bytes* hello : {tls13, tls12}) {
    // The offsets count from the start of the record body, behind the five header octets. Used as
    // a body size, an offset therefore cuts just before its field, and an offset plus one cuts
    // inside or right after it.
    const HelloLayout at = LayoutOf(*hello);
    const struct {
      const char* where;
      std::size_t bodySize;
      const char* error;
    } cuts[] = {
        {"empty body", 0, "malformed client hello"},
        {"inside the random", 20, "malformed client hello"},
        {"at the session id length", at.sessionIdLength, "malformed client hello"},
        {"at the cipher suites length", at.cipherSuitesLength, "malformed client hello"},
        {"inside the cipher suites length", at.cipherSuitesLength + 1, "malformed client hello"},
        {"inside the cipher suites", at.compressionLength - 1, "malformed client hello"},
        {"at the compression length", at.compressionLength, "malformed client hello"},
        {"inside the compression methods", at.extensionsLength - 1, "no extensions"},
        {"right after the compression methods", at.extensionsLength, "No hostname"},
        {"inside the extensions length", at.extensionsLength + 1, "No hostname"},
        {"inside the server name's header", at.serverName + 3, "No hostname"},
        {"at the name type", at.nameLength - 1, "malformed client hello"},
        {"inside the name length", at.nameLength + 1, "malformed client hello"},
        {"inside the name", at.name + at.nameSize - 1, "malformed client hello"},
        {"right after the name", at.name + at.nameSize, ""},
    };
    // The error changes with the place of the cut. Up to the compression length a missing octet
    // makes the hello malformed; where an extension header cannot be read in full, the list counts
    // as ended and there is no hostname; inside the server name's own data the hello is malformed
    // again. Once the last octet of the name is there, the name is returned, whatever is cut after
    // it.
    for (const auto& cut : cuts) {
      const auto name = sni::ServerNameFromBytes(TruncateBody(*hello, cut.bodySize));
      EXPECT_EQ(name.err.Text(), cut.error) << "cut " << cut.where;
      if (!name.err) {
        EXPECT_EQ(name.value, kName) << "cut " << cut.where;
      }
    }
  }
}

TEST_F(OpenSslHelloTest, EveryTruncationFailsCleanlyOrFindsTheName) {
  const HelloLayout at = LayoutOf(*tls13);
  // Goes through every body shorter than the full one, from no octets to one octet less than all.
  // The 5 is the record header, added on the left so that the unsigned subtraction is avoided.
  for (std::size_t size = 0; size + 5 < tls13->size(); ++size) {
    const auto name = sni::ServerNameFromBytes(TruncateBody(*tls13, size));
    // The end of the name is the one boundary: each smaller body must give an error, each body
    // from there on the name.
    if (size < at.name + at.nameSize) {
      EXPECT_TRUE(name.err) << "body of " << size << " octets";
    } else {
      EXPECT_EQ(name.value, kName) << "body of " << size << " octets";
    }
  }
}

// A client may send a ClientHello where a proxy request is expected. The parser then reports the
// method `SNI` and builds host and URL from the server name with port 443, and HeadBuf keeps the
// hello octet for octet.
TEST_F(OpenSslHelloTest, HttpParserTakesAHelloForConnectToItsName) {
  FakeValidator admitAll(true, true);
  const auto parsed = httputil::ParseHTTPRequest(*tls13, "127.0.0.1:5555", admitAll);
  EXPECT_FALSE(parsed.err) << parsed.err.Text();
  EXPECT_EQ(parsed.value.Method, "SNI");
  EXPECT_TRUE(parsed.value.IsSNI);
  EXPECT_EQ(parsed.value.URL, std::string("https://") + kName + ":443");
  EXPECT_EQ(parsed.value.Host, std::string(kName) + ":443");
  EXPECT_EQ(parsed.value.HeadBuf, *tls13);
}

// Without a server name there is no target to connect to, so the request fails although the record
// itself is well formed.
TEST_F(OpenSslHelloTest, HttpParserRejectsAHelloWithoutName) {
  FakeValidator admitAll(true, true);
  const auto parsed = httputil::ParseHTTPRequest(*unnamed, "127.0.0.1:5555", admitAll);
  EXPECT_TRUE(parsed.err);
  EXPECT_FALSE(parsed.value.IsSNI);
}

struct ShapeCase {
  const char* name;
  Bytes record;
  const char* error;
  const char* serverName;
};

// An extension the reader has to step over by its length; the content is filler. `type` must not
// be 0, the number of the server name extension.
Extension Other(std::uint16_t type, std::size_t size) { return {type, Bytes(size, 0x33)}; }

HelloFields WithExtensions(std::vector<Extension> extensions) {
  HelloFields fields;
  fields.extensions = std::move(extensions);
  return fields;
}

// The server name is present on purpose: the refusal then comes from the handshake type alone.
// Type 1 is a ClientHello, 2 a ServerHello.
HelloFields OfType(std::uint8_t handshakeType) {
  HelloFields fields = WithExtensions({ServerName("a.test")});
  fields.handshakeType = handshakeType;
  return fields;
}

Bytes WithRecordLength(std::size_t length) {
  Bytes record{22, 0x03, 0x01, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length & 0xFF)};
  record.resize(5 + length, 0x01);
  return record;
}

// A hello without a server name whose other octets look like a request line ("x http://h/ \n").
TEST(HelloWithoutNameTest, HttpParserNeverReadsItAsARequestLine) {
  const std::string line = " http://evil.test/ x\n";
  const Bytes lookalike = AssembleClientHello(WithExtensions({{0x1234, Bytes(line.begin(), line.end())}}));
  FakeValidator admitAll(true, true);
  const auto parsed = httputil::ParseHTTPRequest(lookalike, "127.0.0.1:5555", admitAll);
  EXPECT_TRUE(parsed.err.Text().starts_with("http decoder data err:")) << parsed.err.Text();
  EXPECT_FALSE(parsed.value.IsSNI);
  EXPECT_EQ(parsed.value.Host, "");
}

class SniShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(SniShapeTest, Reads) {
  const auto name = sni::ServerNameFromBytes(GetParam().record);
  EXPECT_EQ(name.err.Text(), GetParam().error);
  EXPECT_EQ(name.value, GetParam().serverName);
}

INSTANTIATE_TEST_SUITE_P(
    Sni, SniShapeTest,
    ::testing::Values(
        ShapeCase{"HttpRequest", Octets("GET / HTTP/1.1\r\n\r\n"), "not TLS", ""},
        ShapeCase{"TooShortForAHeader", Bytes{22, 3, 1}, "EOF", ""},
        ShapeCase{"ServerNameFirst",
                  AssembleClientHello(WithExtensions({ServerName("a.test"), Other(10, 4), Other(13, 8)})), "",
                  "a.test"},
        ShapeCase{"ServerNameLast",
                  AssembleClientHello(WithExtensions({Other(10, 4), Other(13, 8), ServerName("b.test")})), "",
                  "b.test"},
        ShapeCase{"NameTypeNotHostName", AssembleClientHello(WithExtensions({ServerName("a.test", 1), Other(10, 4)})),
                  "Not a hostname", ""},
        // A name found is returned at the next extension header, so a second one is never read.
        ShapeCase{"TwoServerNamesThenMore",
                  AssembleClientHello(WithExtensions({ServerName("one.test"), ServerName("two.test"), Other(10, 4)})),
                  "", "one.test"},
        ShapeCase{"TwoServerNamesAtTheEnd",
                  AssembleClientHello(WithExtensions({ServerName("one.test"), ServerName("two.test")})), "",
                  "one.test"},
        ShapeCase{"BrokenSecondServerName",
                  AssembleClientHello(WithExtensions({ServerName("one.test"), ServerName("x", 1)})), "", "one.test"},
        ShapeCase{"EmptyName", AssembleClientHello(WithExtensions({ServerName("")})), "", ""},
        ShapeCase{"NoExtensions", AssembleClientHello(WithExtensions({})), "No hostname", ""},
        ShapeCase{"ServerHello", AssembleClientHello(OfType(2)), "Not a ClientHello", ""},
        // Read to the end (it names no host) rather than refused for its size.
        ShapeCase{"LargestRecord", WithRecordLength(4091), "No hostname", ""},
        ShapeCase{"RecordBeyondTheLookAhead", WithRecordLength(4092), "bufio: buffer full", ""}),
    CaseName());

}  // namespace
}  // namespace qor::testing
