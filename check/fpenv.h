// The floating-point environment that a library call could change behind
// the caller's back: the x87 control word (precision, rounding, exception
// masks) and the control bits of the SSE register MXCSR (rounding, exception
// masks, flush-to-zero, denormals-are-zero).
#pragma once

#include <cstdint>
#include <string>

namespace check {

struct FpEnvironment {
    std::uint16_t x87 = 0;    // x87 control word
    std::uint32_t mxcsr = 0;  // MXCSR without its sticky exception flags
    friend bool operator==(const FpEnvironment&, const FpEnvironment&) = default;
};

FpEnvironment ReadFpEnvironment();
// Puts the environment back as it was before a call that changed it.
void RestoreFpEnvironment(const FpEnvironment& environment);

// "037F/1F80": both registers in hexadecimal, as the records carry them.
std::string FpRecordText(const FpEnvironment& environment);
bool ParseFpRecordText(const std::string& text, FpEnvironment& environment);

// For a reader: "x87 control word 0x037F, MXCSR 0x1F80".
std::string FpText(const FpEnvironment& environment);
// What a call changed, register by register, with the fields that differ:
// "x87 control word 0x037F → 0x027F (precision 64 → 53 bits)".
std::string FpChangeText(const FpEnvironment& before, const FpEnvironment& after);

}  // namespace check
