#pragma once
// Loopback ports as tests see them. A port is only free when it is looked at: a test that loses
// the race gets a bind error, never someone else's service.

namespace qor::test_support {

// A port nobody listens on right now, as the kernel hands them out.
int FreePort();

// The first of `count` consecutive ports that are all free right now (IPv4 and IPv6), picked at
// random in 21000..31000: away from the core's automatic allocation (from 10000; while a test
// holds 10000..19999, others' automatic ranges go on from 20000) and from the kernel's ephemeral
// ports. Throws when no such run is found.
int FreePortRun(int count);

// Whether a listener could bind 0.0.0.0:port now as the core's listeners do (SO_REUSEADDR, so
// connections of the port that are only waiting out their close do not count).
bool CoreCouldListenOn(int port);

// Whether something accepts TCP connections on 127.0.0.1:port.
bool Accepts(int port);

// Held (a machine-wide lock) while a test depends on the core's automatic allocation from port
// 10000 or fills it with thousands of ports, so that two such tests (in parallel ctest runs)
// never race for the same ports or push each other's ranges into FreePortRun's.
class AutoPortRangeLock {
 public:
  AutoPortRangeLock();
  ~AutoPortRangeLock();
  AutoPortRangeLock(const AutoPortRangeLock&) = delete;
  AutoPortRangeLock& operator=(const AutoPortRangeLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace qor::test_support
