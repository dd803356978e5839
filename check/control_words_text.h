// The floating-point control words around a library call (common::fp reads
// and loads them) as the records carry them and as the report names them.
#pragma once

#include <string>

#include "common/fp.h"

namespace check {

using common::fp::ControlWords;

// The settings alone: MXCSR without its sticky exception flags, which any
// computation may raise and which say nothing about how the next one runs.
ControlWords Settings(const ControlWords& words);
bool SameSettings(const ControlWords& a, const ControlWords& b);

// "037F/1F80": both registers in hexadecimal, as the records carry them.
std::string ControlWordsRecordText(const ControlWords& words);
bool ParseControlWordsRecordText(const std::string& text, ControlWords& words);

// For a reader: "x87 control word 0x037F, MXCSR 0x1F80".
std::string ControlWordsText(const ControlWords& words);
// What a call changed, register by register, with the fields that differ:
// "x87 control word 0x037F → 0x027F (precision 64 → 53 bits)".
std::string ControlWordsChangeText(const ControlWords& before, const ControlWords& after);

}  // namespace check
