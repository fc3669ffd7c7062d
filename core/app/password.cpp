#include "password.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>

namespace qor::cli {

namespace {

constexpr const char* kEnvironmentName = "QOR_PASSWORD";

std::string WithoutLineEnd(std::string text) {
  if (!text.empty() && text.back() == '\n') text.pop_back();
  if (!text.empty() && text.back() == '\r') text.pop_back();
  return text;
}

Result<std::string> FromFile(const std::filesystem::path& path) {
  struct stat about {};
  if (::stat(path.c_str(), &about) != 0) return {{}, Error("cannot read the password file " + path.string())};
  // Anyone else who can read it has the account.
  if ((about.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    return {{}, Error("the password file " + path.string() + " is readable by others: make it owner-only (chmod 600)")};
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) return {{}, Error("cannot read the password file " + path.string())};
  return {WithoutLineEnd(std::string(std::istreambuf_iterator<char>(file), {})), {}};
}

Result<std::string> FromEnvironment() {
  const char* password = std::getenv(kEnvironmentName);
  if (password == nullptr) {
    return {
        {},
        Error(std::string("no password: set ") + kEnvironmentName + ", or use --password-file or --password-stdin")};
  }
  std::string value = password;
  ::unsetenv(kEnvironmentName);  // not handed on to anything the core starts
  return {std::move(value), {}};
}

}  // namespace

Result<std::string> ReadPassword(const Options& options) {
  Result<std::string> password;
  switch (options.passwordFrom) {
    case PasswordFrom::Argument:
      password = {options.password, {}};
      break;
    case PasswordFrom::Environment:
      password = FromEnvironment();
      break;
    case PasswordFrom::File:
      password = FromFile(options.passwordFile);
      break;
    case PasswordFrom::StandardInput: {
      std::string line;
      if (!std::getline(std::cin, line)) return {{}, Error("no password on standard input")};
      password = {WithoutLineEnd(std::move(line)), {}};
      break;
    }
  }
  if (!password.err && password.value.empty()) return {{}, Error("the password is empty")};
  return password;
}

}  // namespace qor::cli
