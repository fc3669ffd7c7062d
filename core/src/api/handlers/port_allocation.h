#pragma once
// Picking a free run of consecutive ports for a new proxy.

#include <cstdint>
#include <optional>
#include <vector>

#include "util/error.h"

namespace qor::Api {

// The range that automatic allocation hands out, and the highest start a new proxy may have.
inline constexpr std::int64_t kFirstAutoPort = 10000;
inline constexpr std::int64_t kLastAutoPort = 60000;

// The lowest start of `count` consecutive ports within first..last that holds no used port.
// Used ports outside first..last do not matter. `used` may hold duplicates and need not be sorted.
std::optional<std::int64_t> findAvailablePortsRange(std::vector<std::int64_t> used, std::int64_t first,
                                                    std::int64_t last, std::int64_t count);

// The ports start..start+count-1 of findAvailablePortsRange, or
// "not enough continuous ports available".
Result<std::vector<std::int64_t>> allocatePorts(std::int64_t first, std::int64_t last,
                                                const std::vector<std::int64_t>& used, std::int64_t count);

}  // namespace qor::Api
