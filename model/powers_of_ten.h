#pragma once
// Exact powers of ten up to 10^19, for the integer paths of the real-number
// reader and writer.

#include <cstdint>

namespace eph {

// clang-format off
inline constexpr std::uint64_t kPow10[20] = {
    1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull, 1000000ull, 10000000ull, 100000000ull, 1000000000ull,
    10000000000ull, 100000000000ull, 1000000000000ull, 10000000000000ull, 100000000000000ull,
    1000000000000000ull, 10000000000000000ull, 100000000000000000ull, 1000000000000000000ull,
    10000000000000000000ull};
// clang-format on

}  // namespace eph
