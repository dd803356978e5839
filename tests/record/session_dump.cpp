// session_dump FILE: a session file as lines for the recorder's tests, every
// value as the hexadecimal of its bits, so that a comparison is bit for bit:
//   header <program> | <library path> | <sha256> | <library version>
//   call <entry> <began_ns> <took_ns> <arg0 bits> <arg1 bits> <40 value bits>
//   note <text>
//   damaged <offset> <why>
//   blocks <whole blocks read>
// Exit status 1 when the file does not open.
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "session/session.h"

namespace {

std::uint64_t Bits(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: session_dump FILE\n");
        return 2;
    }
    std::string why;
    auto reader = session::Reader::Open(argv[1], why);
    if (!reader) {
        std::printf("open-failed %s\n", why.c_str());
        return 1;
    }
    const session::Header& h = reader->header();
    std::printf("header %s | %s | %s | %s\n", h.program.c_str(), h.library_path.c_str(), h.library_sha256.c_str(),
                h.library_version.c_str());
    session::Reader::Item item;
    while (reader->Next(item)) {
        if (item.is_note) {
            std::printf("note %s\n", item.note.c_str());
            continue;
        }
        const session::Call& c = item.call;
        std::printf("call %d %" PRId64 " %" PRId64 " %016" PRIx64 " %016" PRIx64, static_cast<int>(c.entry), c.began_ns,
                    c.took_ns, Bits(c.args[0]), Bits(c.args[1]));
        for (double value : c.values)
            std::printf(" %016" PRIx64, Bits(value));
        std::printf("\n");
    }
    for (const session::Damaged& d : reader->damaged())
        std::printf("damaged %" PRIu64 " %s\n", d.offset, d.why.c_str());
    std::printf("blocks %" PRIu64 "\n", reader->blocks());
    return 0;
}
