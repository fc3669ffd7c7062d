#pragma once
// Where qor-core's account password comes from, read so that it never shows in the process list.

#include <string>

#include "command_line.h"
#include "util/error.h"

namespace qor::cli {

// The password as `options` say: the environment's QOR_PASSWORD, an owner-only file, the first
// line of standard input, or the older form's argument. A file's or line's end of line is not
// part of it.
Result<std::string> ReadPassword(const Options& options);

}  // namespace qor::cli
