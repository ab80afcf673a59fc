#!/usr/bin/env python3
"""The verifier, vextorm --verify, on a replay the soak's player made through the
raylib double: it holds (status 0); tampered copies, re-sealed, are refused at the
checkpoint after the tampering (status 1); rounds forged with what no player could
produce, recorded consistently by the game itself, are refused by the field and
the frame (status 2); a stretch holds with status 3; a verdict that cannot be
written, stdout full or closed, is status 4; damaged and hostile files get
one line and status 2, none of them hangs; and it opens nothing but the replay and
writes nothing but its line, from any working directory.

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
VERIFIER = os.path.join(BUILD, "game", "vextorm-verify")
MAKER = os.path.join(BUILD, "tests", "soak", "replay_maker")
TAMPER = os.path.join(BUILD, "tests", "soak", "replay_tamper")
HEADER = os.path.join(BUILD, "tests", "soak", "replay_header")
FORGER = os.path.join(BUILD, "tests", "soak", "replay_forger")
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

    # A verdict that could not be written is no verdict: status 4 and one line on
    # stderr, from vextorm --verify and from the verifier itself alike.
    for program in (GAME, VERIFIER):
        for what, redirect, says in [("stdout /dev/full", ">/dev/full", "No space left on device"),
                                     ("stdout closed", ">&-", "standard output is closed")]:
            r = subprocess.run(["bash", "-c", 'exec "$0" --verify "$1" ' + redirect, program, real],
                               capture_output=True, text=True, timeout=60)
            print("%s, %s: %d %s" % (os.path.basename(program), what, r.returncode, r.stderr.strip()))
            check(r.returncode == 4 and says in r.stderr and r.stderr.count("\n") == 1,
                  "%s with %s: status %d, stderr %r" % (os.path.basename(program), what, r.returncode, r.stderr))

    # Forged, each recorded by the game as it played the forgery, so every claim
    # agrees with the simulation: refused by the field and the frame, status 2, or,
    # for what a player can produce, verified.
    forged = os.path.join(tmp, "forged")
    os.mkdir(forged)
    subprocess.run([FORGER, forged, "--seed", "11"], check=True, stdout=subprocess.DEVNULL, timeout=180)
    forgeries = [
        ("honest", 0, r"verified: score \d+, kills \d+ \d+ \d+ \d+, \d+ frames"),
        ("long_run", 0, r"verified: score \d+, kills \d+ \d+ \d+ \d+, \d+ frames"),
        ("score_derps", 2, r"carried score_derps -5 out of range \(0 or more\)"),
        ("b_ticks", 2, r"carried b_ticks 1000 out of range \(0 to 60\)"),
        ("t_ticks", 2, r"carried t_ticks -50 out of range \(0 to 300\)"),
        ("cam_velocity", 2, r"carried cam_velocity x 60000\.5 out of range \(a whole number from -7 to 7\)"),
        ("t_angle", 2, r"carried t_angle\[2\] 400 out of range \(0 up to 360\)"),
        ("pointer", 2, r"frame \d+: pointer x 40000 out of range \(-32768 to 32767, as a screen reports it\)"),
        ("pan", 2, r"frame \d+: pan x 5000 out of range \(a whole number from -4096 to 4096\)"),
        ("pan_fraction", 2, r"frame \d+: pan y 2\.5 out of range \(a whole number from -4096 to 4096\)"),
        ("press_off", 2, r"frame \d+: a left press with the pointer off the picture \(-200, \d+\)"),
        ("press_after_off", 2, r"frame \d+: a left press with the pointer off the picture the frame before \(\d+, -300\)"),
    ]
    for what, want, says in forgeries:
        path = os.path.join(forged, what + ".vxr")
        status, out, err = verify(path)
        print("forged %s: %d %s%s" % (what, status, out, err))
        said = out if want == 0 else err
        check(status == want and re.fullmatch((r"vextorm: %s: " % re.escape(path) if want else "") + says, said),
              "forged %s: status %d, stdout %r, stderr %r (wanted %d and %r)" % (what, status, out, err, want, says))

    # A stretch cut short holds, with a line and a status of its own, never a round's.
    stretched = os.path.join(tmp, "stretch")
    os.mkdir(stretched)
    subprocess.run([MAKER, stretched, "--stretch", "900", "--seed", "11"], check=True, capture_output=True,
                   timeout=120)
    (stretch,) = os.listdir(stretched)
    status, out, err = verify(os.path.join(stretched, stretch))
    print("stretch: %d %s" % (status, out))
    check(status == 3 and re.fullmatch(r"stretch held: score \d+, kills \d+ \d+ \d+ \d+, 900 frames, "
                                       r"cut short before the round's end", out),
          "the stretch: status %d, %r %r" % (status, out, err))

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
          "%d forged rounds judged; a stretch has its own status; %d damaged files refused; nothing read or written "
          "but the replay and the line" % (len(forgeries), len(cases)))


if __name__ == "__main__":
    main()
