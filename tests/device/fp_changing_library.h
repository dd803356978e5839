// The control words that the floating-point changing test library sets.
#pragma once

#include <cstdint>

// At load: x87 invalid and zero-divide unmasked, 53-bit precision, round
// toward zero; SSE invalid and zero-divide unmasked, round toward zero,
// flush-to-zero and denormals-are-zero.
inline constexpr std::uint16_t kFpLibraryX87AtLoad = 0x0E7A;
inline constexpr std::uint32_t kFpLibraryMxcsrAtLoad = 0xFD40;
// In every call: x87 at 53 bits (what Windows gives a process by default),
// SSE rounding up with flush-to-zero.
inline constexpr std::uint16_t kFpLibraryX87InCall = 0x027F;
inline constexpr std::uint32_t kFpLibraryMxcsrInCall = 0xDF80;
