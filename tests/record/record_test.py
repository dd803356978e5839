#!/usr/bin/env python3
"""The recorder in front of a real library, as an operator uses it: the built
velmorix-read loads it by the name quellvanz.dll (LD_LIBRARY_PATH names its
folder), and QUELLVANZ_RECORD tells it which library to pass the calls to and
where to write. The session files are read back with session_dump.

record_test.py READER SIMULATOR RECORDER SCRIPTED PARTIAL DUMP CHECK FP_LIBRARY [WINDOW_TEXTS] [-- TEST...]
  READER      velmorix-read
  SIMULATOR   the simulator (quellvanz.dll), which also replays
  RECORDER    the recorder (quellvanz.dll in a folder of its own)
  SCRIPTED    tests/record/scripted_library.cpp, built
  PARTIAL     a device library without the entry point "install"
  DUMP        session_dump: a session file as lines of bits
  CHECK       quellvanz-check
  FP_LIBRARY  a device library that changes the floating-point control words
  WINDOW_TEXTS  tests/record/window_texts.cpp, built: the Qt window's texts tick for tick
"""

import hashlib
import json
import os
import random
import signal
import subprocess
import sys
import tempfile
import time
import unittest

READER, SIMULATOR, RECORDER, SCRIPTED, PARTIAL, DUMP, CHECK, FP_LIBRARY = map(os.path.abspath, sys.argv[1:9])
WINDOW_TEXTS = os.path.abspath(sys.argv[9]) if len(sys.argv) > 9 and sys.argv[9] != "--" else None
TEST_NAMES = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
LIMIT = 120  # seconds: a bound on one run, never a measure of it

SENSORWERT = 2
REF = 3


def environment(record=None, sim="", recorder=True):
    env = {k: v for k, v in os.environ.items() if not k.startswith("QUELLVANZ_")}
    env.update(LC_ALL="C.UTF-8", QUELLVANZ_SIM=sim + " ctl=off")
    env.pop("LD_LIBRARY_PATH", None)
    if recorder:
        env["LD_LIBRARY_PATH"] = os.path.dirname(RECORDER)
    if record is not None:
        env["QUELLVANZ_RECORD"] = record
    return env


def read(*args, count=300, **env):
    r = subprocess.run([READER, "--format", "jsonl", "--count", str(count), *args], capture_output=True,
                       env=environment(**env), timeout=LIMIT)
    return r.returncode, [json.loads(line) for line in r.stdout.decode().splitlines()], r.stderr.decode()


def without_time(records):
    return [{k: v for k, v in r.items() if k not in ("ms", "utc")} for r in records]


class Dump:
    """A session file: its header, calls, notes and damaged blocks."""

    def __init__(self, path):
        r = subprocess.run([DUMP, path], capture_output=True, timeout=LIMIT)
        self.opened = r.returncode == 0
        self.header, self.calls, self.notes, self.damaged = "", [], [], []
        for line in r.stdout.decode().splitlines():
            kind, _, rest = line.partition(" ")
            if kind == "header":
                self.header = rest
            elif kind == "call":
                words = rest.split()
                self.calls.append((int(words[0]), int(words[1]), words[3:5], words[5:]))
            elif kind == "note":
                self.notes.append(rest)
            elif kind == "damaged":
                self.damaged.append(rest)
        self.reads = [values for entry, _, _, values in self.calls if entry == SENSORWERT]


def said(stderr, text):
    return sum(text in line for line in stderr.splitlines())


class Scratch(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="record-test-")

    def path(self, name):
        return os.path.join(self.dir, name)


