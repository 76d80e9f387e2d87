#!/usr/bin/env python3
"""Writes the game's sound effects into assets/sounds/ (16-bit mono WAV, 44.1 kHz).

Every effect is a short sum of sine partials with a soft attack and an exponential decay, so the
sounds stay gentle when many of them overlap in the mixer. Run from anywhere:
    python3 scripts/make-sounds.py
"""
import math
import os
import struct
import wave

RATE = 44100
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "sounds")


def tone(notes, length, decay=8.0, attack=0.005, volume=0.5, vibrato=0.0):
    """notes: list of (start seconds, frequency Hz, end frequency Hz, partial weights)."""
    frames = int(RATE * length)
    out = [0.0] * frames
    for start, f0, f1, partials in notes:
        first = int(start * RATE)
        phase = 0.0
        for i in range(first, frames):
            t = (i - first) / RATE
            span = max(length - start, 1e-6)
            f = f0 + (f1 - f0) * min(t / span, 1.0)
            f *= 1.0 + vibrato * math.sin(2 * math.pi * 6 * t)
            phase += 2 * math.pi * f / RATE
            env = min(t / attack, 1.0) * math.exp(-decay * t)
            s = sum(w * math.sin(phase * (k + 1)) for k, w in enumerate(partials))
            out[i] += s * env
    peak = max(1e-9, max(abs(x) for x in out))
    # a short fade at the end keeps every clip free of clicks
    fade = int(0.01 * RATE)
    for i in range(fade):
        out[frames - 1 - i] *= i / fade
    return [x / peak * volume for x in out]


def noise_hit(length, volume=0.45, seed=7):
    """A soft thud: low sine with a filtered noise burst."""
    frames = int(RATE * length)
    state = seed
    prev = 0.0
    out = []
    for i in range(frames):
        t = i / RATE
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        n = state / 0x3FFFFFFF - 1.0
        prev = prev + 0.18 * (n - prev)  # low-pass
        body = math.sin(2 * math.pi * (140 - 60 * t / length) * t)
        out.append((0.7 * body + 0.6 * prev) * math.exp(-22 * t))
    peak = max(1e-9, max(abs(x) for x in out))
    return [x / peak * volume for x in out]


def write(name, samples):
    path = os.path.join(OUT, name + ".wav")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32767)) for s in samples))
    print("wrote", os.path.normpath(path))


def main():
    os.makedirs(OUT, exist_ok=True)
    bell = [1.0, 0.35, 0.12]
    # two notes a fifth apart rising: the merge
    write("Merge", tone([(0.0, 523.25, 523.25, bell), (0.07, 783.99, 783.99, bell)], 0.35, decay=9))
    # a bright upward sweep: the weapon upgrade
    write("WeaponUpgrade", tone([(0.0, 440.0, 880.0, [1.0, 0.5, 0.25])], 0.3, decay=7))
    # three soft hits of different pitch for attacks
    write("AttackImpostor 0", noise_hit(0.14, seed=3))
    write("AttackImpostor 1", noise_hit(0.12, seed=11))
    write("AttackImpostor 2", noise_hit(0.16, seed=29))
    # the castle door: a deep wooden knock
    write("AttackCastle", tone([(0.0, 110.0, 90.0, [1.0, 0.6, 0.3, 0.1])], 0.3, decay=14, volume=0.55))
    # a falling little sigh: a death
    write("Death", tone([(0.0, 392.0, 196.0, [1.0, 0.3])], 0.32, decay=7, vibrato=0.01, volume=0.4))
    # a happy pop: a unit joins the crowd
    write("NewImpostor", tone([(0.0, 659.25, 659.25, bell), (0.05, 987.77, 987.77, bell)], 0.25, decay=12))


if __name__ == "__main__":
    main()
