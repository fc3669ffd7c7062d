// The SNI reader over the first octets of a connection.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz_input.h"
#include "protocol/sni/sni.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto name = qor::sni::ServerNameFromBytes(std::span(data, size));
  // A name is a slice of the one record examined.
  if (!name.err && (name.value.size() > size || name.value.size() > qor::sni::kLookAheadSize)) {
    qor::fuzz::Fail();
  }
  return 0;
}
