#pragma once
// The proxy core's entry points, with C linkage so the desktop host can call them.

#include <cstddef>
#include <cstdint>

extern "C" {

// Serves the account's proxies and the control API on `port`; returns after Close().
// `user` and `password` are UTF-8 octets that need not be NUL-terminated.
void Start(const char* user, std::size_t user_len, const char* password, std::size_t password_len, std::int64_t port);

// Stops the running Start(): the control API and every proxy port close, live connections end,
// and the account is forgotten; returns once that is done and Start() has returned.
void Close();
}
