// The relay's buffer pool.

#include <gtest/gtest.h>

#include <stdexcept>

#include "tunnel/io/leaky_buf.h"

namespace qor::io {
namespace {

TEST(LeakyBuf, ReusesReturnedBuffersAndKeepsAtMostItsIdleLimit) {
  LeakyBuf pool(16, 2);
  LeakyBuf::Buffer first = pool.Get();
  ASSERT_EQ(first.size(), 16u);
  const std::uint8_t* memory = first.data();
  pool.Put(std::move(first));
  EXPECT_EQ(pool.IdleCount(), 1u);
  EXPECT_EQ(pool.Get().data(), memory);

  pool.Put(LeakyBuf::Buffer(16));
  pool.Put(LeakyBuf::Buffer(16));
  pool.Put(LeakyBuf::Buffer(16));  // beyond the limit: dropped
  EXPECT_EQ(pool.IdleCount(), 2u);
}

TEST(LeakyBuf, MakesFreshBuffersWhenEmpty) {
  LeakyBuf pool(16, 2);
  const LeakyBuf::Buffer a = pool.Get();
  const LeakyBuf::Buffer b = pool.Get();
  EXPECT_EQ(b.size(), 16u);
  EXPECT_NE(a.data(), b.data());
  EXPECT_EQ(pool.IdleCount(), 0u);
}

TEST(LeakyBuf, BufferOfAnotherSizeIsAProgrammingError) {
  LeakyBuf pool(16, 2);
  try {
    pool.Put(LeakyBuf::Buffer(15));
    FAIL() << "no fault raised";
  } catch (const std::logic_error& fault) {
    EXPECT_STREQ(fault.what(), "invalid buffer size that's put into leaky buffer");
  }
  EXPECT_EQ(pool.IdleCount(), 0u);
}

TEST(LeakyBuf, TheRelayPoolHolds2048OctetBuffers) {
  EXPECT_EQ(LeakyBuf::Shared().BufSize(), 2048u);
  EXPECT_EQ(LeakyBuf::Shared().Get().size(), 2048u);
}

TEST(LeakyBuf, BorrowedBufferGoesBackAtScopeEnd) {
  LeakyBuf pool(16, 2);
  {
    BorrowedBuffer borrowed(pool);
    EXPECT_EQ(borrowed.get().size(), 16u);
    EXPECT_EQ(pool.IdleCount(), 0u);
  }
  EXPECT_EQ(pool.IdleCount(), 1u);
}

}  // namespace
}  // namespace qor::io
