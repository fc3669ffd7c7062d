#pragma once
// The control API's request handlers, one per route.

#include <httplib.h>

namespace qor::Api {

// Listing.
void getProxyList(const httplib::Request& req, httplib::Response& res);
void getProxyDetailList(const httplib::Request& req, httplib::Response& res);
void getPortList(const httplib::Request& req, httplib::Response& res);

// Changing proxies.
void addProxy(const httplib::Request& req, httplib::Response& res);
void changeProxy(const httplib::Request& req, httplib::Response& res);
void deleteProxy(const httplib::Request& req, httplib::Response& res);
void manualChange(const httplib::Request& req, httplib::Response& res);

// Addresses and sessions.
void extract(const httplib::Request& req, httplib::Response& res);
void changeSession(const httplib::Request& req, httplib::Response& res);

// Live status: traffic and failures, and a check of the exit IP.
void getProxyStats(const httplib::Request& req, httplib::Response& res);
void checkProxy(const httplib::Request& req, httplib::Response& res);

// The request log: each proxy's last connections and plain-HTTP requests, and its switch.
void getRequestLog(const httplib::Request& req, httplib::Response& res);
void setRequestLog(const httplib::Request& req, httplib::Response& res);

// Access from other machines ("Allow devices on my network").
void getLanAccess(const httplib::Request& req, httplib::Response& res);
void setLanAccess(const httplib::Request& req, httplib::Response& res);

}  // namespace qor::Api
