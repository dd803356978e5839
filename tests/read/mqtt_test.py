#!/usr/bin/env python3
"""velmorix-read --mqtt against a real mosquitto that each test starts on a
free loopback port with a configuration of its own (never the system's
broker), with mosquitto_sub as the collector.

mqtt_test.py READER SIMULATOR [TEST...]
  READER     the built velmorix-read, with the simulator beside it
  SIMULATOR  the simulator library (its log shows the device's calls)

Every wait is on a condition with a deadline (LIMIT), never a sleep that
happens to suffice; the one fixed wait is the 20 s the broker is away.
"""

import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest

READER, SIMULATOR = sys.argv[1:3]
LIMIT = float(os.environ.get("VELMORIX_READ_RUN_LIMIT", "60"))
PASSWORD = "Geheimnis-7f3a"


def environment(sim="motion=still", **extra):
    env = {k: v for k, v in os.environ.items() if not k.startswith(("QUELLVANZ_", "VELMORIX_MQTT"))}
    env.pop("LD_LIBRARY_PATH", None)
    env.update(LC_ALL="C.UTF-8", QUELLVANZ_SIM=sim + " ctl=off")
    env.update(extra)
    return env


def wait_for(predicate, what, limit=LIMIT):
    deadline = time.monotonic() + limit
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("waited in vain for " + what)
        time.sleep(0.02)


def read_bytes(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return b""


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def accepts(port):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=0.2):
            return True
    except OSError:
        return False


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        return int(re.search(r"^VmRSS:\s+(\d+) kB", f.read(), re.M).group(1))


class Broker:
    """A mosquitto of the test's own: its configuration, persistence and log in `folder`."""

    def __init__(self, folder, persistence=False, tls=None, password_file=None, port=None, client_certificates=False):
        self.folder = folder
        self.port = port or free_port()
        lines = [f"listener {self.port} 127.0.0.1", "max_queued_messages 0", "max_inflight_messages 0",
                 f"persistence {'true' if persistence else 'false'}", f"persistence_location {folder}/",
                 "autosave_interval 1"]
        if os.geteuid() == 0:
            lines.append("user root")
        if tls:
            lines += [f"cafile {tls['ca']}", f"certfile {tls['cert']}", f"keyfile {tls['key']}"]
            if client_certificates:
                lines += ["require_certificate true", "use_identity_as_username true"]
        if password_file:
            lines += [f"password_file {password_file}", "allow_anonymous false"]
        else:
            lines.append("allow_anonymous true")
        self.config = os.path.join(folder, "mosquitto.conf")
        with open(self.config, "w") as f:
            f.write("\n".join(lines) + "\n")
        self.process = None
        self.start()

    def start(self):
        self.log = open(os.path.join(self.folder, "mosquitto.log"), "ab")
        self.process = subprocess.Popen(["mosquitto", "-c", self.config], stdout=self.log, stderr=self.log)
        wait_for(lambda: accepts(self.port) or self.process.poll() is not None, "the broker to listen")
        assert self.process.poll() is None, read_bytes(os.path.join(self.folder, "mosquitto.log"))

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=LIMIT)
        self.log.close()


class Collector:
    """mosquitto_sub on PREFIX/#, every message as one line: retained flag, topic, payload in hex."""

    def __init__(self, broker, prefix, path, client_id=None, auth=(), tls=None):
        self.path = path
        args = ["mosquitto_sub", "-h", "127.0.0.1", "-p", str(broker.port), "-q", "1", "-t", prefix + "/#",
                "-F", "%r %t %x", *auth]
        if client_id:  # a session the broker keeps while the collector is away
            args += ["-c", "-i", client_id]
        if tls:
            args += ["--cafile", tls["ca"]]
        self.out = open(path, "wb")
        self.process = subprocess.Popen(args, stdout=self.out, stderr=subprocess.DEVNULL)

    def messages(self):
        found = []
        for line in read_bytes(self.path).decode().split("\n")[:-1]:  # whole lines only
            parts = line.split(" ")
            if len(parts) == 3:
                found.append((parts[0] == "1", parts[1], bytes.fromhex(parts[2]).decode()))
        return found

    def on(self, topic):
        return [(retained, payload) for retained, t, payload in self.messages() if t == topic]

    def ticks(self, topic):
        """Every tick in the order of arrival, as (station, run, seq, record)."""
        found = []
        for _, payload in self.on(topic):
            for line in payload.splitlines():
                record = json.loads(line)
                found.append((record["station"], record["run"], record["seq"], record))
        return found

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=LIMIT)
        self.out.close()