class RoundTrip(Scratch):
    """Scripted library -> recorder -> file; file -> simulator's replay -> recorder -> second file."""

    def test_replay_by_call_gives_the_same_records_and_the_same_bits(self):
        first, second = self.path("first.qvs"), self.path("second.qvs")
        status, records, err = read("--reference", "3", record=f"library={SCRIPTED} file={first}")
        self.assertEqual(status, 0, err)
        recorded = Dump(first)
        self.assertTrue(recorded.opened)
        self.assertEqual(recorded.damaged, [])
        self.assertEqual(len(recorded.reads), len(records))
        # The recording holds what the library wrote, bit for bit: -0 on P2
        # of read 0, a subnormal on P3 of read 3, the NaN payloads on P9-P12
        # and the signalling NaN in Reserve of read 7.
        self.assertEqual(recorded.reads[0][1], "8000000000000000")
        self.assertEqual(recorded.reads[3][2], "0000000000000004")
        self.assertEqual(recorded.reads[7][8:12], [f"7ff800000000070{s}" for s in "89ab"])
        self.assertEqual(recorded.reads[7][39], "7ff0000000000008")
        self.assertIn([REF, ["4008000000000000", "0000000000000000"]],
                      [[entry, args] for entry, _, args, _ in recorded.calls])
        # What the script shows on the way: an error text, an unplug, the search.
        texts = {c["text"] for r in records for c in r["channels"]}
        self.assertIn("Geschwindigkeits Fehler! ", texts)
        self.assertEqual({r["state"] for r in records}, {0, 1, 4})
        self.assertIn("Ref3 OK", {c["ref"] for r in records for c in r["channels"]})

        status, replayed, err = read("--reference", "3", record=f"library={SIMULATOR} file={second}",
                                     sim=f"replay={first} by=call")
        self.assertEqual(status, 0, err)
        self.assertEqual(without_time(replayed), without_time(records))
        self.assertEqual(Dump(second).reads, recorded.reads)

    def test_header_names_the_host_and_the_real_library(self):
        file = self.path("h.qvs")
        status, _, err = read(count=5, record=f'library="{SCRIPTED}" file={file}')
        self.assertEqual(status, 0, err)
        program, library, sha, version = Dump(file).header.split(" | ")
        self.assertRegex(program, r"^quellvanz recorder [0-9.]+ in " + os.path.realpath(READER) + "$")
        self.assertEqual(library, SCRIPTED)
        with open(SCRIPTED, "rb") as f:
            self.assertEqual(sha, hashlib.sha256(f.read()).hexdigest())
        self.assertEqual(version, "", "a version resource is Windows' only")

    def test_a_second_start_writes_a_new_file(self):
        for _ in range(2):
            status, _, err = read(count=3, record=f"library={SCRIPTED} file={self.path('same.qvs')}")
            self.assertEqual(status, 0, err)
        self.assertEqual(sorted(os.listdir(self.dir)), ["same-2.qvs", "same.qvs"])
        self.assertEqual(len(Dump(self.path("same.qvs")).reads), 3)


@unittest.skipUnless(WINDOW_TEXTS, "no Qt window in this build")
class WindowRoundTrip(Scratch):
    """The Qt window over the scripted library behind the recorder, then over the replay of that recording:
    the same texts tick for tick."""

    def window(self, ticks, **env):
        r = subprocess.run([WINDOW_TEXTS, str(ticks)], capture_output=True, env=environment(**env), timeout=LIMIT)
        self.assertEqual(r.returncode, 0, r.stderr.decode())
        return r.stdout.decode().splitlines()

    def test_the_window_shows_the_same_from_a_replay(self):
        first, second = self.path("window.qvs"), self.path("window-replay.qvs")
        shown = self.window(250, record=f"library={SCRIPTED} file={first}")
        self.assertEqual(len(shown), 250)
        self.assertTrue(any("Ref3 OK" in line for line in shown), "the pressed reference button")
        self.assertTrue(any("Geschwindigkeits Fehler! |error" in line for line in shown))
        replayed = self.window(250, record=f"library={SIMULATOR} file={second}", sim=f"replay={first} by=call")
        self.assertEqual(replayed, shown)
        self.assertEqual(Dump(second).reads, Dump(first).reads)


class NoDevice(Scratch):
    """Whatever keeps the recorder from the real library or the disk, the readout goes on polling, and the
    reason is said once."""

    def test_each_reason_once_and_the_readout_goes_on(self):
        plain = self.path("plain-file")
        open(plain, "w").close()
        cases = [
            # name, QUELLVANZ_RECORD, said on standard error, device there
            ("missing", f"library={self.path('none/quellvanz.dll')} file={{f}}", "library missing: ", False),
            ("no install", f"library={PARTIAL} file={{f}}", "library without entry point install: ", False),
            ("itself", f"library={RECORDER} file={{f}}", "is this recorder itself", False),
            ("bad text", "libary=x file={f}", "no configuration: QUELLVANZ_RECORD: unknown key 'libary'", False),
            ("unwritable", f"library={SCRIPTED} file={plain}/x.qvs", "nothing recorded: ", True),
        ]
        for name, record, reason, device in cases:
            with self.subTest(name):
                file = self.path(name.replace(" ", "-") + ".qvs")
                status, records, err = read(count=60, record=record.format(f=file))
                self.assertEqual(status, 0, err)
                self.assertEqual(len(records), 60)
                self.assertEqual(said(err, reason), 1, err)
                self.assertEqual(said(err, "quellvanz-record: "), 1, err)
                self.assertEqual({r["state"] for r in records} == {0}, not device)
                if name not in ("unwritable", "bad text"):
                    dump = Dump(file)
                    self.assertEqual(len(dump.reads), 60)
                    self.assertTrue(any(reason in note for note in dump.notes), dump.notes)
                    self.assertEqual({v[36] for v in dump.reads}, {"0000000000000000"})

    def test_a_full_disk_ends_the_recording_not_the_readout(self):
        status, records, err = read(count=250, record=f"library={SCRIPTED} file=/dev/full")
        self.assertEqual(status, 0, err)
        self.assertEqual(len(records), 250)
        self.assertNotEqual({r["state"] for r in records}, {0})
        self.assertEqual(len([line for line in err.splitlines() if line.strip()]), 1, err)


