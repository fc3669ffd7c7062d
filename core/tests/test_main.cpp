// The core's test programs: GoogleTest's usual main, then the shared I/O threads stop before the
// static objects are destroyed. A connection a test left open may still be running there, and a
// handler that met a destroyed object (an error category formatting its message, say) would crash
// the program after every test passed.
#include <gtest/gtest.h>

#include "util/io_pool.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const int status = RUN_ALL_TESTS();
  qor::IoPool::Shared().Stop();
  return status;
}
