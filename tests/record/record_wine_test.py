#!/usr/bin/env python3
"""The recorder of a Windows build under wine, as an operator on Windows sets
it up: the program's folder holds velmorix-read.exe, the recorder as
quellvanz.dll and a quellvanz-record.conf beside it (written as Notepad
writes it: a byte order mark, CR LF), which names the real library and the
file. The round trip through the simulator's replay gives the same records,
and the files the same 40 values, bit for bit.

record_wine_test.py RUNNER READER RECORDER SIMULATOR SCRIPTED DUMP WINDOW_TEXTS
  RUNNER        the build's wine-run (scripts/wine-run or scripts/wine32-run)
  WINDOW_TEXTS  tests/record/window_texts_win32.cpp, built: the window's texts tick for tick
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

RUNNER, READER, RECORDER, SIMULATOR, SCRIPTED, DUMP, WINDOW_TEXTS = map(os.path.abspath, sys.argv[1:8])
LIMIT = 600  # seconds: a bound on one run under the emulator, never a measure of it


def windows(path):
    return "Z:" + path.replace("/", "\\")


def program_folder(folder, library, file, program=READER):
    """A folder with the program, the recorder beside it and its configuration."""
    os.makedirs(folder)
    shutil.copy(program, folder)
    shutil.copy(RECORDER, os.path.join(folder, "quellvanz.dll"))
    with open(os.path.join(folder, "quellvanz-record.conf"), "wb") as conf:
        conf.write(f"\ufeff# the maker's library\r\nlibrary={windows(library)}\r\nfile={windows(file)}\r\n"
                   .encode("utf-8"))
    return os.path.join(folder, os.path.basename(program))


def read(reader, *args, sim=""):
    env = {k: v for k, v in os.environ.items() if not k.startswith("QUELLVANZ_")}
    env["QUELLVANZ_SIM"] = sim + " ctl=off"
    r = subprocess.run([RUNNER, reader, "--format", "jsonl", *args], capture_output=True, env=env, timeout=LIMIT)
    lines = r.stdout.decode().replace("\r\n", "\n").splitlines()
    return r.returncode, [json.loads(line) for line in lines], r.stderr.decode()


def without_time(records):
    return [{k: v for k, v in r.items() if k not in ("ms", "utc")} for r in records]


def dump(path):
    r = subprocess.run([RUNNER, DUMP, windows(path)], capture_output=True, timeout=LIMIT)
    lines = r.stdout.decode().replace("\r\n", "\n").splitlines()
    header = next(line for line in lines if line.startswith("header "))[7:].split(" | ")
    reads = [line.split()[6:] for line in lines if line.startswith("call 2 ")]
    notes = [line[5:] for line in lines if line.startswith("note ")]
    return header, reads, notes


class WindowsRecorder(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="record-wine-")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def test_round_trip_through_the_replay(self):
        first_pattern = os.path.join(self.dir, "first {time}.qvs")
        reader = program_folder(os.path.join(self.dir, "field"), SCRIPTED, first_pattern)
        status, records, err = read(reader, "--count", "200", "--reference", "3")
        self.assertEqual(status, 0, err)
        [first] = [os.path.join(self.dir, f) for f in os.listdir(self.dir) if f.startswith("first ")]
        header, reads, _ = dump(first)
        self.assertEqual(len(reads), 200)
        self.assertTrue(header[0].startswith("quellvanz recorder "), header)
        self.assertTrue(header[0].endswith("\\field\\" + os.path.basename(READER)), header)
        self.assertEqual(reads[7][39], "7ff0000000000008", "the signalling NaN in Reserve, as the library wrote it")

        second = os.path.join(self.dir, "second.qvs")
        desk = program_folder(os.path.join(self.dir, "desk"), SIMULATOR, second)
        status, replayed, err = read(desk, "--count", "200", "--reference", "3",
                                     sim=f'replay="{windows(first)}" by=call')
        self.assertEqual(status, 0, err)
        self.assertEqual(without_time(replayed), without_time(records))
        header, replayed_reads, _ = dump(second)
        self.assertEqual(replayed_reads, reads)
        self.assertNotEqual(header[3], "", "the simulator's version resource")

    def test_the_window_shows_the_same_from_a_replay(self):
        first, second = os.path.join(self.dir, "window.qvs"), os.path.join(self.dir, "window-replay.qvs")

        def window(folder, library, file, sim=""):
            program = program_folder(os.path.join(self.dir, folder), library, file, WINDOW_TEXTS)
            env = {k: v for k, v in os.environ.items() if not k.startswith("QUELLVANZ_")}
            env["QUELLVANZ_SIM"] = sim + " ctl=off"
            r = subprocess.run([RUNNER, program, "150"], capture_output=True, env=env, timeout=LIMIT)
            self.assertEqual(r.returncode, 0, r.stderr.decode())
            return r.stdout.decode().replace("\r\n", "\n").splitlines()

        shown = window("field-window", SCRIPTED, first)
        self.assertEqual(len(shown), 150)
        self.assertTrue(any("Ref3 OK" in line for line in shown), "the pressed reference button")
        replayed = window("desk-window", SIMULATOR, second, f'replay="{windows(first)}" by=call')
        self.assertEqual(replayed, shown)
        self.assertEqual(dump(second)[1], dump(first)[1])

    def test_missing_library_said_once_and_the_readout_goes_on(self):
        file = os.path.join(self.dir, "none.qvs")
        reader = program_folder(os.path.join(self.dir, "field"), os.path.join(self.dir, "gone", "quellvanz.dll"),
                                file)
        status, records, err = read(reader, "--count", "30")
        self.assertEqual(status, 0, err)
        self.assertEqual(len(records), 30)
        self.assertEqual({r["state"] for r in records}, {0})
        self.assertEqual(sum("quellvanz-record: library missing: " in line for line in err.splitlines()), 1, err)
        _, reads, notes = dump(file)
        self.assertEqual(len(reads), 30)
        self.assertTrue(any(note.startswith("library missing: ") for note in notes), notes)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[8:], verbosity=2)
