#!/usr/bin/env python3
"""velmorix-read against the device simulator: its records parse with the
standard csv and json modules and show what the window shows; options, the
output file, signals and every way it ends.

read_test.py READER SIMULATOR PARTIAL_LIBRARY NAN_LIBRARY TEXTS_TABLE [RUNNER]
  READER           the built velmorix-read, with the simulator beside it
  SIMULATOR        the simulator library (quellvanz.dll)
  PARTIAL_LIBRARY  a device library without the entry point "install"
  NAN_LIBRARY      a device library whose connection state is not a number
  TEXTS_TABLE      tests/support/sim_texts.tsv
  RUNNER           what runs READER: wine for the Windows build

READ_TEST_CONSOLE_AFTER (Windows): tests/read/console_after.cpp, built.
"""

import csv
import datetime
import hashlib
import io
import json
import os
import re
import shlex
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "session"))
import session_file  # noqa: E402  (a reader of session files from their documentation)

READER, SIMULATOR, PARTIAL, NAN_LIBRARY, TABLE = sys.argv[1:6]
RUNNER = sys.argv[6:7]
WINDOWS = READER.endswith(".exe")
CONSOLE_AFTER = os.environ.get("READ_TEST_CONSOLE_AFTER", "")
# Seconds: a bound on any one run, never a measure of it (wider for an emulated build).
LIMIT = float(os.environ.get("VELMORIX_READ_RUN_LIMIT", "60"))


def environment(sim="", **extra):
    env = {k: v for k, v in os.environ.items() if not k.startswith("QUELLVANZ_")}
    env.pop("LD_LIBRARY_PATH", None)
    env.update(LC_ALL="C.UTF-8", QUELLVANZ_SIM=sim + " ctl=off")
    env.update(extra)
    return env


def start(program, *args, **options):
    return subprocess.Popen([*RUNNER, program, *args], **options)


def run(*args, sim="motion=still", program=READER, **extra):
    """The finished run, its output with Unix line ends on every platform."""
    r = subprocess.run([*RUNNER, program, *args], capture_output=True, env=environment(sim, **extra),
                       timeout=LIMIT)
    r.stdout = r.stdout.replace(b"\r\n", b"\n")
    r.stderr = r.stderr.replace(b"\r\n", b"\n")
    return r


def jsonl(out):
    return [json.loads(line) for line in out.decode().splitlines()]


def csv_rows(out):
    return list(csv.DictReader(io.StringIO(out.decode(), newline="")))


