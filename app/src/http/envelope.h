#pragma once
// Reading the answer envelope shared by the provider's services and the control API:
// {"code": 0 or 1 for success, "msg": text, "ret_data" or "data": payload}.

#include <QString>

#include "http/callbacks.h"

namespace qor::app {

class Feedback;

// Paths whose callers show their failures themselves, so no toast shows them: the request log,
// read each second while its panel is open.
bool callerShowsFailures(const QString& path);

// Calls `success` with the payload or `fail` with the envelope's code and message (and shows the
// message as an error toast unless callerShowsFailures), as the answer says; returns the payload, or null for nothing.
// A text that is not a JSON object is returned as it is, and neither completion runs.
Json handleData(const Json& body, const QString& path, const SuccessCallback& success,
                const FailCallback& fail, Feedback& feedback);

}  // namespace qor::app
