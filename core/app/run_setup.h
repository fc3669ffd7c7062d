#pragma once
// What qor-core's options change before the core starts: its working directory, where its log
// lines go, which networks besides this machine it serves, and its request log's size.

#include "command_line.h"
#include "util/error.h"

namespace qor::cli {

// Makes `dir` (owner-only when it is new) and works in it.
Error EnterDataDir(const std::filesystem::path& dir);

// Hands --log-dir / --log-stderr to the core's log set-up, which reads them from the environment.
void ChooseLogOutput(const Options& options);

// Hands --request-log-size to the core's request-log setting (0 switches the log off).
void ApplyRequestLogSize(const Options& options);

// Writes --allow-lan or --allowed-clients into the account's proxy.json, as the App's switch does;
// without either the file's list stays as it is.
Error ApplyClientAccess(const Options& options);

}  // namespace qor::cli
