#pragma once
// Where the log files go: the `logs` directory beside the program, or the user's state directory
// when the program lives somewhere the user cannot write (a system-wide install).

#include <string>

namespace qor::logging {

// Base name of the running program's path (its first command-line word): "QorManager".
std::string programBaseName();

// Directory of the running program's file.
std::string getCurrentPath();

// getCurrentPath() + "/logs".
std::string getLogFilePath();

// $XDG_STATE_HOME (else ~/.local/state) + "/QorManager/logs"; empty when neither is known.
std::string userStateLogPath();

// `program_log_dir` when it can be created and written, else userStateLogPath() (if known).
std::string chooseLogDir(const std::string& program_log_dir);

}  // namespace qor::logging
