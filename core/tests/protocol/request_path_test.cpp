// The path a request log keeps of a request target: never the query or the fragment.

#include <gtest/gtest.h>

#include <string>

#include "protocol/httputil/request_path.h"

namespace qor::httputil {
namespace {

struct PathCase {
  std::string name;
  std::string target;
  std::string path;
};

class RequestPathOf : public ::testing::TestWithParam<PathCase> {};

TEST_P(RequestPathOf, KeepsNoQueryOrFragment) { EXPECT_EQ(RequestPath(GetParam().target), GetParam().path); }

INSTANTIATE_TEST_SUITE_P(Cases, RequestPathOf,
                         ::testing::Values(PathCase{"AbsoluteUri", "http://ip.sim/a/b", "/a/b"},
                                           PathCase{"AbsoluteWithQuery", "http://ip.sim:8080/a?token=x&b=2", "/a"},
                                           PathCase{"AbsoluteWithFragment", "http://h/a#top", "/a"},
                                           PathCase{"AuthorityOnly", "http://h", "/"},
                                           PathCase{"AuthorityThenQuery", "http://h?q=/x", "/"},
                                           PathCase{"QueryHoldingASlash", "http://h/p?next=/secret", "/p"},
                                           PathCase{"OriginForm", "/search?q=1", "/search"},
                                           PathCase{"Asterisk", "*", "*"},
                                           PathCase{"ConnectAuthority", "ip.sim:443", ""}, PathCase{"Empty", "", ""}),
                         [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace qor::httputil
