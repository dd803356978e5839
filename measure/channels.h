// What sets the eight display channels apart from each other.
//
// All channels run through the same code; everything that differs between
// them is one row of this table, so a reader sees the differences side by
// side instead of hunting for them in eight copies of a handler.
#pragma once

#include <array>

#include "measure/models.h"
#include "measure/state.h"

namespace measure {

// Error texts by error code, shown in place of the value. Each ends in a
// blank, which belongs to the text. Codes 2 (checksum) and 3 (speed) are
// spelt per channel, in the table below; these read the same everywhere.
inline constexpr const char* kVoltageError = "Spannungsfehler! ";           // code 1, model M2
inline constexpr const char* kSensorReadyError = "Sensor bereit Fehler! ";  // code 5
inline constexpr const char* kSupply5VError = "Fehler 5V! ";                // code 7, channels 1..6

// The header line while no device is connected, and when the window starts.
inline constexpr const char* kNoDeviceHeader = "USB Gerät?";

struct ChannelRow {
    // Captions of the reference button for the reference statuses 16 (mark
    // passed), 2 (search running) and 0 (mark not yet found). The one for 0
    // is also what the display shows while no device is connected, and the
    // caption the window starts with.
    const char* refPassed;
    const char* refSearching;
    const char* refUnknown;
    // Caption of the value label while no device is connected, and the one
    // the window starts with.
    const char* neutralValue;
    const char* startValue;
    // Error texts for code 2 (checksum) and code 3 (speed): channel 8 spells
    // them as one word.
    const char* checksumError;
    const char* speedError;
    // Code 7 (5V supply) is an error on channels 1 to 6 only; on channels 7
    // and 8 it is an ordinary code and the value is shown.
    bool code7IsError;
    // Channel 8 counts its reference mark as passed whenever the product id
    // is kPidRefAlwaysPassed (65282), whatever its reference status says.
    bool passedWithPid65282;
};

inline constexpr std::array<ChannelRow, kChannels> kChannelRows{{
    {"Ref1 OK", "Ref1 anfahren", "Ref1?", "Anzeige1", "Anzeige 1", "Prüfsummen Fehler! ", "Geschwindigkeits Fehler! ",
     true, false},
    {"Ref2 OK", "Ref2 anfahren", "Ref2?", "Anzeige2", "Anzeige 2", "Prüfsummen Fehler! ", "Geschwindigkeits Fehler! ",
     true, false},
    {"Ref3 OK", "Ref3 anfahren", "Ref3?", "Anzeige3", "Anzeige 3", "Prüfsummen Fehler! ", "Geschwindigkeits Fehler! ",
     true, false},
    {"Ref4 OK", "Ref4 anfahren", "Ref4?", "Anzeige4", "Anzeige 4", "Prüfsummen Fehler! ", "Geschwindigkeits Fehler! ",
     true, false},
    {"Ref5 OK", "Ref5 anfahren", "Ref5?", "Anzeige5", "Anzeige 5", "Prüfsummen Fehler! ", "Geschwindigkeits Fehler! ",
     true, false},
    {"Ref6 OK", "Ref6 anfahren", "Ref6?", "Anzeige6", "Anzeige 6", "Prüfsummen Fehler! ", "Geschwindigkeits Fehler! ",
     true, false},
    {"Ref7 OK", "Ref7 anfahren", "Ref7?", "Anzeige7", "Anzeige 7", "Prüfsummen Fehler! ", "Geschwindigkeits Fehler! ",
     false, false},
    {"Ref8 OK", "Ref8 anfahren", "Ref8?", "Anzeige8", "Anzeige 8", "Prüfsummenfehler! ", "Geschwindigkeitsfehler! ",
     false, true},
}};

}  // namespace measure
