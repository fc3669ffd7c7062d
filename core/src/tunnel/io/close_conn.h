#pragma once

#include "util/net/conn.h"

namespace qor::io {

// Closes a connection after moving its deadline to 1 ms from now, so that nothing waits on
// unsent data; none, or one already closed, is left alone. Never throws.
void CloseConn(net::Conn* conn) noexcept;

}  // namespace qor::io
