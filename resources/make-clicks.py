#!/usr/bin/env python3
"""Synthesises the two beat sounds: freshtick.wav (accent) and freshtock.wav (normal beat).

Each is a short, crisp click: a few damped partials over a tiny burst of noise, 48 kHz mono
16-bit. The accent sits an octave higher and carries more of its energy in high partials, so
it is heard as the brighter of the two. Run it from anywhere; it writes beside itself.
"""

import math
import os
import random
import struct
import wave

RATE = 48000
LENGTH = 0.035  # seconds
ATTACK = 0.0003  # a fade-in this short still sounds like a hard click, without a DC step
FADE_OUT = 0.005


def click(partials, decay, noise_level, peak, seed):
    """partials: (frequency Hz, amplitude); decay: seconds to 1/e of the lowest partial."""
    rng = random.Random(seed)
    count = int(RATE * LENGTH)
    samples = []
    previous_noise = 0.0
    for n in range(count):
        t = n / RATE
        value = 0.0
        for frequency, amplitude in partials:
            # Higher partials die away sooner, as on a struck wooden or metal bar.
            tau = decay * partials[0][0] / frequency
            value += amplitude * math.exp(-t / tau) * math.sin(2 * math.pi * frequency * t)
        # Differenced noise is tilted to the treble: the "tick" of the strike itself.
        noise = rng.uniform(-1.0, 1.0)
        value += noise_level * (noise - previous_noise) * math.exp(-t / 0.0008)
        previous_noise = noise
        envelope = min(1.0, t / ATTACK)
        remaining = LENGTH - t
        if remaining < FADE_OUT:
            envelope *= 0.5 - 0.5 * math.cos(math.pi * remaining / FADE_OUT)
        samples.append(value * envelope)
    top = max(abs(s) for s in samples)
    return [s * peak / top for s in samples]


def write(name, samples):
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), name)
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", round(s * 32767)) for s in samples))


def main():
    write("freshtick.wav", click([(2000, 1.0), (3170, 0.6), (5230, 0.4)], 0.006, 0.5, 0.9, 1))
    write("freshtock.wav", click([(1000, 1.0), (1590, 0.35), (2620, 0.12)], 0.008, 0.2, 0.8, 2))


if __name__ == "__main__":
    main()
