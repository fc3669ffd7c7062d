#pragma once

#include <string>
#include <string_view>

#include "util/error.h"

namespace qor {

// Replaces the file at `path` with `content` so that a reader, or a crash at any moment, sees
// either the old file or the new one whole: a temporary file beside it is written, flushed to
// disk and renamed over it. The file is readable and writable by the owner only.
Error WriteFileAtomically(const std::string& path, std::string_view content);

// Removes the temporary files of WriteFileAtomically for `path` that a process ending between
// creating and renaming one (a crash, a kill) left beside it; nothing else.
void RemoveLeftoverTemporaries(const std::string& path);

}  // namespace qor
