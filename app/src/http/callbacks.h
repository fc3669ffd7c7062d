#pragma once
// The two completions every request takes. Either may be empty; empty ones are skipped.

#include <QString>
#include <functional>

#include "model/json_fields.h"

namespace qor::app {

// The answer's payload (null for "nothing").
using SuccessCallback = std::function<void(const Json& payload)>;
// A failure code and its message, already translated or as the service wrote it.
using FailCallback = std::function<void(int code, const QString& msg)>;

// A failure with nothing to do beyond the transport's error toast, which it shows only to
// callers that pass a completion.
inline void ignoreFailure(int, const QString&) {}

}  // namespace qor::app
