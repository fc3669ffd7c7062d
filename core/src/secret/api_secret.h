#pragma once
// The per-install secret of the control API. Whoever holds it is the user (the App, the user's
// scripts, links the App shows); a web page cannot learn it. It lives in an owner-only file in
// the working directory, beside the configuration, and is made on first use. The App and the
// core share the process and the working directory, so both reach it through this routine;
// nothing has to cross the method channel. Standard library and POSIX only: the App links it too.

#include <filesystem>
#include <string>

namespace qor::secret {

// The file's name in the working directory.
inline constexpr char kApiSecretFileName[] = "api_secret";
// The query parameter that carries the secret; the route handlers never read it.
inline constexpr char kApiSecretQueryKey[] = "token";

struct ApiSecret {
  std::string value;  // 64 lowercase hexadecimal digits; empty on failure
  std::string error;  // why there is none; empty on success
};

// Reads the secret in `file`, or makes a new random one there (mode 0600) when the file is
// missing or does not hold one. Two callers racing on a missing file get the same secret.
// A file readable by others is narrowed to the owner.
ApiSecret LoadOrCreateApiSecret(const std::filesystem::path& file);

}  // namespace qor::secret
