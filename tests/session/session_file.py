"""A reader of session files written from docs/session-format.md alone, so
that the tests check the file against its documentation as well as against
the library that writes it.

read(path) -> (header: dict, items: list, damaged: list of (offset, why))
  items: ("note", text) or ("call", dict(entry, began_ns, began_utc_ns,
  took_ns, args: [bits, bits], values: [40 bits])); numbers as their bits.
frames(path) -> [(offset, kind, sequence, stored, raw)] of a whole file.
"""

import struct
import zlib

MAGIC = b"QVSB"
FRAME = 28
ENTRIES = {1: "install", 2: "sensorwert", 3: "Ref_punkt_anfahren", 4: "USBClose"}
HEADER_FIELDS = {1: "format_version", 2: "program", 3: "library_path", 4: "library_size", 5: "library_sha256",
                 6: "library_version", 7: "host", 8: "start_utc_ns", 9: "tick_interval_ns"}
MASK64 = (1 << 64) - 1


def _frame(data, at):
    if data[at:at + 4] != MAGIC or len(data) - at < FRAME:
        return None
    kind, sequence, stored, raw, stored_crc, crc = struct.unpack_from("<B3xIIIII", data, at + 4)
    if zlib.crc32(data[at:at + 24]) != crc or kind not in (1, 2):
        return None
    return kind, sequence, stored, raw, stored_crc


def frames(path):
    data = open(path, "rb").read()
    out, at = [], 0
    while at < len(data):
        f = _frame(data, at)
        if f is None:
            raise ValueError(f"no frame at {at}")
        out.append((at, f[0], f[1], f[2], f[3]))
        at += FRAME + f[2]
    return out


class _Cursor:
    def __init__(self, data):
        self.data, self.at = data, 0

    def u8(self):
        self.at += 1
        return self.data[self.at - 1]

    def u64(self):
        self.at += 8
        return struct.unpack_from("<Q", self.data, self.at - 8)[0]

    def varint(self):
        v, shift = 0, 0
        while True:
            b = self.u8()
            v |= (b & 0x7F) << shift
            shift += 7
            if not b & 0x80:
                return v

    def delta(self, base):
        z = self.varint()
        return (base + ((z >> 1) ^ -(z & 1))) & MASK64

    def text(self, n):
        self.at += n
        return self.data[self.at - n:self.at].decode("utf-8")


def _signed(v):
    return v - (1 << 64) if v >= 1 << 63 else v


def _header(records):
    c, h = _Cursor(records), {}
    while c.at < len(records):
        number, size = c.u8(), c.varint()
        value = records[c.at:c.at + size]
        c.at += size
        name = HEADER_FIELDS.get(number)
        if name == "format_version":
            h[name] = struct.unpack("<I", value)[0]
        elif name in ("library_size",):
            h[name] = struct.unpack("<Q", value)[0]
        elif name in ("start_utc_ns", "tick_interval_ns"):
            h[name] = struct.unpack("<q", value)[0]
        elif name:
            h[name] = value.decode("utf-8")
    return h


def _calls(records, items):
    c = _Cursor(records)
    began = utc_offset = 0
    last = {}
    while c.at < len(records):
        tag = c.u8()
        if tag == 2:
            items.append(("note", c.text(c.varint())))
            continue
        assert tag == 1, tag
        entry, flags = c.u8(), c.u8()
        began = c.delta(began)
        utc_offset = c.delta(utc_offset)
        took = c.delta(0)
        args = [c.u64(), c.u64()] if flags & 1 else [0, 0]
        values = last.setdefault(entry, [0] * 40)
        if flags & 2:
            mask = int.from_bytes(records[c.at:c.at + 5], "little")
            c.at += 5
            values = [v ^ c.u64() if mask >> i & 1 else v for i, v in enumerate(values)]
            last[entry] = values
        items.append(("call", dict(entry=ENTRIES.get(entry, entry), began_ns=_signed(began),
                                   began_utc_ns=_signed((began + utc_offset) & MASK64), took_ns=_signed(took),
                                   args=args, values=list(values))))


def read(path):
    data = open(path, "rb").read()
    header, items, damaged, at, first = {}, [], [], 0, True
    while at < len(data):
        f = _frame(data, at)
        if f is None and len(data) - at < FRAME:
            damaged.append((at, "cut"))
            break
        if f is not None and at + FRAME + f[2] > len(data):
            damaged.append((at, "cut"))
            break
        stored = data[at + FRAME:at + FRAME + f[2]] if f else b""
        if f is None or zlib.crc32(stored) != f[4]:
            nxt = data.find(MAGIC, at + 1)
            damaged.append((at, "damaged"))
            at = len(data) if nxt < 0 else nxt
            continue
        records = zlib.decompress(stored)
        assert len(records) == f[3]
        if f[0] == 1:
            if first:
                header = _header(records)
        else:
            _calls(records, items)
        first = False
        at += FRAME + f[2]
    return header, items, damaged


def double_bits(x):
    return struct.unpack("<Q", struct.pack("<d", x))[0]
