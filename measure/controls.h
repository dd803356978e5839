// What the measurement logic needs of the window: exactly the control
// operations used after creation, and nothing else.
//
// Channels are given by index 0..7 (display channel 1..8). Setting a value a
// control already has must do nothing (no repaint): a tick that evaluates the
// channels writes every caption, colour and font size and relies on it.
#pragma once

#include <cstdint>
#include <string>

namespace measure {

inline constexpr int kChannels = 8;  // display channels 1..8, given as 0..7

struct Colour {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Colour&, const Colour&) = default;
};

inline constexpr Colour kStatusGreen{0, 128, 0};
inline constexpr Colour kStatusRed{255, 0, 0};

// Font sizes of the value label, in points: a value (and the neutral
// caption while no device is connected), and an error text.
inline constexpr int kValueFontSize = 30;
inline constexpr int kErrorFontSize = 18;
// The value label's size when the window starts, until a tick writes one.
inline constexpr int kStartFontSize = 19;

class Controls {
public:
    virtual ~Controls() = default;

    // Timer1
    virtual void setTimerEnabled(bool enabled) = 0;
    // USB_DEVICE, the header line
    virtual void setHeaderCaption(const std::string& caption) = 0;
    // AnzeigeN, the value label: caption and font size in points
    virtual void setValueCaption(int ch, const std::string& caption) = 0;
    virtual void setValueFontSize(int ch, int points) = 0;
    // FehlerN, the status panel
    virtual void setStatusColour(int ch, Colour colour) = 0;
    // ref_punkt_anfahrenN, the reference button
    virtual void setRefCaption(int ch, const std::string& caption) = 0;
    virtual void setRefEnabled(int ch, bool enabled) = 0;
    // Panel1 with the period-length edits. Hiding it while one of its edits
    // has the focus moves the focus to the window, which runs that edit's
    // focus-leave handler before this call returns.
    virtual void setPeriodPanelVisible(bool visible) = 0;
    // PeriodenlaengeN, the period-length edit
    virtual std::string periodText(int ch) const = 0;
    virtual void setPeriodText(int ch, const std::string& text) = 0;
};

}  // namespace measure
