"""A real PostgreSQL 15 for the board's tests: initdb in a short temporary
directory (initdb refuses root, so as nobody when the test is root), a Unix socket
only (its path must stay under 107 bytes), no TCP. Started in about half a second.
"""
import os
import pwd
import shutil
import signal
import subprocess
import tempfile
import time

BIN = "/usr/lib/postgresql/15/bin"


class Postgres:
    def __init__(self):
        if not os.path.isfile(os.path.join(BIN, "postgres")):
            raise RuntimeError("no PostgreSQL 15 in %s (scripts/packages-test.txt has postgresql-15)" % BIN)
        # /tmp, not TMPDIR: the socket's path has a hard limit, and nobody must reach it.
        self.dir = tempfile.mkdtemp(prefix="vxpg-", dir="/tmp")
        self.data = os.path.join(self.dir, "data")
        self.socket = os.path.join(self.dir, ".s.PGSQL.5432")
        if len(self.socket) >= 107:
            raise RuntimeError("socket path too long: " + self.socket)
        self.user = None
        if os.geteuid() == 0:
            self.user = pwd.getpwnam("nobody")
            os.chown(self.dir, self.user.pw_uid, self.user.pw_gid)
        os.chmod(self.dir, 0o755)
        self._as_owner([os.path.join(BIN, "initdb"), "-D", self.data, "-A", "trust", "-U", "board", "-N",
                        "-E", "UTF8", "--locale=C"], check=True)
        self.proc = None
        self.start()
        self.url = "postgresql:///postgres?host=%s&user=board" % self.dir

    def _demote(self):
        if self.user is not None:
            os.setgid(self.user.pw_gid)
            os.setgroups([])
            os.setuid(self.user.pw_uid)

    def _as_owner(self, args, check=False, **kw):
        return subprocess.run(args, preexec_fn=self._demote, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                              check=check, **kw)

    def start(self):
        self.log = open(os.path.join(self.dir, "log"), "a")
        self.proc = subprocess.Popen(
            [os.path.join(BIN, "postgres"), "-D", self.data, "-k", self.dir, "-c", "listen_addresses=",
             "-c", "fsync=off", "-c", "synchronous_commit=off", "-c", "full_page_writes=off",
             "-c", "max_connections=200", "-c", "shared_buffers=32MB"],
            preexec_fn=self._demote, stdout=self.log, stderr=self.log)
        end = time.monotonic() + 30
        while True:
            ready = subprocess.run([os.path.join(BIN, "pg_isready"), "-q", "-h", self.dir, "-U", "board"])
            if ready.returncode == 0:
                return
            if self.proc.poll() is not None or time.monotonic() > end:
                raise RuntimeError("PostgreSQL did not start: " + open(os.path.join(self.dir, "log")).read()[-2000:])
            time.sleep(0.05)

    def stop(self, fast=True):
        if self.proc and self.proc.poll() is None:
            self.proc.send_signal(signal.SIGINT if fast else signal.SIGTERM)
            self.proc.wait(30)
        self.log.close()

    def restart(self):
        self.stop()
        self.start()

    def close(self):
        self.stop()
        shutil.rmtree(self.dir, ignore_errors=True)