def once_each(ticks):
    """The collector's rule: the first copy of each (station, run, seq)."""
    seen, kept = set(), []
    for station, run, seq, record in ticks:
        if (station, run, seq) not in seen:
            seen.add((station, run, seq))
            kept.append((station, run, seq, record))
    return kept


def spool_files(folder):
    return {name: read_bytes(os.path.join(folder, name)) for name in os.listdir(folder)} if os.path.isdir(folder) else {}


class MqttTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.spool = os.path.join(self.dir, "spool")
        self.log = os.path.join(self.dir, "sim.log")
        self.brokers, self.collectors, self.readers = [], [], []

    def tearDown(self):
        for p in self.readers:
            if p.poll() is None:
                p.kill()
                p.wait()
        for c in self.collectors:
            c.stop()
        for b in self.brokers:
            b.stop()
        shutil.rmtree(self.dir)

    def broker(self, name="broker", **options):
        folder = os.path.join(self.dir, name)
        os.mkdir(folder)
        b = Broker(folder, **options)
        self.brokers.append(b)
        return b

    def collector(self, broker, prefix, name="collector", **options):
        c = Collector(broker, prefix, os.path.join(self.dir, name + ".txt"), **options)
        self.collectors.append(c)
        # Subscribed once a message under the prefix reaches it.
        probe = ["mosquitto_pub", "-h", "127.0.0.1", "-p", str(broker.port), "-t", prefix + "/probe", "-m", "?",
                 *options.get("auth", ())]
        if options.get("tls"):
            probe += ["--cafile", options["tls"]["ca"]]
        wait_for(lambda: subprocess.run(probe, capture_output=True).returncode == 0 and c.on(prefix + "/probe"),
                 "the collector's subscription")
        return c

    def start(self, *args, sim="motion=still", env=None):
        """The reader, its standard output and error going to files of its own."""
        n = len(self.readers)
        out = open(os.path.join(self.dir, f"out{n}"), "wb")
        err = open(os.path.join(self.dir, f"err{n}"), "wb")
        p = subprocess.Popen([READER, "--spool", self.spool, *args], stdout=out, stderr=err,
                             env=environment(sim, QUELLVANZ_SIM_LOG=self.log, **(env or {})))
        out.close()
        err.close()
        p.out, p.err = out.name, err.name
        self.readers.append(p)
        return p

    def said(self, p):
        return read_bytes(p.err).decode()

    def printed(self, p):
        return read_bytes(p.out).decode().count("\n")

    def finish(self, p):
        p.wait(timeout=LIMIT)
        return p.returncode, read_bytes(p.out), self.said(p)

    def url(self, broker, scheme="mqtt", user=""):
        return f"{scheme}://{user + '@' if user else ''}127.0.0.1:{broker.port}"

    def test_every_tick_once_in_order_with_retained_status_and_meta(self):
        broker = self.broker()
        collector = self.collector(broker, "velmorix/one")
        p = self.start("--mqtt", self.url(broker), "--topic", "velmorix/one", "--count", "150", "--format", "jsonl")
        status, out, err = self.finish(p)
        self.assertEqual((status, err), (0, ""))
        printed = [json.loads(line) for line in out.decode().splitlines()]
        self.assertEqual(len(printed), 150)
        ticks = wait_for(lambda: len(once_each(collector.ticks("velmorix/one/ticks"))) == 150
                         and collector.ticks("velmorix/one/ticks"), "150 ticks at the collector")
        kept = once_each(ticks)
        self.assertEqual([seq for _, _, seq, _ in kept], list(range(1, 151)))  # in order
        self.assertEqual({(station, run) for station, run, _, _ in kept}, {("one", kept[0][1])})
        # Each tick is the reader's own record, with the station and the run put in front.
        for (station, run, _, record), line in zip(kept, printed):
            self.assertEqual({k: v for k, v in record.items() if k not in ("station", "run")}, line)
            self.assertEqual(list(record)[:3], ["station", "run", "seq"])
        # At most ten ticks (100 ms) in a message.
        self.assertLessEqual(max(len(payload.splitlines()) for _, payload in collector.on("velmorix/one/ticks")), 10)
        wait_for(lambda: ("offline" in [m for _, m in collector.on("velmorix/one/status")]), "the clean end's offline")
        self.assertEqual([m for _, m in collector.on("velmorix/one/status")], ["online", "offline"])
        # A collector that comes later finds the retained status and meta.
        late = self.collector(broker, "velmorix/one", name="late")
        wait_for(lambda: len(late.on("velmorix/one/meta")) and late.on("velmorix/one/status"), "the retained messages")
        self.assertEqual(late.on("velmorix/one/status"), [(True, "offline")])
        retained, meta = late.on("velmorix/one/meta")[0]
        meta = json.loads(meta)
        self.assertTrue(retained)
        self.assertEqual((meta["station"], meta["run"], meta["model"], meta["spool_dropped"]),
                         ("one", kept[0][1], "Velmorix M3", 0))
        self.assertEqual(meta["header"], printed[-1]["header"])
        self.assertEqual([(c["channel"], c["period"], c["decimals"]) for c in meta["channels"]][:2],
                         [(1, 0.001, 3), (2, 1, 3)])
        self.assertEqual(late.ticks("velmorix/one/ticks"), [])  # ticks are not retained
        # All acknowledged: nothing waits in the spool.
        self.assertFalse([n for n, data in spool_files(self.spool).items() if n.endswith(".seg") and data])

    def test_will_after_sigkill(self):
        broker = self.broker()
        collector = self.collector(broker, "velmorix/killed")
        p = self.start("--mqtt", self.url(broker), "--topic", "velmorix/killed")
        wait_for(lambda: collector.ticks("velmorix/killed/ticks"), "the first ticks")
        p.kill()
        p.wait()
        wait_for(lambda: len(collector.on("velmorix/killed/status")) == 2, "the will")
        self.assertEqual([m for _, m in collector.on("velmorix/killed/status")], ["online", "offline"])
        late = self.collector(broker, "velmorix/killed", name="late")
        wait_for(lambda: late.on("velmorix/killed/status"), "the retained will")
        self.assertEqual(late.on("velmorix/killed/status"), [(True, "offline")])

    def test_broker_away_for_20_seconds(self):
        broker = self.broker(persistence=True)
        collector = self.collector(broker, "velmorix/away", client_id="collector-away")
        p = self.start("--mqtt", self.url(broker), "--topic", "velmorix/away", "--format", "jsonl")
        wait_for(lambda: len(collector.ticks("velmorix/away/ticks")) >= 200, "two seconds of ticks")
        before = rss_kib(p.pid)
        broker.stop()
        away = time.monotonic()
        line = wait_for(lambda: "\n" in self.said(p) and self.said(p), "the line about the broker")
        self.assertRegex(line, r"^velmorix-read: broker mqtt://127\.0\.0\.1:\d+ not reached \(.*\); the batches "
                               r"wait in the spool, trying again\n$")
        spooled = lambda: sum(len(d) for n, d in spool_files(self.spool).items() if n.endswith(".seg"))
        wait_for(lambda: spooled() > 0, "batches in the spool")
        time.sleep(max(0.0, 20 - (time.monotonic() - away)))  # the outage itself, not a wait for something
        after = rss_kib(p.pid)
        self.assertGreater(spooled(), 150 * 10 * 500)  # some 150 batches of ten ticks waited on disk
        broker.start()
        # Every tick: those made before, during and after the outage.
        during = self.printed(p)
        wait_for(lambda: self.caught_up(collector, "velmorix/away/ticks", during), "the ticks of the outage")
        p.send_signal(signal.SIGINT)
        status, out, err = self.finish(p)
        self.assertEqual((status, err), (0, line))  # the outage said once
        made = out.decode().count("\n")
        wait_for(lambda: self.caught_up(collector, "velmorix/away/ticks", made), f"all {made} ticks")
        seqs = [seq for _, _, seq, _ in once_each(collector.ticks("velmorix/away/ticks"))]
        self.assertEqual(sorted(seqs), list(range(1, made + 1)))
        self.assertLess(abs(after - before), before * 0.10, (before, after))

    def caught_up(self, collector, topic, count):
        seqs = {seq for _, _, seq, _ in collector.ticks(topic)}
        return len(seqs) >= count and seqs == set(range(1, len(seqs) + 1))

    def test_killed_reader_sends_its_spool_first_when_started_again(self):
        # The collector's session lasts while the broker is away (persistence).
        broker = self.broker(persistence=True)
        collector = self.collector(broker, "velmorix/again", client_id="collector-again")
        broker.stop()
        url = self.url(broker)
        first = self.start("--mqtt", url, "--topic", "velmorix/again", "--format", "jsonl")
        wait_for(lambda: "not reached" in self.said(first), "the line about the broker")
        seg = lambda: sum(len(d) for n, d in spool_files(self.spool).items() if n.endswith(".seg"))
        wait_for(lambda: seg() > 30 * 10 * 500, "some thirty batches in the spool")
        first.kill()
        first.wait(timeout=LIMIT)
        printed = self.printed(first)
        # The second run spools live batches of its own before the broker is
        # back: they wait behind the first run's.
        second = self.start("--mqtt", url, "--topic", "velmorix/again", "--count", "300")
        wait_for(lambda: "not reached" in self.said(second), "the second run's line about the broker")
        broker.start()
        status, _, err = self.finish(second)
        self.assertEqual(status, 0, err)
        ticks = wait_for(lambda: (t := once_each(collector.ticks("velmorix/again/ticks")))
                         and len({r for _, r, _, _ in t}) == 2 and sum(1 for x in t if x[1] == t[-1][1]) == 300 and t,
                         "both runs' ticks")
        runs = []
        for _, run, _, _ in ticks:
            if not runs or runs[-1] != run:
                runs.append(run)
        self.assertEqual(len(runs), 2, "the earlier run's ticks, then the new run's, not mixed")
        earlier = [seq for _, run, seq, _ in ticks if run == runs[0]]
        self.assertEqual(earlier, list(range(1, len(earlier) + 1)))  # oldest first
        # A kill in the middle of a batch's write loses that batch too (its
        # torn frame is cut off at the start), and it was never acknowledged
        # as spooled: at most two batches' ticks short of those printed.
        self.assertGreaterEqual(len(earlier), printed - 20)
        self.assertLessEqual(len(earlier), printed)
        # The new run's own: live batches go before its backlog, all arrive.
        self.assertEqual(sorted(seq for _, run, seq, _ in ticks if run == runs[1]), list(range(1, 301)))

    def test_full_spool_drops_the_oldest_said_once_and_in_meta(self):
        port = free_port()
        p = self.start("--mqtt", f"mqtt://127.0.0.1:{port}", "--topic", "velmorix/full", "--spool-limit", "64K",
                       "--format", "jsonl")
        wait_for(lambda: self.said(p).count("\n") == 2, "the lines about the broker and the spool")
        self.assertIn("not reached", self.said(p).splitlines()[0])
        self.assertRegex(self.said(p).splitlines(True)[1], r"^velmorix-read: the spool .* has reached its limit of 65536 "
                                                       r"bytes: the oldest batches go \(counted in meta\)\n$")
        broker = self.broker(port=port)
        collector = self.collector(broker, "velmorix/full")
        meta = wait_for(lambda: collector.on("velmorix/full/meta"), "the meta")
        wait_for(lambda: len(collector.ticks("velmorix/full/ticks")) > 100, "ticks")
        p.send_signal(signal.SIGINT)
        status, out, err = self.finish(p)
        self.assertEqual((status, err.count("\n")), (0, 2), err)  # the drop was said once only
        self.assertGreater(json.loads(meta[-1][1])["spool_dropped"], 0)
        made = out.decode().count("\n")
        wait_for(lambda: max(s for _, _, s, _ in collector.ticks("velmorix/full/ticks")) == made, "the last tick")
        seqs = sorted({seq for _, _, seq, _ in collector.ticks("velmorix/full/ticks")})
        # The oldest went: what arrived is the newest, whole from where it begins.
        self.assertGreater(seqs[0], 1)
        self.assertEqual(seqs, list(range(seqs[0], made + 1)))

    def certificates(self):
        """A CA and a server certificate for 127.0.0.1 signed by it, made here with openssl."""
        tls = {name: os.path.join(self.dir, name + ".pem") for name in ("ca", "ca-key", "cert", "key", "csr")}
        quiet = dict(check=True, capture_output=True)
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                        "/CN=velmorix test CA", "-keyout", tls["ca-key"], "-out", tls["ca"]], **quiet)
        subprocess.run(["openssl", "req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1",
                        "-keyout", tls["key"], "-out", tls["csr"]], **quiet)
        ext = os.path.join(self.dir, "san.ext")
        with open(ext, "w") as f:
            f.write("subjectAltName=IP:127.0.0.1\n")
        subprocess.run(["openssl", "x509", "-req", "-in", tls["csr"], "-CA", tls["ca"], "-CAkey", tls["ca-key"],
                        "-CAcreateserial", "-days", "2", "-extfile", ext, "-out", tls["cert"]], **quiet)
        return tls

    def tls_broker(self):
        tls = self.certificates()
        passwords = os.path.join(self.dir, "passwords")
        subprocess.run(["mosquitto_passwd", "-b", "-c", passwords, "station", PASSWORD], check=True,
                       capture_output=True)
        return self.broker(tls=tls, password_file=passwords), tls

    def test_tls_with_a_password(self):
        broker, tls = self.tls_broker()
        collector = self.collector(broker, "velmorix/tls", auth=["-u", "station", "-P", PASSWORD], tls=tls)
        password_file = os.path.join(self.dir, "password")
        with open(password_file, "w") as f:
            f.write(PASSWORD + "\n")
        for how, args, env in (("file", ["--mqtt-password-file", password_file], {}),
                               ("variable", [], {"VELMORIX_MQTT_PASSWORD": PASSWORD})):
            with self.subTest(password=how):
                runs = {r for _, r, _, _ in collector.ticks("velmorix/tls/ticks")}
                p = self.start("--mqtt", self.url(broker, "mqtts", "station"), "--mqtt-ca", tls["ca"], *args,
                               "--topic", "velmorix/tls", env=env)
                wait_for(lambda: {r for _, r, _, _ in collector.ticks("velmorix/tls/ticks")} - runs, "ticks over TLS")
                with open(f"/proc/{p.pid}/cmdline", "rb") as f:
                    self.assertNotIn(PASSWORD.encode(), f.read())
                p.send_signal(signal.SIGINT)
                status, _, err = self.finish(p)
                self.assertEqual((status, err), (0, ""))

    def client_certificate(self, tls):
        """A client certificate for "station", signed by the test's CA."""
        client = {name: os.path.join(self.dir, "client-" + name + ".pem") for name in ("cert", "key", "csr")}
        quiet = dict(check=True, capture_output=True)
        subprocess.run(["openssl", "req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=station",
                        "-keyout", client["key"], "-out", client["csr"]], **quiet)
        subprocess.run(["openssl", "x509", "-req", "-in", client["csr"], "-CA", tls["ca"], "-CAkey", tls["ca-key"],
                        "-CAcreateserial", "-days", "2", "-out", client["cert"]], **quiet)
        return client

    def test_client_certificate_with_the_systems_cas(self):
        # No --mqtt-ca: the system's CAs, which OpenSSL's SSL_CERT_FILE
        # points at the test's CA here.
        tls = self.certificates()
        broker = self.broker(tls=tls, client_certificates=True)
        client = self.client_certificate(tls)
        collector = self.collector(broker, "velmorix/cert", auth=["--cert", client["cert"], "--key", client["key"]],
                                   tls=tls)
        p = self.start("--mqtt", self.url(broker, "mqtts"), "--mqtt-cert", client["cert"], "--mqtt-key",
                       client["key"], "--topic", "velmorix/cert", env={"SSL_CERT_FILE": tls["ca"]})
        wait_for(lambda: collector.ticks("velmorix/cert/ticks"), "ticks over TLS with a client certificate")
        p.send_signal(signal.SIGINT)
        status, _, err = self.finish(p)
        self.assertEqual((status, err), (0, ""))

    def test_tls_files_that_are_not_what_they_say_end_before_the_device_opens(self):
        tls = self.certificates()
        client = self.client_certificate(tls)
        garbage = os.path.join(self.dir, "garbage.pem")
        with open(garbage, "w") as f:
            f.write("not a certificate, not a key\n")
        cases = [
            (["--mqtt-ca", garbage], r"--mqtt-ca \S+garbage\.pem: no CA certificates \([^\n]+\)"),
            (["--mqtt-cert", garbage, "--mqtt-key", client["key"]], r"--mqtt-cert \S+garbage\.pem: no certificate "),
            (["--mqtt-cert", client["cert"], "--mqtt-key", garbage], r"--mqtt-key \S+garbage\.pem: no private key "),
            (["--mqtt-cert", client["cert"], "--mqtt-key", tls["key"]],
             r"--mqtt-key \S+/key\.pem: not the key of the certificate in \S+client-cert\.pem\n$"),
        ]
        for args, said in cases:
            with self.subTest(args=args):
                open(self.log, "w").close()
                status, out, err = self.finish(self.start("--mqtt", "mqtts://127.0.0.1:1", *args))
                self.assertEqual((status, out), (1, b""), err)
                self.assertRegex(err, "^velmorix-read: " + said)
                self.assertEqual(err.count("\n"), 1, err)
                self.assertNotIn(" install ", read_bytes(self.log).decode())

    def test_wrong_password_ends_the_reader(self):
        broker, tls = self.tls_broker()
        wrong = PASSWORD + "-wrong"
        for user in ("station", "stranger"):
            with self.subTest(user=user):
                open(self.log, "w").close()
                p = self.start("--mqtt", self.url(broker, "mqtts", user), "--mqtt-ca", tls["ca"], "--topic",
                               "velmorix/wrong", env={"VELMORIX_MQTT_PASSWORD": wrong})
                status, out, err = self.finish(p)
                self.assertEqual(status, 1, err)
                self.assertRegex(err, r"^velmorix-read: the broker mqtts://\w+@127\.0\.0\.1:\d+ refused the login: "
                                      r"Connection Refused: (bad user name or password|not authorised)\.?\n$")
                self.assertEqual(read_bytes(self.log).decode().count(" USBClose "), 1)
                self.assertNotIn(wrong.encode(), out + err.encode())
                for name, data in spool_files(self.spool).items():
                    self.assertNotIn(wrong.encode(), data, name)

    def test_bad_input_ends_before_the_device_opens(self):
        not_a_folder = os.path.join(self.dir, "file")
        open(not_a_folder, "w").close()
        ca = os.path.join(self.dir, "ca.pem")
        open(ca, "w").close()
        url = "mqtt://127.0.0.1:1"
        cases = [
            (2, ["--mqtt", "http://host"], "--mqtt: mqtt://[USER@]HOST[:PORT] or mqtts://"),
            (2, ["--mqtt", "mqtt://"], "a host name or address"),
            (2, ["--mqtt", "mqtt://host:0"], "port '0': a port from 1 to 65535"),
            (2, ["--mqtt", "mqtt://host:65536"], "port '65536'"),
            (2, ["--mqtt", "mqtt://host:"], "port ''"),
            (2, ["--mqtt", "mqtt://station:" + PASSWORD + "@host"], "no password in the URL"),
            (2, ["--topic", "velmorix/x"], "--topic: only with --mqtt URL"),
            (2, ["--mqtt", url, "--topic", "velmorix/#"], "--topic: a topic"),
            (2, ["--mqtt", url, "--spool-limit", "1K"], "--spool-limit: a size of at least 64K"),
            (2, ["--mqtt", url, "--spool-limit", "5X"], "--spool-limit"),
            (2, ["--mqtt", url, "--mqtt-ca", ca], "only with an mqtts:// URL"),
            (2, ["--mqtt", "mqtts://host", "--mqtt-cert", ca], "the one needs the other"),
            (2, ["--mqtt", url, "--mqtt-password-file", ca], "the URL needs the user"),
            (1, ["--mqtt", "mqtt://u@host", "--mqtt-password-file", os.path.join(self.dir, "none")],
             "cannot read the password file"),
            (1, ["--mqtt", "mqtts://host", "--mqtt-ca", os.path.join(self.dir, "none")], "cannot read the CA"),
            (1, ["--mqtt", url, "--spool", os.path.join(not_a_folder, "spool")], "cannot make the spool folder"),
        ]
        for expected, args, said in cases:
            with self.subTest(args=args):
                r = subprocess.run([READER, *args], capture_output=True, timeout=LIMIT,
                                   env=environment(QUELLVANZ_SIM_LOG=self.log, XDG_STATE_HOME=self.dir))
                err = r.stderr.decode()
                self.assertEqual(r.returncode, expected, err)
                self.assertEqual(err.count("\n"), 1, err)
                self.assertIn(said, err)
                self.assertNotIn(PASSWORD, err)
                self.assertEqual(r.stdout, b"")
                self.assertEqual(read_bytes(self.log), b"", "the device was opened")


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v", *sys.argv[3:]])  # then the tests to run, if not all
