// Where a message body ends: framing read from heads, and the scanner that follows the octets.

#include <gtest/gtest.h>

#include <string>

#include "protocol/httputil/body_framing.h"

namespace qor::httputil {
namespace {

using Kind = BodyFraming::Kind;

// Checks the two halves of finding where an HTTP body ends. First, tables of request and response
// heads are parsed into a BodyFraming, which holds a kind and, for Kind::Length, a number of
// octets. Then BodyScanner, given framings written by hand, follows a stream and reports how many
// octets belong to the body. BodyEnd drives the scanner in pieces of a chosen size, so the same
// stream can be tried with different splits.
struct FramingCase {
  std::string name;
  std::string head;
  std::string err;  // empty: framed as below
  Kind kind = Kind::None;
  std::uint64_t length = 0;
};

class RequestFraming : public ::testing::TestWithParam<FramingCase> {};

TEST_P(RequestFraming, IsReadFromTheHead) {
  const Result<BodyFraming> framing = RequestBodyFraming(GetParam().head);
  EXPECT_EQ(framing.err.Text(), GetParam().err);
  if (GetParam().err.empty()) {
    EXPECT_EQ(framing.value.kind, GetParam().kind);
    EXPECT_EQ(framing.value.length, GetParam().length);
  }
}

// Field names match in any case and blanks around a value are dropped. Repeated lengths are
// accepted only if they agree: "5, 5" and another 5 give 5, while 3 followed by 4 fails and names
// the 4. The twenty nines exceed the largest 64-bit number, 18446744073709551615, and must be
// refused, not wrapped. Chunked counts only as the last coding, since it alone marks the end.
INSTANTIATE_TEST_SUITE_P(
    Cases, RequestFraming,
    ::testing::Values(
        FramingCase{"NoBody", "GET http://h/ HTTP/1.1\r\nHost: h\r\n\r\n", "", Kind::None},
        FramingCase{"Length", "POST http://h/ HTTP/1.1\r\ncontent-LENGTH:  12 \r\n\r\n", "", Kind::Length, 12},
        FramingCase{"BareLineFeeds", "POST http://h/ HTTP/1.1\nContent-Length: 3\n\n", "", Kind::Length, 3},
        FramingCase{"RepeatedEqualLengths", "POST / HTTP/1.1\r\nContent-Length: 5, 5\r\nContent-Length: 5\r\n\r\n", "",
                    Kind::Length, 5},
        FramingCase{"Chunked", "POST / HTTP/1.1\r\nTransfer-Encoding: gzip, Chunked\r\n\r\n", "", Kind::Chunked},
        FramingCase{"BothFields", "POST / HTTP/1.1\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n",
                    "cannot frame the body: both Content-Length and Transfer-Encoding"},
        FramingCase{"LastCodingNotChunked", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked, gzip\r\n\r\n",
                    "cannot frame the body: transfer coding without chunked last"},
        FramingCase{"DifferentLengths", "POST / HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\n",
                    "cannot frame the body: bad Content-Length 4"},
        FramingCase{"SignedLength", "POST / HTTP/1.1\r\nContent-Length: +3\r\n\r\n",
                    "cannot frame the body: bad Content-Length +3"},
        FramingCase{"LengthTooLarge", "POST / HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n",
                    "cannot frame the body: bad Content-Length 99999999999999999999"},
        FramingCase{"LineWithoutColon", "POST / HTTP/1.1\r\nContent-Length 3\r\n\r\n",
                    "bad header field: Content-Length 3"},
        FramingCase{"FoldedLine", "POST / HTTP/1.1\r\nX: a\r\n b\r\n\r\n", "bad header field:  b"}),
    [](const auto& test) { return test.param.name; });

struct ResponseCase {
  std::string name;
  std::string head;
  std::string method;
  int status = 0;
  bool keepsAlive = true;
  // The NotModified row relies on these defaults: its Content-Length of 9 describes a body that is
  // not sent, so kind stays None and length 0.
  Kind kind = Kind::None;
  std::uint64_t length = 0;
};

class ResponseFraming : public ::testing::TestWithParam<ResponseCase> {};

TEST_P(ResponseFraming, IsReadFromTheStatusAndTheHead) {
  const ResponseCase& c = GetParam();
  // The method of the request is needed because a reply to HEAD may carry a Content-Length with no
  // body behind it; the same head gives 7 octets for GET and none for HEAD.
  const Result<ResponseHead> response = ParseResponseHead(c.head, c.method);
  ASSERT_FALSE(response.err) << response.err.Text();
  EXPECT_EQ(response.value.status, c.status);
  EXPECT_EQ(response.value.keepsAlive, c.keepsAlive);
  EXPECT_EQ(response.value.framing.kind, c.kind);
  EXPECT_EQ(response.value.framing.length, c.length);
}

// HTTP/1.1 keeps the connection unless told to close, HTTP/1.0 closes unless told to keep it, and
// close wins over Keep-Alive in one list. The UntilClose row still has keepsAlive true, so that
// flag alone does not say that the connection can be used again; the framing kind has to be looked
// at too.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResponseFraming,
    ::testing::Values(
        ResponseCase{"Length", "HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\n", "GET", 200, true, Kind::Length, 7},
        ResponseCase{"HeadHasNoBody", "HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\n", "HEAD", 200, true, Kind::None},
        ResponseCase{"NoContent", "HTTP/1.1 204 No Content\r\n\r\n", "GET", 204, true, Kind::None},
        ResponseCase{"NotModified", "HTTP/1.1 304 Not Modified\r\nContent-Length: 9\r\n\r\n", "GET", 304, true},
        ResponseCase{"Continue", "HTTP/1.1 100 Continue\r\n\r\n", "POST", 100, true, Kind::None},
        ResponseCase{"UntilClose", "HTTP/1.1 200 OK\r\n\r\n", "GET", 200, true, Kind::UntilClose},
        ResponseCase{"Chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", "GET", 200, true,
                     Kind::Chunked},
        ResponseCase{"Closes", "HTTP/1.1 200 OK\r\nConnection: Keep-Alive, close\r\nContent-Length: 0\r\n\r\n", "GET",
                     200, false, Kind::Length, 0},
        ResponseCase{"OldVersionCloses", "HTTP/1.0 200 OK\r\nContent-Length: 1\r\n\r\n", "GET", 200, false,
                     Kind::Length, 1},
        ResponseCase{"OldVersionKeptAlive", "HTTP/1.0 200 OK\r\nConnection: keep-alive\r\nContent-Length: 1\r\n\r\n",
                     "GET", 200, true, Kind::Length, 1},
        ResponseCase{"NoReasonPhrase", "HTTP/1.1 404\r\nContent-Length: 0\r\n\r\n", "GET", 404, true, Kind::Length}),
    [](const auto& test) { return test.param.name; });

TEST(ResponseFraming, StatusLinesThatAreNotHttpAreErrors) {
  // The status must be exactly three digits and at least 100, so 20, 2000 and 099 all fail, and
  // the version must be of the HTTP/1 form.
  for (const std::string head : {"HTTP/2 200 OK\r\n\r\n", "HTTP/1.1 20 OK\r\n\r\n", "HTTP/1.1 2000 OK\r\n\r\n",
                                 "SSH-2.0-x\r\n\r\n", "HTTP/1.1 099 X\r\n\r\n"}) {
    EXPECT_TRUE(ParseResponseHead(head, "GET").err) << head;
  }
}

// The span only points into the text, so the string must live as long as the span is used.
std::span<const std::uint8_t> Octets(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// How many octets of `stream` the body takes, fed in pieces of `piece` octets; -1 on an error.
long BodyEnd(BodyFraming framing, const std::string& stream, std::size_t piece) {
  BodyScanner scanner(framing);
  std::size_t at = 0;
  // Done is asked before the first Scan, so a body of no octets ends at 0 without the scanner
  // seeing what follows it.
  while (at < stream.size() && !scanner.Done()) {
    const std::size_t n = std::min(piece, stream.size() - at);
    const Result<std::size_t> taken = scanner.Scan(Octets(stream).subspan(at, n));
    if (taken.err) return -1;
    at += taken.value;
    // Taking fewer octets than offered means that the body ended inside this piece. Stopping here
    // also keeps a scanner that takes nothing from looping forever.
    if (taken.value < n) break;
  }
  // -2 means that the stream ran out, or the scanner stopped taking octets, before the body was
  // complete.
  return scanner.Done() ? static_cast<long>(at) : -2;
}

TEST(BodyScanner, FindsTheEndWhateverWayTheOctetsArrive) {
  const BodyFraming chunked{Kind::Chunked, 0};
  // 52 octets in all: a chunk of 4 with a quoted extension, a chunk of hexadecimal A, that is 10,
  // with a blank after the size, then the last chunk and a trailer field.
  const std::string body = "4;ext=\"a b\"\r\nwiki\r\nA \r\n0123456789\r\n0\r\nTrailer: t\r\n\r\n";
  // Pieces of 1 put a break between all neighbouring octets, even inside a CRLF; 1000 delivers the
  // body and the next request together, and the request must be left untaken.
  for (const std::size_t piece : {1u, 2u, 7u, 1000u}) {
    EXPECT_EQ(BodyEnd(chunked, body + "GET /next", piece), static_cast<long>(body.size())) << piece;
    EXPECT_EQ(BodyEnd({Kind::Length, 10}, "0123456789GET", piece), 10) << piece;
  }
  EXPECT_EQ(BodyEnd({Kind::None, 0}, "GET", 1), 0);
  EXPECT_EQ(BodyEnd({Kind::Length, 0}, "GET", 1), 0);
  EXPECT_EQ(BodyEnd(chunked, "0\r\n\r\n", 1), 5);
}

TEST(BodyScanner, BadChunkSyntaxIsAnErrorAndAnOpenBodyIsNotDone) {
  const BodyFraming chunked{Kind::Chunked, 0};
  // Unlike the heads above, chunk lines do not accept a bare line feed. The last size is 2 to the
  // power of 64, one more than a 64-bit length can hold.
  for (const std::string bad :
       {"zz\r\n", "\r\n", "4\nwiki\r\n", "4\r\nwikiX\r\n", "1;\n", "0\r\n\n", "10000000000000000\r\n"}) {
    EXPECT_EQ(BodyEnd(chunked, bad, 1000), -1) << bad;
  }
  // Only two of the four announced octets arrive, which is an unfinished body and not an error.
  EXPECT_EQ(BodyEnd(chunked, "4\r\nwi", 1000), -2);
  BodyScanner untilClose({Kind::UntilClose, 0});
  // The temporary string lives until the end of this statement, long enough for Scan to read it.
  // All 8 octets are taken, but Done stays false: only the closing of the connection ends such a
  // body, which EndsAtClose tells the caller.
  EXPECT_EQ(untilClose.Scan(Octets("anything")).value, 8u);
  EXPECT_FALSE(untilClose.Done());
  EXPECT_TRUE(untilClose.EndsAtClose());
}

}  // namespace
}  // namespace qor::httputil
