/*
 * Captures up to 64 frames and joins their symbol lines; the result is empty when the symbols
 * cannot be allocated.
 */
#include "util/stack_trace.h"

#include <execinfo.h>

#include <cstdlib>

namespace qor {

std::string CurrentStackTrace() {
  void* frames[64];
  const int count = ::backtrace(frames, 64);
  char** symbols = ::backtrace_symbols(frames, count);
  if (symbols == nullptr) return {};
  std::string trace;
  for (int i = 1; i < count; ++i) {  // skip this function
    trace += symbols[i];
    trace += '\n';
  }
  // backtrace_symbols returns one block, so the strings inside are not freed separately.
  std::free(symbols);
  return trace;
}

}  // namespace qor
