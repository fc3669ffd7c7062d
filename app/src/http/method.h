#pragma once

namespace qor::app {

// Sent as the HTTP methods GET and POST.
enum class Method { get, post };

}  // namespace qor::app