# Ticks a kill may take with it: the last 100 made. The writer's thread
# closes what has come in twice a second (about 50 reads at 10 ms a tick), so
# a late wake-up on a busy machine still stays inside the bound.
KILL_LOSES_AT_MOST = 100


class CrashSafety(Scratch):
    """velmorix-read with the recorder killed at random moments: each file reads without repair, holds every
    tick but the last second's, and replays."""

    def killed(self, name, start, parse, replay):
        """`start(file)` runs a program that records into `file` and prints a line a tick; killed twenty times
        after a random while: each file reads, holds every tick seen but a second's, and `replay(file, 20)`
        gives what the first 20 lines showed."""
        rng = random.Random(29)
        for run in range(20):
            with self.subTest(program=name, run=run):
                file = self.path(f"killed-{name}-{run}.qvs")
                program = start(file)
                seen = []
                deadline = time.monotonic() + rng.uniform(0.2, 3.0)
                while time.monotonic() < deadline:
                    seen.append(parse(program.stdout.readline()))
                program.send_signal(signal.SIGKILL)
                program.wait(timeout=LIMIT)
                program.stdout.close()
                dump = Dump(file)
                self.assertTrue(dump.opened)
                self.assertLessEqual(len(dump.damaged), 1, dump.damaged)
                self.assertGreaterEqual(len(dump.reads), len(seen) - KILL_LOSES_AT_MOST)
                if len(dump.reads) >= 20 and len(seen) >= 20:
                    self.assertEqual(replay(file, 20), seen[:20])

    def test_the_reader_killed_twenty_times(self):
        def start(file):
            return subprocess.Popen([READER, "--format", "jsonl"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                    env=environment(record=f"library={SIMULATOR} file={file}"))

        def texts(record):
            return [c["text"] for c in record["channels"]]

        def replay(file, count):
            status, replayed, err = read(count=count, recorder=False, sim=f"replay={file} by=call")
            self.assertEqual(status, 0, err)
            return [texts(r) for r in replayed]

        self.killed("reader", start, lambda line: texts(json.loads(line)), replay)

    @unittest.skipUnless(WINDOW_TEXTS, "no Qt window in this build")
    def test_the_window_killed_twenty_times(self):
        def start(file):
            return subprocess.Popen([WINDOW_TEXTS, "100000"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                    env=environment(record=f"library={SCRIPTED} file={file}"))

        def replay(file, count):
            env = environment(recorder=False, sim=f"replay={file} by=call")
            env["LD_LIBRARY_PATH"] = os.path.dirname(SIMULATOR)  # nothing lies beside the test program
            r = subprocess.run([WINDOW_TEXTS, str(count)], capture_output=True, timeout=LIMIT, env=env)
            self.assertEqual(r.returncode, 0, r.stderr.decode())
            return r.stdout.decode().splitlines()

        self.killed("window", start, lambda line: line.decode().rstrip("\n"), replay)


class PassThrough(unittest.TestCase):
    """quellvanz-check sees the same library through the recorder as without it."""

    def check(self, library, behind_recorder, *args):
        target = RECORDER if behind_recorder else library
        env = environment(recorder=False, sim="motion=still",
                          record=f"library={library}" if behind_recorder else None)
        r = subprocess.run([CHECK, "--json", "--calls", "200", *args, target], capture_output=True,
                           env=env, timeout=LIMIT)
        return {c["id"]: c for c in json.loads(r.stdout)["checks"]}

    def test_same_verdicts_and_control_words(self):
        # The simulator with its reference search; the other changes the
        # control words in every call, which the recorder must hand back as
        # that library left them.
        for library, args in ((SIMULATOR, ["--reference", "3"]), (FP_LIBRARY, [])):
            with self.subTest(library=os.path.basename(os.path.dirname(library))):
                alone, behind = self.check(library, False, *args), self.check(library, True, *args)
                self.assertEqual({k: c["verdict"] for k, c in behind.items()},
                                 {k: c["verdict"] for k, c in alone.items()})
                if not args:
                    # With a reference search the number of calls follows the clock; without, it is fixed.
                    self.assertEqual(behind["fpenv"]["figure"], alone["fpenv"]["figure"])
                self.assertEqual(behind["sensorwert.duration"]["verdict"], "pass")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + TEST_NAMES, verbosity=2)
