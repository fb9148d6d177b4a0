// Runtime routines appended to a program image when the program uses them.
// Their bytes are assembled at build time from the readable sources in
// assembler/runtime/.
#pragma once

#include <cstdint>
#include <span>

namespace zub {

constexpr int kRandRoutineSize = 56;  // "rand" at offset 0

// The pseudo-random generator behind Rand and Random: bsr rand returns
// 0..32767 in d0.w; changes a0, d1, d2. Position-independent.
std::span<const std::uint8_t> RandRoutine();

}  // namespace zub
