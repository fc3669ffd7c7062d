#pragma once
// gzip-compresses an old log file into `target` and removes the source.

#include <string>

#include "util/error.h"

namespace qor::logging {

// The target gets the source's permission bits. On failure after the target was opened the target
// is removed and the source kept, so a half-written archive never replaces a log.
Error compressLogFile(const std::string& source, const std::string& target);

}  // namespace qor::logging
