#!/usr/bin/env python3
"""The verifier leaves out the drawing nothing shows (the depth-ordered pass's sort
and pictures, keeping the tornadoes' random draws): on every kind of replay the
tests make, honest, tampered or damaged, it says what the verifier that draws
everything (vextorm-verify-drawn) says, with the same status, line for line.

    verify_unshown_test.py BUILD_DIR
"""
import os
import subprocess
import sys
import tempfile

BUILD = sys.argv[1]
VERIFY = os.path.join(BUILD, "game", "vextorm-verify")
DRAWN = os.path.join(BUILD, "tests", "soak", "vextorm-verify-drawn")
MAKER = os.path.join(BUILD, "tests", "soak", "replay_maker")
TAMPER = os.path.join(BUILD, "tests", "soak", "replay_tamper")


def verdict(binary, path):
    r = subprocess.run([binary, "--verify", path], capture_output=True, text=True, timeout=120)
    return r.returncode, r.stdout.strip(), r.stderr.strip()


def main():
    tmp = tempfile.mkdtemp(prefix="vextorm-unshown.")
    made = []
    # The soak player's rounds as the other tests make them: brisk whole cycles,
    # Shift held all through play, the pointer moving every frame, a stretch cut short.
    for name, args in [("brisk", ["--cycles", "2", "--seed", "11"]), ("shift", ["--shift", "--seed", "12"]),
                       ("mouse", ["--mouse", "--seed", "13"]), ("stretch", ["--stretch", "3000", "--seed", "14"])]:
        d = os.path.join(tmp, name)
        os.mkdir(d)
        subprocess.run([MAKER, d, *args], check=True, capture_output=True, timeout=240)
        made += [os.path.join(d, f) for f in sorted(os.listdir(d))]
    # Tampered copies of the first, refused at some checkpoint, and a damaged one.
    tampered = os.path.join(tmp, "tampered")
    os.mkdir(tampered)
    subprocess.run([TAMPER, made[0], tampered], check=True, capture_output=True, timeout=120)
    made += [os.path.join(tampered, f) for f in sorted(os.listdir(tampered)) if f.endswith(".vxr")]
    damaged = os.path.join(tmp, "damaged.vxr")
    data = bytearray(open(made[0], "rb").read())
    data[len(data) // 3] ^= 0x10
    open(damaged, "wb").write(data)
    made.append(damaged)

    failures = 0
    statuses = set()
    for path in made:
        unshown, drawn = verdict(VERIFY, path), verdict(DRAWN, path)
        statuses.add(unshown[0])
        name = os.path.relpath(path, tmp)
        print("%s: %d %s" % (name, unshown[0], unshown[1] or unshown[2]))
        if unshown != drawn:
            failures += 1
            print("FAIL: %s: the verifier says %r, the one that draws everything %r" % (name, unshown, drawn),
                  file=sys.stderr)
    subprocess.run(["rm", "-rf", tmp])
    # Holding, refused and unreadable replays all among them, or the test says little.
    if not {0, 1, 2} <= statuses:
        print("FAIL: the replays gave only the statuses %s" % sorted(statuses), file=sys.stderr)
        failures += 1
    if failures:
        sys.exit(1)
    print("verify unshown: %d replays, the same verdict with the drawing left out as with it" % len(made))


if __name__ == "__main__":
    main()
