#!/usr/bin/env python3
"""Writes the game's short sound clips as WAV files under assets/audio/, synthesised.

Each file is named by its clip key (audio/KEY.wav) and lasts exactly the length that
assets/audio/clips.json gives the key, so what is heard ends when the mixer says the clip
ends. Only the standard library is used; the output is the same on every run.

    scripts/make_sounds.py
"""

import io
import json
import math
import random
import struct
import sys
import wave
from pathlib import Path

RATE = 22050
PEAK = 0.6
ROOT = Path(__file__).resolve().parent.parent
AUDIO = ROOT / "assets" / "audio"


def envelope(t, length, attack=0.005, release=0.02):
    """A ramp in and out, so no clip starts or stops with a click."""
    if t < attack:
        return t / attack
    if t > length - release:
        return max(0.0, (length - t) / release)
    return 1.0


def tone(freq, t, harmonics=(1.0,)):
    return sum(a * math.sin(2 * math.pi * freq * (i + 1) * t) for i, a in enumerate(harmonics))


def popup(t, length, rng):
    # Two rising notes, a small chime for a window that opens.
    f = 660.0 if t < length * 0.4 else 990.0
    since = t if t < length * 0.4 else t - length * 0.4
    return 0.5 * tone(f, t, (1.0, 0.3)) * math.exp(-since * 9)


def click(t, length, rng):
    return 0.6 * tone(2000.0, t) * math.exp(-t * 60) + 0.2 * rng.uniform(-1, 1) * math.exp(-t * 200)


def tile(freq):
    def sound(t, length, rng):
        return 0.45 * tone(freq, t, (1.0, 0.4, 0.15)) * math.exp(-t * 18)
    return sound


def whoosh(cutoff, peak):
    """Noise through a low-pass whose opening follows a bell around `peak` of the length."""
    state = {"y": 0.0}

    def sound(t, length, rng):
        shape = math.exp(-((t / length - peak) ** 2) / 0.03)
        alpha = min(1.0, cutoff * (0.2 + shape) / RATE * 2 * math.pi)
        state["y"] += alpha * (rng.uniform(-1, 1) - state["y"])
        return 2.2 * shape * state["y"]
    return sound


def bow(t, length, rng):
    twang = tone(180.0 * (1 + 0.05 * math.exp(-t * 30)), t, (1.0, 0.5, 0.25, 0.12))
    return 0.45 * twang * math.exp(-t * 6) + 0.3 * rng.uniform(-1, 1) * math.exp(-t * 80)


def teleport(t, length, rng):
    # A rising arpeggio that rings out.
    notes = [523.25, 659.25, 783.99, 1046.5]
    step = 0.22
    out = 0.0
    for i, f in enumerate(notes):
        start = i * step
        if t >= start:
            out += 0.22 * tone(f, t, (1.0, 0.35)) * math.exp(-(t - start) * 2.2)
    return out * (1 + 0.15 * math.sin(2 * math.pi * 6 * t))


def death_toll(t, length, rng):
    # Two low bell strokes that ring out, for the death screen.
    out = 0.0
    for start, f in ((0.0, 110.0), (1.4, 98.0)):
        if t >= start:
            out += 0.5 * tone(f, t, (1.0, 0.6, 0.3, 0.15, 0.08)) * math.exp(-(t - start) * 1.6)
    return out


CLIPS = {
    "popup": popup,
    "Click_Sound_3": click,
    "Tile_1": tile(520.0),
    "Tile_2": tile(620.0),
    "Swing_Light": whoosh(2500.0, 0.45),
    "Swing_Heavy": whoosh(900.0, 0.5),
    "Swing_Dual": whoosh(1800.0, 0.4),
    "Bow_Release": bow,
    "tpp": teleport,
    "DeathToll": death_toll,
}


def lengths():
    data = json.loads((AUDIO / "clips.json").read_text())
    return {c["key"]: float(c["length"]) for c in data["clips"]}


def render(key, length):
    rng = random.Random(key)  # the same noise on every run
    sound = CLIPS[key]
    count = round(length * RATE)
    samples = [sound(n / RATE, length, rng) * envelope(n / RATE, length) for n in range(count)]
    # Every clip peaks at the same level, well clear of clipping.
    gain = PEAK / max(max(abs(v) for v in samples), 1e-9)
    frames = b"".join(struct.pack("<h", round(v * gain * 32767)) for v in samples)
    buffer = io.BytesIO()
    with wave.open(buffer, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)
    return buffer.getvalue()


def main():
    known = lengths()
    for key in CLIPS:
        if key not in known:
            sys.exit(f"make_sounds: '{key}' is not a clip of {AUDIO / 'clips.json'}")
        path = AUDIO / f"{key}.wav"
        path.write_bytes(render(key, known[key]))
        print(f"make_sounds: {path.relative_to(ROOT)} ({known[key]} s)")


if __name__ == "__main__":
    main()
