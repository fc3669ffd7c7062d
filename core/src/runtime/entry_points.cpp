#include <iostream>
#include <string>

#include "qor/core.h"
#include "runtime/server.h"
#include "util/open_files.h"

extern "C" {

void Start(const char* user, std::size_t user_len, const char* password, std::size_t password_len, std::int64_t port) {
  std::cout << "QorManager proxy core starting" << std::endl;
  // As many descriptors as the system allows: every proxy port and every relayed connection
  // takes some.
  qor::RaiseOpenFileLimit();
  qor::server::RunInLocal(qor::server::NormalizeApiPort(port), std::string(user, user_len),
                          std::string(password, password_len));
}

void Close() { qor::server::Close(); }
}
