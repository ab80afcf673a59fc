#!/usr/bin/env python3
"""The verifier, vextorm --verify, on a replay the soak's player made through the
raylib double: it holds (status 0); tampered copies, re-sealed, are refused at the
checkpoint after the tampering (status 1); damaged and hostile files get one line
and status 2, none of them hangs; and it opens nothing but the replay and writes
nothing but its line, from any working directory.

    verify_test.py BUILD_DIR
"""
import os
import re
import stat
import struct
import subprocess
import sys
import tempfile
import zlib

BUILD = sys.argv[1]
GAME = os.path.join(BUILD, "game", "vextorm")
MAKER = os.path.join(BUILD, "tests", "soak", "replay_maker")
TAMPER = os.path.join(BUILD, "tests", "soak", "replay_tamper")
HEADER = os.path.join(BUILD, "tests", "soak", "replay_header")
failures = []


def check(ok, text):
    if not ok:
        failures.append(text)
        print("FAIL: " + text, file=sys.stderr)


def verify(path, cwd=None, **kw):
    r = subprocess.run([GAME, "--verify", path], capture_output=True, text=True, timeout=60, cwd=cwd, **kw)
    return r.returncode, r.stdout.strip(), r.stderr.strip()


def resealed(data):
    """The bytes with a fresh CRC-32 in their last four."""
    return data[:-4] + struct.pack("<I", zlib.crc32(data[:-4]))


def put(tmp, name, data):
    path = os.path.join(tmp, name)
    with open(path, "wb") as f:
        f.write(data)
    return path


