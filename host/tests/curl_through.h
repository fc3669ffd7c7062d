#pragma once
// curl as the program that uses a proxy port: a plain request to provider-sim's echo host
// through the HTTP proxy on a loopback port.

#include <QProcess>

#include "model/json_fields.h"

namespace qor::test {

// curl's exit status when it could not connect to the proxy.
constexpr int kCurlCouldNotConnect = 7;

struct CurlAnswer {
  int exitCode = -1;
  qor::app::Json echo;  // what the echo host said; null without an answer
};

inline CurlAnswer curlThrough(int port) {
  QProcess curl;
  curl.start(QStringLiteral("curl"),
             {"--silent", "--max-time", "10", "--proxy",
              QStringLiteral("http://127.0.0.1:%1").arg(port), "http://ip.sim/"});
  if (!curl.waitForFinished(15000)) {
    curl.kill();
    curl.waitForFinished();
    return {};
  }
  return {curl.exitCode(),
          qor::app::Json::parse(curl.readAllStandardOutput().toStdString(), nullptr, false)};
}

}  // namespace qor::test