def table():
    rows = {}
    with open(TABLE, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            sim, channel, text, status, ref, header = line.split("\t")
            rows.setdefault(sim, []).append((int(channel), text, status, ref, header))
    return rows


def wait_for(predicate, what):
    deadline = time.monotonic() + LIMIT
    while not predicate():
        if time.monotonic() > deadline:
            raise AssertionError("waited in vain for " + what)
        time.sleep(0.02)


def read_text(path):
    try:
        with open(path, encoding="utf-8") as f:
            return f.read()
    except FileNotFoundError:
        return ""


class SameTextsAsTheWindow(unittest.TestCase):
    """The shared table, through the reader: JSON lines and CSV alike."""

    def test_table(self):
        for sim, cells in table().items():
            for fmt in ("jsonl", "csv"):
                with self.subTest(sim=sim, format=fmt):
                    r = run("--format", fmt, "--count", "3", sim=sim)
                    self.assertEqual(r.returncode, 0, r.stderr)
                    if fmt == "jsonl":
                        last = jsonl(r.stdout)[-1]
                        header = last["header"]
                        shown = {c["channel"]: (c["text"], "ok" if c["ok"] else "error", c["ref"])
                                 for c in last["channels"]}
                    else:
                        last = csv_rows(r.stdout)[-1]
                        header = last["header"]
                        shown = {n: (last[f"text{n}"], last[f"ok{n}"], last[f"ref{n}"]) for n in range(1, 9)}
                    for channel, text, status, ref, expected_header in cells:
                        self.assertEqual(shown[channel], (text, status, ref), f"channel {channel}")
                        self.assertEqual(header, expected_header)


class Records(unittest.TestCase):
    def test_jsonl_fields(self):
        r = run("--format", "jsonl", "--count", "5", "--channels", "2,4-5", sim="motion=still err4=2")
        self.assertEqual(r.returncode, 0, r.stderr)
        records = jsonl(r.stdout)
        self.assertEqual([rec["seq"] for rec in records], [1, 2, 3, 4, 5])
        ms = [rec["ms"] for rec in records]
        self.assertEqual(ms, sorted(ms))
        for rec in records:
            utc = datetime.datetime.fromisoformat(rec["utc"].replace("Z", "+00:00"))
            self.assertLess(abs((utc - datetime.datetime.now(datetime.timezone.utc)).total_seconds()), LIMIT)
            self.assertRegex(rec["utc"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$")
        last = records[-1]
        self.assertEqual((last["state"], last["model"], last["version"]), (1, "Velmorix M3", "2.09"))
        self.assertEqual([c["channel"] for c in last["channels"]], [2, 4, 5])
        two, four, five = last["channels"]
        self.assertAlmostEqual(two["value"], 54.38276615812609, places=9)
        self.assertEqual((two["ok"], two["error"]), (True, ""))
        self.assertEqual((four["value"], four["ok"], four["error"]), (None, False, "Prüfsummen Fehler! "))
        self.assertEqual(five["text"], "-5.907")

    def test_csv_matches_jsonl(self):
        sim = "motion=still err6=5"
        rows = csv_rows(run("--format", "csv", "--count", "2", sim=sim).stdout)
        records = jsonl(run("--format", "jsonl", "--count", "2", sim=sim).stdout)
        self.assertEqual(len(rows), 2)
        for row, rec in zip(rows, records):
            self.assertEqual(int(row["seq"]), rec["seq"])
            for c in rec["channels"]:
                n = c["channel"]
                self.assertEqual(row[f"text{n}"], c["text"])
                self.assertEqual(row[f"error{n}"], c["error"])
                self.assertEqual(row[f"value{n}"], "" if c["value"] is None else repr(c["value"]))

    def test_piped_output_is_csv_and_text_format_has_no_escapes(self):
        self.assertTrue(run("--count", "1").stdout.startswith(b"seq,ms,utc,"))
        out = run("--format", "text", "--count", "2", "--channels", "1-3").stdout.decode()
        self.assertNotIn("\x1b", out)
        lines = out.splitlines()
        self.assertEqual(len(lines), 8)  # two blocks: the tick's line and three channels
        self.assertTrue(lines[4].startswith("#2 "))
        self.assertIn("54.383", lines[6])

    @unittest.skipIf(WINDOWS or not shutil.which("script"), "needs a pseudo-terminal from script(1)")
    def test_table_stands_still_on_a_terminal(self):
        r = subprocess.run(["script", "-qec", f"{READER} --count 3 --channels 1-2", os.devnull],
                           capture_output=True, env=environment("motion=still"), timeout=LIMIT)
        self.assertEqual(r.returncode, 0, r.stdout)
        blocks = r.stdout.decode().split("\x1b[3F")  # back to the first line of the last block
        self.assertEqual(len(blocks), 3)
        self.assertTrue(blocks[0].startswith("#1 "))
        self.assertTrue(blocks[2].startswith("#3 "))
        self.assertEqual(blocks[2].count("\n"), 3)

    @unittest.skipUnless(WINDOWS and CONSOLE_AFTER and shutil.which("script"),
                         "Windows: needs tests/read/console_after.cpp and a pseudo-terminal from script(1)")
    def test_console_left_as_it_was_found(self):
        # A console with code page 850 and no virtual terminal processing,
        # which the reader changes for its table.
        command = shlex.join([*RUNNER, CONSOLE_AFTER, READER, "--count", "2", "--format", "text"])
        r = subprocess.run(["script", "-qec", command, os.devnull], capture_output=True,
                           env=environment("motion=still"), timeout=LIMIT)
        out = r.stdout.decode(errors="replace")
        found = dict(re.findall(r"(before|after|status) (\d+(?: \d+)?)", out))
        self.assertEqual(set(found), {"before", "after", "status"}, out)
        self.assertEqual(found["status"], "0")
        self.assertEqual(found["after"], found["before"])

    def test_settings_as_in_the_window(self):
        r = run("--format", "jsonl", "--count", "2", "--decimals", "1", "--period", "2=0.5",
                "--period", "1= 1e-3 ")
        self.assertEqual(r.returncode, 0, r.stderr)
        one, two = jsonl(r.stdout)[-1]["channels"][:2]
        self.assertEqual((one["text"], two["text"]), ("3.0", "27.2"))


class Options(unittest.TestCase):
    def test_wrong_command_lines_end_with_status_2(self):
        cases = [
            (["--interval", "9"], "--interval"),
            (["--interval", "ten"], "--interval"),
            (["--count", "0"], "--count"),
            (["--duration", "-1"], "--duration"),
            (["--channels", "0"], "--channels"),
            (["--channels", "5-3"], "--channels"),
            (["--channels", "1,9"], "--channels"),
            (["--decimals", "19"], "--decimals"),
            (["--reference", "9"], "--reference"),
            (["--format", "xml"], "--format"),
            (["--period", "2=1,5"], "'1,5' ist kein gültiger Gleitkommawert"),
            (["--period", "2="], "'' ist kein gültiger Gleitkommawert"),
            (["--period", "2=1e999"], "Gleitkommaüberlauf"),
            (["--period", "9=1"], "--period"),
            (["--force"], "--force"),
            (["--count"], "needs a value"),
            (["extra"], "unknown argument"),
            (["--colour"], "unknown option"),
        ]
        for args, said in cases:
            with self.subTest(args=args):
                r = run(*args, QUELLVANZ_SIM_LOG=os.devnull)
                err = r.stderr.decode()
                self.assertEqual(r.returncode, 2, err)
                self.assertEqual(err.count("\n"), 1, err)
                self.assertIn(said, err)
                self.assertEqual(r.stdout, b"")

    @unittest.skipIf(WINDOWS, "Windows takes its separator from the regional settings, not LC_ALL")
    def test_period_follows_the_locales_separator(self):
        with tempfile.TemporaryDirectory() as locales:
            subprocess.run(["localedef", "-c", "-i", "de_DE", "-f", "UTF-8", os.path.join(locales, "de_DE.UTF-8")],
                           capture_output=True)
            if not os.path.isdir(os.path.join(locales, "de_DE.UTF-8")):
                self.skipTest("cannot compile the de_DE locale here")
            german = dict(LOCPATH=locales, LC_ALL="de_DE.UTF-8")
            r = run("--count", "1", "--period", "2=1.5", **german)
            self.assertEqual(r.returncode, 2)
            self.assertIn("'1.5' ist kein gültiger Gleitkommawert", r.stderr.decode())
            r = run("--format", "jsonl", "--count", "1", "--period", "2=0,5", **german)
            self.assertEqual(jsonl(r.stdout)[0]["channels"][1]["text"], "27,191")
            # The decimal comma inside a CSV field.
            row = csv_rows(run("--format", "csv", "--count", "1", "--period", "2=0,5", **german).stdout)[0]
            self.assertEqual((row["text2"], row["value2"]), ("27,191", repr(54.38276615812609 * 0.5)))

    def test_help(self):
        r = run("--help")
        self.assertEqual(r.returncode, 0)
        for option in ("--format", "--interval", "--count", "--duration", "--output", "--force",
                       "--channels", "--decimals", "--period", "--reference", "--stats"):
            self.assertIn(option, r.stdout.decode())


class InFolder(unittest.TestCase):
    """A test with a temporary folder of its own, for logs and output files."""

    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.log = os.path.join(self.dir, "sim.log")
        self.file = os.path.join(self.dir, "log.csv")

    def tearDown(self):
        shutil.rmtree(self.dir)


class Ending(InFolder):
    def closes(self):
        return read_text(self.log).count(" USBClose ")

    def test_count_and_stats(self):
        r = run("--count", "7", "--stats", QUELLVANZ_SIM_LOG=self.log)
        self.assertEqual(r.returncode, 0)
        self.assertEqual(len(csv_rows(r.stdout)), 7)
        self.assertRegex(r.stderr.decode(),
                         r"^velmorix-read: 7 ticks in \d+\.\d{3} s, \d+\.\d{3} ticks/s, largest gap \d+\.\d{3} ms\n$")
        self.assertEqual(self.closes(), 1)

    def test_duration(self):
        started = time.monotonic()
        r = run("--duration", "0.3", "--interval", "20", "--format", "jsonl", QUELLVANZ_SIM_LOG=self.log)
        took = time.monotonic() - started
        self.assertEqual(r.returncode, 0)
        records = jsonl(r.stdout)
        # Deadlines 0, 20, ... 280 ms: 15 ticks at most; one the system
        # overslept is left out, never made up.
        self.assertTrue(1 <= len(records) <= 15, len(records))
        self.assertGreaterEqual(took, 0.28)
        self.assertEqual(self.closes(), 1)

    def test_stop_signals(self):
        # Under wine SIGINT reaches the program as Ctrl+C; Windows has no SIGTERM.
        for sig in (signal.SIGINT,) if WINDOWS else (signal.SIGINT, signal.SIGTERM):
            with self.subTest(signal=sig.name):
                open(self.log, "w").close()
                out = os.path.join(self.dir, "out.jsonl")
                with open(out, "wb") as f:
                    p = start(READER, "--format", "jsonl", stdout=f, stderr=subprocess.PIPE,
                              env=environment("", QUELLVANZ_SIM_LOG=self.log))
                    wait_for(lambda: " sensorwert 1 " in read_text(self.log), "the first read")
                    p.send_signal(sig)
                    _, err = p.communicate(timeout=LIMIT)
                self.assertEqual((p.returncode, err), (0, b""))
                self.assertEqual(self.closes(), 1)
                with open(out, "rb") as f:
                    records = jsonl(f.read())  # every line whole
                self.assertGreaterEqual(len(records), 1)

    def test_reader_of_a_pipe_leaves(self):
        p = start(READER, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                  env=environment("", QUELLVANZ_SIM_LOG=self.log))
        p.stdout.readline()
        p.stdout.close()
        self.assertEqual(p.wait(timeout=LIMIT), 0)
        self.assertEqual(p.stderr.read(), b"")
        p.stderr.close()
        self.assertEqual(self.closes(), 1)

    def test_write_error(self):
        if not os.path.exists("/dev/full"):
            self.skipTest("no /dev/full")
        for extra in ([], ["--format", "jsonl"], ["--force"]):
            with self.subTest(args=extra):
                open(self.log, "w").close()
                r = run("--output", "/dev/full", "--count", "100", *extra, QUELLVANZ_SIM_LOG=self.log)
                self.assertEqual(r.returncode, 1)
                self.assertEqual(r.stderr.decode(),
                                 "velmorix-read: cannot write to /dev/full: No space left on device\n")
                self.assertEqual(self.closes(), 1)
                self.assertEqual(read_text(self.log).count(" sensorwert 1 "), 1)
                self.assertNotIn(" sensorwert 100 ", read_text(self.log))

    def alone_with(self, library):
        """The reader copied into a folder of its own, with `library` (or none) beside it."""
        folder = tempfile.mkdtemp(dir=self.dir)
        shutil.copy(READER, folder)
        if library:
            shutil.copy(library, os.path.join(folder, "quellvanz.dll"))
        return os.path.join(folder, os.path.basename(READER))

    def test_missing_library_or_entry_point(self):
        cases = [(None, r'device library "quellvanz.dll" not loaded: '),
                 (PARTIAL, r'device library has no entry point "install"')]
        for library, said in cases:
            with self.subTest(library=library):
                out = os.path.join(self.dir, "out.csv")
                r = run("--output", out, program=self.alone_with(library))
                self.assertEqual(r.returncode, 1)
                self.assertRegex(r.stderr.decode(), "^velmorix-read: " + said + "[^\n]*\n$")
                self.assertEqual(read_text(out), "")

    def test_failing_tick_closes_the_device(self):
        closed = os.path.join(self.dir, "closed")
        r = run("--output", self.file, program=self.alone_with(NAN_LIBRARY), READ_TEST_CLOSED=closed)
        self.assertEqual(r.returncode, 1)
        self.assertEqual(r.stderr.decode(), "velmorix-read: tick 1 failed: Ungültige Gleitkommaoperation\n")
        self.assertEqual(read_text(closed), "USBClose\n")
        self.assertEqual(read_text(self.file), "")

    @unittest.skipUnless(WINDOWS, "a structured exception is Windows'; on Linux a signal ends the reader")
    def test_fault_inside_the_library_is_a_failed_tick(self):
        closed = os.path.join(self.dir, "closed")
        r = run("--output", self.file, program=self.alone_with(NAN_LIBRARY), READ_TEST_CLOSED=closed,
                READ_TEST_FAULT="access")
        self.assertEqual(r.returncode, 1)
        # Under qemu-i386 (the 32-bit wine here) an access violation is
        # reported as an illegal instruction, 0xC000001D.
        self.assertRegex(r.stderr.decode(), "^velmorix-read: tick 1 failed: (Zugriffsverletzung|Ungültiger Befehl) "
                         "bei Adresse [0-9A-F]+ in Modul 'quellvanz.dll'[^\n]*\n$")
        self.assertEqual(read_text(closed), "USBClose\n")
        self.assertEqual(read_text(self.file), "")

    def test_reference_search(self):
        r = run("--format", "jsonl", "--duration", "1.2", "--reference", "3", "--channels", "3",
                sim="motion=still ref=0.3", QUELLVANZ_SIM_LOG=self.log)
        self.assertEqual(r.returncode, 0)
        refs = [rec["channels"][0]["ref"] for rec in jsonl(r.stdout)]
        self.assertEqual(refs[0], "Ref Anfahren")  # as the window's button leaves it
        self.assertIn("Ref3 anfahren", refs)
        self.assertEqual(refs[-1], "Ref3 OK")
        self.assertEqual(read_text(self.log).count(" Ref_punkt_anfahren 3"), 1)


class Record(InFolder):
    """--record FILE: every call into the library in a session file."""

    def setUp(self):
        super().setUp()
        # A name beyond every ANSI code page, as --output's test has it.
        self.session = os.path.join(self.dir, "Łódź.qvs")

    def test_the_file_holds_every_call_with_what_the_records_show(self):
        r = run("--format", "jsonl", "--count", "40", "--period", "1=1", "--reference", "3", "--record",
                self.session, sim="err3=2", QUELLVANZ_SIM_LOG=self.log)
        self.assertEqual(r.returncode, 0, r.stderr)
        records = jsonl(r.stdout)
        header, items, damaged = session_file.read(self.session)
        self.assertEqual(damaged, [])
        self.assertRegex(header["program"], r"^velmorix-read \d+\.\d+\.\d+")
        with open(SIMULATOR, "rb") as f:
            library = f.read()
        self.assertEqual(header["library_sha256"], hashlib.sha256(library).hexdigest())
        self.assertEqual(header["library_size"], len(library))
        self.assertTrue(header["library_path"].endswith("quellvanz.dll"), header["library_path"])
        self.assertEqual(header["tick_interval_ns"], 10_000_000)
        # The simulator's version resource (Windows) is the program's version.
        self.assertEqual(header["library_version"], header["program"].split()[1] if WINDOWS else "")

        calls = [c for kind, c in items if kind == "call"]
        entries = [c["entry"] for c in calls]
        self.assertEqual(entries[0], "install")
        self.assertEqual(entries[-1], "USBClose")
        self.assertEqual(entries.count("Ref_punkt_anfahren"), 1)
        ref = calls[entries.index("Ref_punkt_anfahren")]
        self.assertEqual(ref["args"][0], session_file.double_bits(3.0))
        reads = [c for c in calls if c["entry"] == "sensorwert"]
        self.assertEqual(len(reads), len(records))
        self.assertEqual(f"USBClose sensorwert={len(reads)}", re.search(r"USBClose sensorwert=\d+", read_text(self.log))[0])
        for record, read in zip(records, reads):
            values = [struct.unpack("<d", struct.pack("<Q", bits))[0] for bits in read["values"]]
            self.assertEqual(record["state"], values[36])
            for ch in record["channels"]:
                n = ch["channel"]
                if ch["ok"]:
                    # Period length 1, no shift, no zero: the value is the reading, to the bit.
                    self.assertEqual(session_file.double_bits(ch["value"]), read["values"][n - 1], (record["seq"], n))
                else:
                    self.assertEqual((n, values[24 + n - 1]), (3, 2.0))
        began = [c["began_ns"] for c in calls]
        self.assertEqual(began, sorted(began))
        self.assertTrue(all(c["took_ns"] >= 0 for c in calls))
        utc = [c["began_utc_ns"] for c in calls]
        self.assertLess(abs(utc[0] - header["start_utc_ns"]), 5 * 10**9)

    def test_a_file_that_cannot_be_made_ends_the_run_before_the_device_opens(self):
        cases = [os.path.join(self.dir, "no folder", "run.qvs")]
        for path in cases:
            with self.subTest(path=path):
                r = run("--count", "5", "--record", path, QUELLVANZ_SIM_LOG=self.log)
                self.assertEqual(r.returncode, 1)
                self.assertRegex(r.stderr.decode(), r"^velmorix-read: cannot make the session file [^\n]*run\.qvs: "
                                 r"[^\n]+\n$")
                self.assertEqual(r.stdout, b"")
                self.assertNotIn(" install ", read_text(self.log))

    def test_a_recording_already_there_is_written_over_only_with_force(self):
        with open(self.session, "wb") as f:
            f.write(b"an earlier recording")
        r = run("--count", "5", "--record", self.session, QUELLVANZ_SIM_LOG=self.log)
        self.assertEqual(r.returncode, 1)
        self.assertRegex(r.stderr.decode(), r"^velmorix-read: the session file [^\n]*\.qvs holds a recording already; "
                         r"choose another file, or --force to start it anew\n$")
        self.assertNotIn(" install ", read_text(self.log))
        with open(self.session, "rb") as f:
            self.assertEqual(f.read(), b"an earlier recording")
        r = run("--count", "5", "--record", self.session, "--force")
        self.assertEqual(r.returncode, 0, r.stderr)
        header, items, damaged = session_file.read(self.session)
        self.assertEqual(damaged, [])
        self.assertEqual(len([c for kind, c in items if kind == "call" and c["entry"] == "sensorwert"]), 5)

    def test_without_a_library_the_file_says_why(self):
        r = run("--record", self.session, program=self.alone_with(None))
        self.assertEqual(r.returncode, 1)
        header, items, damaged = session_file.read(self.session)
        self.assertEqual((header["library_path"], header["library_size"], damaged), ("", 0, []))
        self.assertEqual(len(items), 1)
        self.assertRegex(items[0][1], r"^quellvanz\.dll not loaded: ")

    alone_with = Ending.alone_with

    @unittest.skipIf(WINDOWS, "a limit on a file's size is POSIX's")
    def test_a_disk_error_is_said_once_and_the_readout_goes_on(self):
        import resource

        def full_after_16k():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (16384, 16384))

        r = subprocess.run([READER, "--format", "jsonl", "--duration", "4", "--record", self.session],
                           capture_output=True, env=environment(""), timeout=LIMIT, preexec_fn=full_after_16k)
        self.assertEqual(r.returncode, 1)  # at the end, for the recording that ended
        self.assertRegex(r.stderr.decode(), "^session file: recording ended: cannot write [^\n]*Łódź\\.qvs: "
                         "File too large\n$")
        records = jsonl(r.stdout)
        self.assertGreater(records[-1]["ms"], 3500)  # the readout went on to its end
        header, items, damaged = session_file.read(self.session)
        self.assertLessEqual(os.path.getsize(self.session), 16384)
        reads = [c for kind, c in items if kind == "call" and c["entry"] == "sensorwert"]
        self.assertGreater(len(reads), 0)
        self.assertLess(len(reads), len(records))


class OutputFile(InFolder):
    def seqs(self):
        with open(self.file, newline="", encoding="utf-8") as f:
            return [int(row["seq"]) for row in csv.DictReader(f)]

    def test_appends_and_starts_anew_only_with_force(self):
        # Each check names the run's standard error and the file as it is: a
        # failure says why without a second run.
        for _ in range(2):
            r = run("--output", self.file, "--count", "2")
            self.assertEqual(r.returncode, 0, (r.stderr, read_text(self.file)))
        self.assertEqual(self.seqs(), [1, 2, 1, 2], read_text(self.file))  # one header, two runs
        r = run("--output", self.file, "--count", "3", "--force")
        self.assertEqual(r.returncode, 0, (r.stderr, read_text(self.file)))
        self.assertEqual(self.seqs(), [1, 2, 3], read_text(self.file))

    def test_refuses_other_columns(self):
        self.assertEqual(run("--output", self.file, "--count", "1").returncode, 0)
        before = read_text(self.file)
        r = run("--output", self.file, "--count", "1", "--channels", "1")
        self.assertEqual(r.returncode, 2)
        self.assertIn("--force", r.stderr.decode())
        self.assertEqual(read_text(self.file), before)

    def test_file_name_beyond_the_ansi_code_page(self):
        # "Ł" and "ź" are in no Western code page: a name taken through one
        # (Windows' main) names another file.
        path = os.path.join(self.dir, "Łódź.csv")
        self.assertEqual(run("--output", path, "--count", "2").returncode, 0)
        self.assertEqual(os.listdir(self.dir), ["Łódź.csv"])
        with open(path, newline="", encoding="utf-8") as f:
            self.assertEqual([int(row["seq"]) for row in csv.DictReader(f)], [1, 2])

    def test_jsonl_appends_after_other_text(self):
        path = os.path.join(self.dir, "log.jsonl")
        with open(path, "w") as f:
            f.write('{"kept": true}\n')
        self.assertEqual(run("--output", path, "--count", "2", "--format", "jsonl").returncode, 0)
        with open(path, "rb") as f:
            self.assertEqual([list(rec)[0] for rec in jsonl(f.read())], ["kept", "seq", "seq"])


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
