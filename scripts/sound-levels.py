#!/usr/bin/env python3
"""Peak and RMS of each sound heard in a recording of OpenAL's wave-file backend, against the
music. Given the recording of the effects alone (music at 0) and of the music alone (effects at
0), both from the same scripted game: every sound of the effects' recording is found by its
onset after silence, and its peak and RMS set against the music's peak and RMS over the whole
recording (the two games do not keep the same wall-clock time, so the music heard under one
sound is not the same stretch in both).

    python3 scripts/sound-levels.py EFFECTS.wav MUSIC.wav [NAME ...]

NAMEs label the sounds found, in order. Prints one line per sound; exits 1 when the
recordings cannot be read.
"""
import array
import math
import struct
import sys


def read_wav(path):
    """The first channel as floats in -1..1 and the rate: 16-bit PCM or 32-bit float."""
    data = open(path, "rb").read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(path + ": not a WAV file")
    at, fmt, samples = 12, None, None
    while at + 8 <= len(data):
        tag, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
        body = data[at + 8:at + 8 + size]
        if tag == b"fmt ":
            code, channels, rate = struct.unpack("<HHI", body[:8])
            bits = struct.unpack("<H", body[14:16])[0]
            if code == 0xFFFE:
                code = struct.unpack("<H", body[24:26])[0]
            fmt = (code, channels, rate, bits)
        elif tag == b"data":
            # The wave backend may leave the size unwritten when it is stopped: take the rest.
            samples = data[at + 8:] if size == 0 or at + 8 + size > len(data) else body
        at += 8 + size + (size & 1)
        if samples is not None:
            break
    if not fmt or samples is None:
        raise ValueError(path + ": no format or no samples")
    code, channels, rate, bits = fmt
    if code == 3 and bits == 32:
        a = array.array("f")
        a.frombytes(samples[:len(samples) // 4 * 4])
        scale = 1.0
    elif code == 1 and bits == 16:
        a = array.array("h")
        a.frombytes(samples[:len(samples) // 2 * 2])
        scale = 1 / 32768.0
    else:
        raise ValueError("%s: format %d at %d bits is not read here" % (path, code, bits))
    return [a[i] * scale for i in range(0, len(a), channels)], rate


def db(x):
    return 20 * math.log10(max(x, 1e-9))


def stats(s, a, b):
    part = s[a:b] or [0.0]
    return max(abs(v) for v in part), math.sqrt(sum(v * v for v in part) / len(part))


def sounds(s, rate, quiet_db=-60.0, gap=0.03):
    """(start, end) of each stretch louder than quiet_db, split where it is quiet for `gap` s."""
    win = int(rate * 0.005)
    env = [stats(s, i, i + win)[0] for i in range(0, len(s) - win, win)]
    found, start, silent = [], None, 0
    for k, e in enumerate(env):
        loud = db(e) > quiet_db
        if loud:
            if start is None:
                start = k
            silent = 0
        elif start is not None:
            silent += 1
            if silent * win >= gap * rate:
                found.append((start * win, (k - silent + 1) * win))
                start = None
    if start is not None:
        found.append((start * win, len(s)))
    return found


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 1
    try:
        fx, rate = read_wav(sys.argv[1])
        music, mrate = read_wav(sys.argv[2])
    except (OSError, ValueError) as e:
        print("sound-levels: %s" % e, file=sys.stderr)
        return 1
    names = sys.argv[3:]
    heard = [m for m in sounds(music, mrate) if m[1] - m[0] > mrate]
    if not heard:
        print("sound-levels: no music in %s" % sys.argv[2], file=sys.stderr)
        return 1
    a, b = heard[0][0], heard[-1][1]
    mp, mr = stats(music, a, b)
    print("music alone: peak %.1f dBFS, RMS %.1f dBFS over %.1f s" % (db(mp), db(mr), (b - a) / mrate))
    for i, (a, b) in enumerate(sounds(fx, rate)):
        p, r = stats(fx, a, b)
        name = names[i] if i < len(names) else "sound %d" % (i + 1)
        print("%-9s at %6.2f s, %.2f s long: peak %6.1f dBFS, RMS %6.1f dBFS: above the music "
              "by %5.1f dB (peaks), %5.1f dB (RMS)"
              % (name, a / rate, (b - a) / rate, db(p), db(r), db(p) - db(mp), db(r) - db(mr)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
