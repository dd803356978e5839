#!/usr/bin/env python3
"""The Windows velmorix-read --mqtt under wine against a mosquitto of the
Linux side on the loopback, started by this test with a configuration of its
own (a plain listener, and a TLS listener with a password file): every tick
of a run arrives, with the retained status and meta; mqtts
connects with a CA file and with the certificates that Windows trusts; a wrong
password ends the reader with exit status 1 and one line, the password
nowhere.

reader_mqtt_test.py WINE_RUN READER MQTT_PUBLISH
  WINE_RUN      what runs a Windows program (scripts/wine-run)
  READER        the built velmorix-read.exe, with the simulator beside it
  MQTT_PUBLISH  tests/win32/mqtt_publish.exe, which puts the test's CA into
                the prefix's trusted roots and takes it out again
"""

import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest

WINE_RUN, READER, MQTT_PUBLISH = sys.argv[1:4]
HERE = os.path.dirname(os.path.abspath(__file__))
# Seconds: a bound on a run of the reader under wine, never a measure of it
# (wider for the i686 build under qemu-i386).
LIMIT = float(os.environ.get("VELMORIX_READ_RUN_LIMIT", "120"))
USER, PASSWORD = "station", "s3cret-Passwort"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def openssl(*args):
    subprocess.run(["openssl", *args], check=True, capture_output=True)


