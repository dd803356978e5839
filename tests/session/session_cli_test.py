#!/usr/bin/env python3
"""quellvanz-session on a file of known calls (make_session small): the
figures of info and info --json, csv's values bit for bit against the file
read from its documentation (session_file.py), verify on a whole, a damaged
and a cut file, and wrong command lines.

session_cli_test.py QUELLVANZ_SESSION MAKE_SESSION [RUNNER]
"""

import csv
import io
import json
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import session_file  # noqa: E402

TOOL, MAKE = sys.argv[1:3]
RUNNER = sys.argv[3:4]


def run(*args, program=TOOL):
    r = subprocess.run([*RUNNER, program, *args], capture_output=True, timeout=300)
    r.stdout = r.stdout.replace(b"\r\n", b"\n")
    r.stderr = r.stderr.replace(b"\r\n", b"\n")
    return r


def parse_exact(text):
    """A number as csv writes it: %.17g, or nan:0x and its bits."""
    if text.startswith("nan:0x"):
        return int(text[6:], 16)
    return session_file.double_bits(float(text))


class SmallFile(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="session_cli.")
        cls.file = os.path.join(cls.dir, "small.qvs")
        r = run("small", cls.file, program=MAKE)
        assert r.returncode == 0, r.stderr
        cls.frames = session_file.frames(cls.file)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir)

    def copy(self, name):
        path = os.path.join(self.dir, name)
        shutil.copyfile(self.file, path)
        return path

    def info(self, path):
        r = run("info", "--json", path)
        self.assertEqual(r.returncode, 0, r.stderr)
        return json.loads(r.stdout)

    def test_info_json_figures(self):
        j = self.info(self.file)
        self.assertEqual(j["format_version"], 1)
        self.assertEqual(j["program"], "make_session")
        self.assertEqual(j["host"], "prüfstand")
        self.assertEqual(j["start_utc"], "2027-01-01T00:00:00.000000000Z")
        self.assertEqual(j["library_sha256"], "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad")
        self.assertEqual(j["duration_s"], 3.021)
        self.assertEqual(j["calls"], {"install": 1, "sensorwert": 300, "Ref_punkt_anfahren": 1, "USBClose": 1,
                                      "other": 0})
        self.assertEqual(j["ticks"], 300)
        self.assertEqual(j["blocks"], 4)
        self.assertEqual(j["largest_read_gap_ns"], 35_000_000)
        # 2000..2299 ns without 2250, and 5 ms: the ranks of the sorted durations.
        self.assertEqual(j["read_duration_ns"], {"median": 2150, "p99": 2297, "max": 5_000_000})
        self.assertEqual(j["connection_changes"], [
            {"at_ns": 1_000_000, "state": 1, "connected": True},
            {"at_ns": 1_026_000_000, "state": 0, "connected": False},
            {"at_ns": 1_526_000_000, "state": 1, "connected": True}])
        self.assertEqual(j["error_spans"], [
            {"channel": 3, "code": 2, "from_ns": 201_000_000, "to_ns": 391_000_000, "reads": 20},
            {"channel": 3, "code": 3, "from_ns": 401_000_000, "to_ns": 491_000_000, "reads": 10},
            {"channel": 12, "code": 7, "from_ns": 2_926_000_000, "to_ns": 3_016_000_000, "reads": 10}])
        self.assertEqual(j["notes"], [{"at_ns": 101_000_000, "text": "Kanal 3 geprüft"}])
        self.assertEqual((j["damaged_blocks"], j["damaged"]), (0, []))

    def test_info_text_says_the_same(self):
        r = run("info", self.file)
        self.assertEqual(r.returncode, 0, r.stderr)
        text = r.stdout.decode()
        for line in ["duration:         3.021 s", "ticks:            300",
                     "largest gap:      35.000 ms between two reads",
                     "read durations:   median 0.002150 ms, 99th percentile 0.002297 ms, largest 5.000000 ms",
                     "1.026 s  not connected (state 0)", "channel 12  code 7  2.926 s to 3.016 s, 10 reads",
                     "0.101 s  Kanal 3 geprüft", "damaged blocks:   0"]:
            self.assertIn(line, text)

    def test_csv_gives_every_value_back_bit_for_bit(self):
        r = run("csv", self.file)
        self.assertEqual(r.returncode, 0, r.stderr)
        rows = list(csv.reader(io.StringIO(r.stdout.decode(), newline="")))
        names = rows[0]
        self.assertEqual(names[:6], ["time_s", "utc", "entry", "took_ns", "arg1", "arg2"])
        self.assertEqual(names[6:9] + names[-4:], ["P1", "P2", "P3", "Verbunden", "USB_Version", "PID", "Reserve"])
        _, items, _ = session_file.read(self.file)
        calls = [c for kind, c in items if kind == "call"]
        self.assertEqual(len(rows) - 1, len(calls))
        for row, call in zip(rows[1:], calls):
            self.assertEqual(row[2], call["entry"])
            self.assertEqual(int(row[3]), call["took_ns"])
            self.assertEqual(row[0], f"{call['began_ns'] // 10**9}.{call['began_ns'] % 10**9:09d}")
            self.assertEqual([parse_exact(v) for v in row[4:6]], call["args"])
            self.assertEqual([parse_exact(v) for v in row[6:]], call["values"])
        read5 = rows[1 + 1 + 5]  # after the header row and install
        self.assertEqual(read5[6:10], ["nan:0x7ff4000000c0ffee", "-0", "4.9406564584124654e-324", "inf"])
        self.assertEqual(rows[1][1], "2027-01-01T00:00:00.000000000Z")

    def test_verify_whole_damaged_and_cut(self):
        r = run("verify", self.file)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        self.assertIn(b"4 whole blocks, 0 damaged, 303 calls", r.stdout)

        # One byte flipped in block 2's stream: reads 100..199 go, the rest reads.
        damaged = self.copy("damaged.qvs")
        offset = self.frames[2][0]
        with open(damaged, "r+b") as f:
            f.seek(offset + session_file.FRAME + 100)
            byte = f.read(1)[0]
            f.seek(-1, 1)
            f.write(bytes([byte ^ 0x01]))
        r = run("verify", damaged)
        self.assertEqual(r.returncode, 1)
        self.assertIn(f"damaged block at byte {offset}: block 2: its checksum does not match".encode(), r.stdout)
        j = self.info(damaged)
        self.assertEqual((j["damaged_blocks"], j["ticks"], j["blocks"]), (1, 200, 3))
        self.assertEqual(j["damaged"][0]["offset"], offset)

        # Cut in the middle of block 3: the file ends at block 2.
        cut = self.copy("cut.qvs")
        offset = self.frames[3][0]
        os.truncate(cut, offset + session_file.FRAME + self.frames[3][3] // 2)
        r = run("verify", cut)
        self.assertEqual(r.returncode, 1)
        self.assertIn(f"damaged block at byte {offset}: block 3 cut off".encode(), r.stdout)
        j = self.info(cut)
        self.assertEqual((j["damaged_blocks"], j["ticks"], j["calls"]["USBClose"]), (1, 200, 0))

    def test_wrong_command_lines_and_unreadable_files(self):
        text = os.path.join(self.dir, "text.csv")
        with open(text, "w") as f:
            f.write("time_s,entry\n")
        for args, says in [((), "a command is missing"), (("show", self.file), "unknown command 'show'"),
                           (("info",), "'info' takes [--json] one FILE"),
                           (("csv", self.file, self.file), "'csv' takes one FILE"),
                           (("verify", "--json", self.file), "'verify' takes one FILE"),
                           (("info", os.path.join(self.dir, "missing.qvs")), "cannot open"),
                           (("verify", text), "is no session file")]:
            r = run(*args)
            self.assertEqual(r.returncode, 2, args)
            self.assertIn(says.encode(), r.stderr, args)
            self.assertEqual(r.stdout, b"", args)
        r = run("--help")
        self.assertEqual(r.returncode, 0)
        self.assertTrue(r.stdout.startswith(b"Usage: quellvanz-session COMMAND FILE"))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