def main():
    tmp = tempfile.mkdtemp(prefix="vextorm-verify.")
    made = os.path.join(tmp, "made")
    os.mkdir(made)
    subprocess.run([MAKER, made, "--cycles", "1", "--seed", "11"], check=True, capture_output=True, timeout=120)
    (name,) = os.listdir(made)
    real = os.path.join(made, name)
    data = open(real, "rb").read()
    frames, score = struct.unpack_from("<Ii", data, 96)

    # An honest replay holds, and the line says what it claims.
    status, out, err = verify(real)
    print("honest: %d %s" % (status, out))
    check(status == 0, "the honest replay: status %d, %s %s" % (status, out, err))
    check(re.fullmatch(r"verified: score %d, kills \d+ \d+ \d+ \d+, %d frames" % (score, frames), out) is not None,
          "the honest replay's line: %r" % out)
    check(name.endswith("-%d.vxr" % score), "the file %s is not named by its score %d" % (name, score))

    # The replay format's library alone reads the same claims, and its first mark is
    # the FNV-1a 64 of the first checkpoint's 42 bytes as stored.
    header = subprocess.run([HEADER, real], capture_output=True, text=True, timeout=60)
    kills = re.search(r"kills (\d+ \d+ \d+ \d+)", out)
    check(header.returncode == 0 and kills is not None and
          "claims: score %d, kills %s, %d frames, whole 1" % (score, kills.group(1), frames) in header.stdout,
          "the module alone: status %d, %r against %r" % (header.returncode, header.stdout, out))
    stream = struct.unpack_from("<I", data, 132)[0]
    first = data[140 + stream:140 + stream + 42]
    mark = 14695981039346656037
    for b in first:
        mark = ((mark ^ b) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
    check("first mark %016x" % mark in header.stdout, "the first mark: %r, wanted %016x" % (header.stdout, mark))

    # Tampered and re-sealed: refused where the tampering shows first.
    tampered = os.path.join(tmp, "tampered")
    os.mkdir(tampered)
    lines = subprocess.run([TAMPER, real, tampered], check=True, capture_output=True, text=True,
                           timeout=120).stdout.splitlines()
    expect = dict(l.split() for l in lines if l.endswith(tuple("0123456789")) and l.count(" ") == 1)
    for copy, what in [("score.vxr", "score %d claimed, %d simulated" % (score + 1, score)),
                       ("click.vxr", "score "), ("drop.vxr", "score ")]:
        status, out, err = verify(os.path.join(tampered, copy))
        print("%s: %d %s" % (copy, status, out))
        check(status == 1, "%s: status %d (%s %s)" % (copy, status, out, err))
        check(out.startswith("mismatch at frame %s: " % expect[copy]) and what in out,
              "%s: expected a mismatch at frame %s naming %r, got %r" % (copy, expect[copy], what, out))

    # Damaged or hostile: one line on stderr, status 2, nothing on stdout.
    version2 = bytearray(data)
    struct.pack_into("<H", version2, 8, 2)
    other_game = bytearray(data)
    other_game[12:28] = b"9.9.9".ljust(16, b"\0")
    absurd = bytearray(data)
    struct.pack_into("<I", absurd, 96, 4000000000)
    flipped = bytearray(data)
    flipped[len(flipped) // 2] ^= 0x40
    fifo = os.path.join(tmp, "fifo.vxr")
    os.mkfifo(fifo)
    big = put(tmp, "big.vxr", data + bytes((4 << 20) - len(data) + 1))
    cases = [
        ("empty", put(tmp, "empty.vxr", b""), "empty"),
        ("text", put(tmp, "text.vxr", b"frames 15000\nscore 99999999\n"), "not a Vextorm replay"),
        ("truncated", put(tmp, "truncated.vxr", data[:len(data) // 2]), "truncated"),
        ("oversized", big, "larger than 4 MiB"),
        ("checksum", put(tmp, "flipped.vxr", bytes(flipped)), "checksum"),
        ("format version", put(tmp, "v2.vxr", resealed(bytes(version2))), "version 2; this vextorm reads version 1"),
        ("game version", put(tmp, "g.vxr", resealed(bytes(other_game))), "made by vextorm 9.9.9; this is vextorm"),
        ("frame count", put(tmp, "absurd.vxr", resealed(bytes(absurd))), "4000000000 frames"),
        ("directory", tmp, "not a regular file"),
        ("fifo", fifo, "not a regular file"),
        ("missing", os.path.join(tmp, "none.vxr"), "missing"),
    ]
    for what, path, says in cases:
        status, out, err = verify(path)
        check(status == 2 and out == "" and says in err and err.count("\n") == 0,
              "%s: status %d, stdout %r, stderr %r (wanted %r)" % (what, status, out, err, says))

    # It opens nothing but the replay, and writes only its line: from an empty
    # directory without HOME, followed into the verifier it runs.
    empty = os.path.join(tmp, "empty")
    os.mkdir(empty)
    trace = os.path.join(tmp, "strace.txt")
    env = {k: v for k, v in os.environ.items() if k not in ("HOME", "XDG_DATA_HOME")}
    r = subprocess.run(["strace", "-f", "-qq", "-o", trace, "-e", "trace=openat,open,creat,mkdir,unlink,rename,write",
                        GAME, "--verify", real], capture_output=True, text=True, cwd=empty, env=env, timeout=60)
    check(r.returncode == 0, "under strace: status %d %s" % (r.returncode, r.stderr))
    opened = re.findall(r'open(?:at)?\([^"]*"([^"]+)"', open(trace).read())
    # The loader's own reads aside (its cache and the libraries of both programs), and
    # the game's own stdout, which it opens afresh before it runs the verifier.
    foreign = [p for p in opened if p != real and p not in ("/etc/ld.so.cache", "/proc/self/fd/1") and
               ".so" not in os.path.basename(p)]
    check(not foreign, "the verifier opened more than the replay: %s" % foreign)
    writes = re.findall(r"write\((\d+),", open(trace).read())
    check(writes == ["1"], "the verifier wrote more than its line: %s" % writes)
    check(os.listdir(empty) == [], "the verifier left files in its working directory: %s" % os.listdir(empty))

    subprocess.run(["rm", "-rf", tmp])
    if failures:
        sys.exit(1)
    print("verify: the honest replay holds; score, click and dropped frame caught where they happen; "
          "%d damaged files refused; nothing read or written but the replay and the line" % len(cases))


if __name__ == "__main__":
    main()
