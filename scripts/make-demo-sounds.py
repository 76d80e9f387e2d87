#!/usr/bin/env python3
"""Writes the demo scene's sound effects into assets/sounds/ (16-bit mono WAV, 44.1 kHz).

DemoChime: two soft bell tones, the second a fifth above the first.
Run from anywhere: python3 scripts/make-demo-sounds.py
"""
import math
import os
import struct
import wave

RATE = 44100


def bell(freq, start, length, total):
    out = [0.0] * total
    for i in range(int(start * RATE), min(total, int((start + length) * RATE))):
        t = i / RATE - start
        env = min(1.0, t / 0.005) * math.exp(-t * 7.0)
        s = math.sin(2 * math.pi * freq * t) + 0.35 * math.sin(2 * math.pi * freq * 2.01 * t)
        out[i] = 0.45 * env * s
    return out


def write(name, samples):
    here = os.path.dirname(os.path.abspath(__file__))
    path = os.path.join(here, "..", "assets", "sounds", name + ".wav")
    with wave.open(path, "wb") as f:
        f.setnchannels(1)
        f.setsampwidth(2)
        f.setframerate(RATE)
        f.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32767)) for s in samples))
    print(os.path.normpath(path))


def main():
    total = int(0.7 * RATE)
    a = bell(660.0, 0.0, 0.7, total)
    b = bell(990.0, 0.12, 0.58, total)
    write("DemoChime", [x + y for x, y in zip(a, b)])


if __name__ == "__main__":
    main()
