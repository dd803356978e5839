// The recorder's configuration: which real library to load and where to
// write the session file. The recorder is a device library, started by a
// program that knows nothing of it, so it takes no command line: the
// environment variable QUELLVANZ_RECORD, or the text file
// quellvanz-record.conf beside the recorder (for an operator on Windows
// who has nothing but Explorer and Notepad). The variable wins.
//
//   QUELLVANZ_RECORD='library=/opt/maker/quellvanz.dll file=/var/tmp/run-{time}.qvs'
//   QUELLVANZ_RECORD='library="C:\Program Files\Maker\quellvanz.dll" file=...'
//
//   # quellvanz-record.conf: one key=value a line
//   library=C:\Program Files\Maker\quellvanz.dll
//   file=C:\Aufzeichnungen\messung-{time}.qvs
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace record {

inline constexpr std::string_view kVariable = "QUELLVANZ_RECORD";
inline constexpr std::string_view kConfigFileName = "quellvanz-record.conf";

struct Settings {
    std::string library;  // the real library: a path, or a bare file name for the program's search
    std::string file;     // the session file, may hold {time}
};

// The variable's text: items key=value separated by blanks or ';'; a value
// in double quotes may hold blanks and ';' (no escapes: a backslash is a
// backslash, as in a Windows path). All or nothing: false with the reason
// for an unknown key, an item without '=', an unclosed quote or an empty
// value, `settings` then untouched.
bool ParseItems(std::string_view text, Settings& settings, std::string& why);

// The file's text: one key=value a line, the value the rest of the line
// without the blanks around it (double quotes around it are taken off);
// empty lines and lines starting with '#' are skipped, CR LF line ends and
// a UTF-8 byte order mark (Notepad writes one) are allowed. All or nothing,
// as ParseItems, the reason naming the line.
bool ParseLines(std::string_view text, Settings& settings, std::string& why);

// The session file's name: {time} replaced by the UTC time `utc_ns`
// (nanoseconds since 1970) as 20270102-180512, so that each start writes a
// file of its own.
std::string ExpandFileName(std::string_view pattern, std::int64_t utc_ns);

}  // namespace record
