// SOCKS5 server messages: greeting, credentials and request, each as one read.
// Input: greeting length octet, greeting, credentials length octet, credentials, request.
#include <cstddef>
#include <cstdint>

#include "fuzz_input.h"
#include "protocol/socks/methods_request.h"
#include "protocol/socks/reply.h"
#include "protocol/socks/request.h"
#include "protocol/socks/user_pass.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qor;
  fuzz::Input input(data, size);

  // One length octet limits the greeting to 255 octets; if the input ends sooner, the parser gets
  // the shorter piece.
  const auto greetingOctets = input.TakeSized();
  const auto greeting = socks::ParseMethodsRequest(greetingOctets);
  if (!greeting.err && greeting.value.Methods().size() != greeting.value.MethodsCount()) fuzz::Fail();

  const auto credentialOctets = input.TakeSized();
  const auto credentials = socks::ParseUserPass(credentialOctets);
  // The 3 are the version octet and the two length octets, so "ab" with "xyz" must come from
  // exactly 8 octets, with none left over.
  if (!credentials.err &&
      credentials.value.user.size() + credentials.value.password.size() + 3 != credentialOctets.size()) {
    fuzz::Fail();
  }

  const auto request = socks::ParseRequest(input.Rest());
  if (!request.err) {
    // The address text ends with the port, so "host:443" and "443" share their last character.
    if (request.value.addr.empty() || request.value.addr.back() != request.value.port.back()) fuzz::Fail();
    const auto reply = socks::EncodeReply(socks::REP_SUCCESS, request.value.addr);
    // Four head octets and two port octets surround an IPv4 address (4, total 10) or an IPv6
    // address (16, total 22).
    if (reply.size() != 10 && reply.size() != 22) fuzz::Fail();
  }
  return 0;
}
