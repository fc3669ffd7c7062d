// The HTTP proxy request parser over a head as read, with a validator that admits every client.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz_input.h"
#include "protocol/httputil/http_request.h"

namespace {

class AdmitAll : public qor::inteface::BasicAuthInterface {
 public:
  bool ValidationUserByIp(std::string_view) override { return true; }
  bool ValidationUserFlowByUserPass(std::string_view, std::string_view) override { return true; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  AdmitAll validator;
  const auto parsed = qor::httputil::ParseHTTPRequest(std::span(data, size), "127.0.0.1:5555", validator);
  const auto& request = parsed.value;
  if (request.answer) qor::fuzz::Fail();  // nobody is refused here
  if (!parsed.err) {
    // A client may send an HTTP method named "SNI"; only a ClientHello sets IsSNI.
    if (request.Host.empty() || (request.IsSNI && request.Method != "SNI")) qor::fuzz::Fail();
    (void)request.getHeader("Host");
  }
  return 0;
}
