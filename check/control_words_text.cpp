/*
 * Turns a pair of x87 and MXCSR words into text and back, and compares two pairs by their settings
 * alone. One function writes the record form and another parses it, so the two must change
 * together. The text of a change comes from a table of bit fields: each field is cut out of both
 * words and named only where the two differ.
 */
#include "check/control_words_text.h"

#include <array>
#include <cstdio>
#include <string_view>

namespace check {

namespace {

constexpr std::uint32_t kMxcsrFlags = 0x3F;  // sticky exception flags: not settings

}  // namespace

ControlWords Settings(const ControlWords& words) { return {words.x87, words.mxcsr & ~kMxcsrFlags}; }

bool SameSettings(const ControlWords& a, const ControlWords& b)
{
    // Masking comes first: 1F80 and 1FA0 differ only in bit 5, inside the 0x3F flags, and so
    // compare equal.
    const ControlWords x = Settings(a), y = Settings(b);
    return x.x87 == y.x87 && x.mxcsr == y.mxcsr;
}

std::string ControlWordsRecordText(const ControlWords& words)
{
    char text[24];
    std::snprintf(text, sizeof text, "%04X/%04X", static_cast<unsigned>(words.x87), static_cast<unsigned>(words.mxcsr));
    return text;
}

bool ParseControlWordsRecordText(const std::string& text, ControlWords& words)
{
    unsigned x87 = 0, mxcsr = 0;
    // Both numbers must be read before words is touched, so a failed parse leaves the caller's
    // value as it was.
    if (std::sscanf(text.c_str(), "%x/%x", &x87, &mxcsr) != 2)
        return false;
    words.x87 = static_cast<std::uint16_t>(x87);
    words.mxcsr = mxcsr;
    return true;
}

namespace {

// One field of a register, and how to name its values.
struct Field {
    bool inX87;
    unsigned shift, width;
    const char* name;
    // The value itself is the index, so a field with names can be at most two bits wide.
    std::array<const char*, 4> values;  // by value; null: show the exception letters
};

constexpr const char* kExceptionLetters = "IDZOUP";  // invalid, denormal, zero divide,
                                                     // overflow, underflow, precision
constexpr std::array<const char*, 4> kRounding{"to nearest", "down", "up", "toward zero"};
constexpr std::array<const char*, 4> kOnOff{"off", "on", nullptr, nullptr};
constexpr std::array<const char*, 4> kLetters{nullptr, nullptr, nullptr, nullptr};

constexpr std::array<Field, 7> kFields{{
    {true, 0, 6, "masked", kLetters},
    {true, 8, 2, "precision", {"24 bits", "(reserved)", "53 bits", "64 bits"}},
    {true, 10, 2, "rounding", kRounding},
    {false, 6, 1, "denormals are zero", kOnOff},
    {false, 7, 6, "masked", kLetters},
    {false, 13, 2, "rounding", kRounding},
    {false, 15, 1, "flush to zero", kOnOff},
}};

unsigned FieldValue(const Field& field, std::uint32_t word)
{
    // Precision in 0x037F: shifting right by 8 gives 3, masking with 3 keeps it, and the table
    // names it 64 bits.
    return (word >> field.shift) & ((1u << field.width) - 1);
}

std::string FieldValueText(const Field& field, unsigned value)
{
    if (field.values[0] != nullptr)
        return field.values[value];
    std::string letters;
    // Bit 0 takes the first letter: 0x3D, with only bit 1 clear, becomes IZOUP.
    for (unsigned bit = 0; bit < field.width; ++bit) {
        if (value & (1u << bit))
            letters += kExceptionLetters[bit];
    }
    return letters.empty() ? "none" : letters;
}

std::string Hex(std::uint32_t word)
{
    char text[12];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(word));
    return text;
}

std::string RegisterChange(bool x87, std::uint32_t before, std::uint32_t after)
{
    std::string fields;
    for (const Field& field : kFields) {
        if (field.inX87 != x87 || FieldValue(field, before) == FieldValue(field, after))
            continue;
        // The first differing field opens the bracket; if the words differ only in bits outside
        // the table, no bracket is written.
        fields += fields.empty() ? " (" : ", ";
        fields += std::string(field.name) + " " + FieldValueText(field, FieldValue(field, before)) + " → " +
                  FieldValueText(field, FieldValue(field, after));
    }
    if (!fields.empty())
        fields += ")";
    return std::string(x87 ? "x87 control word " : "MXCSR ") + Hex(before) + " → " + Hex(after) + fields;
}

}  // namespace

std::string ControlWordsText(const ControlWords& words)
{
    return "x87 control word " + Hex(words.x87) + ", MXCSR " + Hex(words.mxcsr);
}

std::string ControlWordsChangeText(const ControlWords& before, const ControlWords& after)
{
    std::string text;
    if (before.x87 != after.x87)
        text = RegisterChange(true, before.x87, after.x87);
    // Whole words are compared here, flags included; pass both through Settings first to leave the
    // flags out.
    if (before.mxcsr != after.mxcsr)
        text += (text.empty() ? "" : "; ") + RegisterChange(false, before.mxcsr, after.mxcsr);
    return text;
}

}  // namespace check
