#pragma once
// Where one client connection's outcome is written: its port's counters and its proxy's request
// log, with the entry the connection is on now (its tunnel, or the plain request being served).

#include <string>

#include "tunnel/port_stats.h"
#include "tunnel/request_log/request_logger.h"

namespace qor::CommonTcp {

struct ConnectionRecords {
  PortStats& stats;
  RequestLogger log;
  RequestRecord current;

  // A failure: counted on the port, and the end of the current entry.
  void Failed(FailureCause cause, std::string text, int status = 0) {
    current.Failed(cause, text, status);
    stats.Failed(cause, std::move(text));
  }
  // Ends the current entry and goes on with `next`.
  void Next(RequestRecord next) {
    current.Ended();
    current = std::move(next);
  }
};

}  // namespace qor::CommonTcp
