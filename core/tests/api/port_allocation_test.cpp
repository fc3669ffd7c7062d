// Finding a free run of ports for automatic allocation.
#include "api/handlers/port_allocation.h"

#include <gtest/gtest.h>

namespace qor::Api {
namespace {

// `used` may be unsorted, hold duplicates or lie outside the range; `start` is nullopt when no run
// of `count` ports is free.
struct AllocationCase {
  const char* name;
  std::vector<std::int64_t> used;
  std::int64_t count;
  std::optional<std::int64_t> start;
};

// GoogleTest finds this by its name and shows the case's name in messages instead of the struct's
// bytes.
void PrintTo(const AllocationCase& c, std::ostream* out) { *out << c.name; }

class FindAvailablePortsRangeTest : public ::testing::TestWithParam<AllocationCase> {};

// Both ends of the range count: 10000 to 60000 is 50001 ports, so whole_range just fits and one
// port more does not.
TEST_P(FindAvailablePortsRangeTest, FindsTheLowestFreeRun) {
  const AllocationCase& c = GetParam();
  EXPECT_EQ(findAvailablePortsRange(c.used, 10000, 60000, c.count), c.start);
}

// In gap_too_small, 10000-10001 and 10003 are too short for 3 ports, so the run starts at 10005.
// In no_room_at_the_end, 10001 to 59998 is 49998 ports, one fewer than asked.
INSTANTIATE_TEST_SUITE_P(Cases, FindAvailablePortsRangeTest,
                         ::testing::Values(AllocationCase{"nothing_used", {}, 5, 10000},
                                           AllocationCase{"after_a_run", {10000, 10001, 10002, 10003, 10004}, 3, 10005},
                                           AllocationCase{"gap_too_small", {10002, 10004}, 3, 10005},
                                           AllocationCase{"gap_fits_exactly", {10003, 10000}, 2, 10001},
                                           AllocationCase{"duplicates", {10000, 10000, 10001}, 1, 10002},
                                           AllocationCase{"last_run_reaches_the_end", {10000, 59998}, 2, 10001},
                                           AllocationCase{"used_below_the_range_ignored", {1080, 10000}, 2, 10001},
                                           AllocationCase{"used_above_the_range_ignored", {60500}, 5, 10000},
                                           AllocationCase{"whole_range", {}, 50001, 10000},
                                           AllocationCase{"larger_than_the_range", {}, 50002, std::nullopt},
                                           AllocationCase{"no_room_at_the_end", {10000, 59999}, 49999, std::nullopt}),
                         [](const ::testing::TestParamInfo<AllocationCase>& test) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, and each name once per suite.
                           return std::string(test.param.name);
                         });

TEST(AllocatePortsTest, GivesTheRunOrTheFailureText) {
  const auto ports = allocatePorts(10000, 60000, {10000}, 3);
  EXPECT_FALSE(ports.err);
  EXPECT_EQ(ports.value, (std::vector<std::int64_t>{10001, 10002, 10003}));
  // With 10001 taken, the range leaves 10000 alone and then 10002-10003, so three in a row cannot
  // be had.
  EXPECT_EQ(allocatePorts(10000, 10003, {10001}, 3).err.Text(), "not enough continuous ports available");
}

}  // namespace
}  // namespace qor::Api
