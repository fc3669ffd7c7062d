#pragma once
// The arguments of "start": a map of the three texts "username", "password" and "port".

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <cstdint>

#include "util/error.h"

namespace qor::host {

struct StartArguments {
  QByteArray username;  // UTF-8
  QByteArray password;  // UTF-8
  std::int64_t port = 0;
};

// Fails when the value is not a map of texts, lacks a key, or "port" is not a decimal integer
// (an optional leading '+' or '-' is accepted).
Result<StartArguments> parseStartArguments(const QVariant& arguments);

}  // namespace qor::host
