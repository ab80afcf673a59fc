"""A real PostgreSQL 15 for the board's tests: initdb in a short temporary
directory (initdb refuses root, so as nobody when the test is root), a Unix socket
only (its path must stay under 107 bytes), no TCP. Started in about half a second.

Postgres(small_mib=N) keeps its data on a file system of its own, N MiB of tmpfs in a
mount namespace that only the server sees (the test must be root): fill() fills it
up under the running server, room() gives the room back. read_only() makes the
server a standby, as a replica is: every session's every write is refused.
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
    def __init__(self, small_mib=None):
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
        self.holder = None
        self.inside = []  # what runs a command where the server sees its files
        if small_mib:
            if self.user is None:
                raise RuntimeError("a small file system for PostgreSQL needs root (a mount namespace)")
            self._small(small_mib)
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

    def _small(self, mib):
        """The data moved onto a small tmpfs that a holding process keeps mounted in a
        namespace of its own, so it outlives a restart of the server; the socket stays
        outside it."""
        small = os.path.join(self.dir, "small")
        os.mkdir(small)
        script = ('mount -t tmpfs -o size=%dm,mode=0700,uid=%d,gid=%d none "$0" && cp -a "$1/." "$0" && '
                  'echo ready && exec sleep infinity') % (mib, self.user.pw_uid, self.user.pw_gid)
        self.holder = subprocess.Popen(["unshare", "-m", "sh", "-c", script, small, self.data],
                                       stdout=subprocess.PIPE, text=True)
        if self.holder.stdout.readline().strip() != "ready":
            raise RuntimeError("no small file system for PostgreSQL")
        shutil.rmtree(self.data)
        self.data = small
        self.inside = ["nsenter", "-t", str(self.holder.pid), "-m", "setpriv", "--reuid=%d" % self.user.pw_uid,
                       "--regid=%d" % self.user.pw_gid, "--clear-groups", "--"]

    def fill(self):
        subprocess.run(self.inside + ["sh", "-c", 'dd if=/dev/zero of="$0/filler" bs=64k 2>/dev/null; sync', self.data])

    def room(self):
        subprocess.run(self.inside + ["rm", "-f", os.path.join(self.data, "filler")], check=True)

    def read_only(self):
        """Restarted as a standby with no primary: it serves reads and refuses writes."""
        self.stop()
        subprocess.run(self.inside + ["touch", os.path.join(self.data, "standby.signal")],
                       preexec_fn=None if self.inside else self._demote, check=True)
        self.start()

    def start(self):
        self.log = open(os.path.join(self.dir, "log"), "a")
        self.proc = subprocess.Popen(
            self.inside + [os.path.join(BIN, "postgres"), "-D", self.data, "-k", self.dir, "-c", "listen_addresses=",
             "-c", "fsync=off", "-c", "synchronous_commit=off", "-c", "full_page_writes=off",
             "-c", "max_connections=200", "-c", "shared_buffers=32MB"],
            preexec_fn=None if self.inside else self._demote, stdout=self.log, stderr=self.log)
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
        if self.holder is not None:
            self.holder.kill()
            self.holder.wait()
        shutil.rmtree(self.dir, ignore_errors=True)