class Broker:
    """mosquitto with its own configuration in `folder`; the certificates
    for "localhost", signed by a CA made here (folder/ca.pem)."""

    def __init__(self, folder):
        self.folder = folder
        self.plain, self.tls = free_port(), free_port()
        f = lambda name: os.path.join(folder, name)
        openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=velmorix test CA",
                "-keyout", f("ca.key"), "-out", f("ca.pem"))
        openssl("req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=localhost", "-keyout", f("server.key"),
                "-out", f("server.csr"))
        with open(f("server.ext"), "w") as ext:
            ext.write("subjectAltName=DNS:localhost\nextendedKeyUsage=serverAuth\n")
        openssl("x509", "-req", "-in", f("server.csr"), "-CA", f("ca.pem"), "-CAkey", f("ca.key"),
                "-CAcreateserial", "-days", "2", "-extfile", f("server.ext"), "-out", f("server.pem"))
        subprocess.run(["mosquitto_passwd", "-c", "-b", f("passwords"), USER, PASSWORD], check=True)
        self.log = f("broker.log")
        with open(f("mosquitto.conf"), "w") as conf:
            if os.getuid() == 0:
                conf.write("user root\n")  # else it becomes the user mosquitto, who may not read the folder
            conf.write(f"log_dest file {self.log}\nlog_type all\nper_listener_settings true\n"
                       f"listener {self.plain} 127.0.0.1\nallow_anonymous true\n"
                       f"listener {self.tls} 127.0.0.1\nallow_anonymous false\npassword_file {f('passwords')}\n"
                       f"cafile {f('ca.pem')}\ncertfile {f('server.pem')}\nkeyfile {f('server.key')}\n")
        self.process = subprocess.Popen(["mosquitto", "-c", f("mosquitto.conf")], stdout=subprocess.DEVNULL,
                                        stderr=subprocess.STDOUT)
        for port in (self.plain, self.tls):
            self.wait_for(lambda: self.listens(port), f"the broker listening on port {port}")

    def listens(self, port):
        try:
            socket.create_connection(("127.0.0.1", port), 1).close()
            return True
        except OSError:
            return False

    def wait_for(self, done, what, seconds=20):
        end = time.monotonic() + seconds
        while not done():
            if time.monotonic() > end or self.process.poll() is not None:
                raise AssertionError(f"no {what}:\n{self.log_text()}")
            time.sleep(0.05)

    def log_text(self):
        try:
            with open(self.log, errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def stop(self):
        self.process.terminate()
        self.process.wait(10)


class Subscriber:
    """mosquitto_sub on the plain listener, each message one line: topic,
    retained flag, payload in hex."""

    def __init__(self, broker, topic):
        self.path = os.path.join(broker.folder, f"sub-{time.monotonic_ns()}.out")
        subscribed = broker.log_text().count("Sending SUBACK")
        self.file = open(self.path, "w")
        self.process = subprocess.Popen(
            ["stdbuf", "-oL", "mosquitto_sub", "-h", "127.0.0.1", "-p", str(broker.plain), "-q", "1",
             "-t", topic + "/#", "-F", "%t %r %x"], stdout=self.file, stderr=subprocess.STDOUT)
        broker.wait_for(lambda: broker.log_text().count("Sending SUBACK") > subscribed, "subscription")

    def messages(self):
        """[(topic, retained, payload text)]"""
        with open(self.path) as f:
            # Whole lines only: mosquitto_sub may be writing the last one.
            rows = [line.split(" ") for line in f.read().split("\n")[:-1] if line]
        return [(t, r == "1", bytes.fromhex(x).decode()) for t, r, x in rows]

    def stop(self):
        self.process.terminate()
        self.process.wait(10)
        self.file.close()


class ReaderMqtt(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp()
        cls.broker = Broker(cls.folder)

    @classmethod
    def tearDownClass(cls):
        cls.broker.stop()
        shutil.rmtree(cls.folder, ignore_errors=True)

    def setUp(self):
        self.topic = f"velmorix/wine-{self._testMethodName[5:]}"
        self.spool = tempfile.mkdtemp(dir=self.folder)
        self.subscriber = Subscriber(self.broker, self.topic)
        self.addCleanup(self.subscriber.stop)

    def environment(self, **env):
        environment = {k: v for k, v in os.environ.items() if not k.startswith(("QUELLVANZ_", "VELMORIX_MQTT"))}
        environment.update(QUELLVANZ_SIM="motion=still ctl=off", **env)
        return environment

    def command(self, url, *args):
        return [WINE_RUN, READER, "--mqtt", url, "--topic", self.topic, "--spool", self.spool, "--format", "jsonl",
                *args]

    def read(self, url, *args, **env):
        """A run to its end."""
        r = subprocess.run(self.command(url, *args), capture_output=True, env=self.environment(**env), timeout=LIMIT)
        r.stdout = r.stdout.replace(b"\r\n", b"\n").decode()
        r.stderr = r.stderr.replace(b"\r\n", b"\n").decode()
        return r

    def read_until_published(self, url, ticks, *args, **env):
        """A run that Ctrl+C ends once `ticks` ticks have reached the
        subscriber: the reader sends what it has spooled by then while it
        is still connected. (A run of a fixed length could end before a TLS
        handshake has finished under the emulated 32-bit wine, and leave
        its ticks in the spool for the next run, as it should.)"""
        out, err = (os.path.join(self.folder, f"{self._testMethodName}.{n}") for n in ("out", "err"))
        with open(out, "wb") as o, open(err, "wb") as e:
            p = subprocess.Popen(self.command(url, *args), stdout=o, stderr=e, env=self.environment(**env))
            try:
                self.broker.wait_for(lambda: len(self.published_ticks()) >= ticks or p.poll() is not None,
                                     f"{ticks} ticks at the subscriber", LIMIT)
                p.send_signal(signal.SIGINT)  # under wine: Ctrl+C
                p.wait(LIMIT)
            finally:
                if p.poll() is None:
                    p.kill()
                    p.wait()
        with open(out, "rb") as o, open(err, "rb") as e:
            return subprocess.CompletedProcess(p.args, p.returncode, o.read().replace(b"\r\n", b"\n").decode(),
                                               e.read().replace(b"\r\n", b"\n").decode())

    def published_ticks(self):
        """The seq of every tick line of the run's batches, as they came."""
        seqs = []
        for topic, _, payload in self.subscriber.messages():
            if topic == self.topic + "/ticks":
                seqs += [json.loads(line)["seq"] for line in payload.splitlines()]
        return seqs

    def assert_run_arrives(self, r, at_least):
        self.assertEqual(r.returncode, 0, r.stderr)
        written = [json.loads(line)["seq"] for line in r.stdout.splitlines()]
        self.assertGreaterEqual(len(written), at_least, r.stderr)
        # Ctrl+C ends the reader once the broker has acknowledged every batch.
        self.broker.wait_for(lambda: set(self.published_ticks()) >= set(written),
                             f"every tick at the subscriber (the reader said: {r.stderr!r})", 10)
        # One copy of each, as the collector keeps them: the batches that
        # waited for a slow first connection (the 32-bit wine's TLS) come
        # after the live ones, not before.
        self.assertEqual(sorted(set(self.published_ticks())), written, r.stderr)

    def test_plain_every_tick_with_status_and_meta(self):
        r = self.read_until_published("mqtt://127.0.0.1:%d" % self.broker.plain, 150)
        self.assert_run_arrives(r, 150)
        statuses = [p for t, _, p in self.subscriber.messages() if t == self.topic + "/status"]
        self.assertEqual(statuses, ["online", "offline"])
        metas = [json.loads(p) for t, _, p in self.subscriber.messages() if t == self.topic + "/meta"]
        self.assertTrue(metas, "no meta")
        self.assertEqual(metas[-1]["station"], self.topic.rsplit("/", 1)[1], metas[-1])
        # Retained: a subscriber that comes later still gets both.
        late = Subscriber(self.broker, self.topic)
        self.broker.wait_for(lambda: len([m for m in late.messages() if m[1]]) >= 2, "the retained messages", 10)
        late.stop()
        retained = {t: p for t, kept, p in late.messages() if kept}
        self.assertEqual(retained[self.topic + "/status"], "offline")
        self.assertIn(self.topic + "/meta", retained)

    def test_tls_with_ca_file_and_password_file(self):
        password_file = os.path.join(self.folder, "password")
        with open(password_file, "w") as f:
            f.write(PASSWORD + "\n")
        r = self.read_until_published("mqtts://%s@localhost:%d" % (USER, self.broker.tls), 30, "--mqtt-ca",
                                      os.path.join(self.folder, "ca.pem"), "--mqtt-password-file", password_file)
        self.assert_run_arrives(r, 30)

    def test_tls_with_the_certificates_windows_trusts(self):
        ca = os.path.join(self.folder, "ca.pem")
        trust = subprocess.run([WINE_RUN, MQTT_PUBLISH, "--trust", ca], capture_output=True, timeout=LIMIT)
        self.assertEqual(trust.returncode, 0, trust.stderr)
        self.addCleanup(subprocess.run, [WINE_RUN, MQTT_PUBLISH, "--distrust", ca], capture_output=True,
                        timeout=LIMIT)
        r = self.read_until_published("mqtts://%s@localhost:%d" % (USER, self.broker.tls), 30,
                                      VELMORIX_MQTT_PASSWORD=PASSWORD)
        self.assert_run_arrives(r, 30)

    def test_wrong_password_exits_1_with_one_line_and_says_it_nowhere(self):
        wrong = "falsches-Kennwort-42"
        r = self.read("mqtts://%s@localhost:%d" % (USER, self.broker.tls), "--count", "3000",
                      "--mqtt-ca", os.path.join(self.folder, "ca.pem"), VELMORIX_MQTT_PASSWORD=wrong)
        self.assertEqual(r.returncode, 1, r.stderr)
        lines = r.stderr.splitlines()
        self.assertEqual(len(lines), 1, r.stderr)
        self.assertIn("refused", lines[0])
        self.assertNotIn(wrong, r.stdout + r.stderr)
        for folder, _, files in os.walk(self.spool):
            for name in files:
                with open(os.path.join(folder, name), "rb") as f:
                    self.assertNotIn(wrong.encode(), f.read(), name)
        self.assertEqual(self.published_ticks(), [])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
