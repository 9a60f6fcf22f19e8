#!/usr/bin/env python3
"""The game's music and sound effects, as Ogg Vorbis files in assets/sounds/.

    python3 tools/sound_tool.py [--check] [--root DIR] [--only NAME,...]

Music and stings are note data (tools/sounds/*.notes) written out as MIDI and played offline
through fluidsynth with the General MIDI sound font of Debian's fluid-soundfont-gm; the effects
are synthesised here, every random draw from a seeded generator. Each sound is normalised to the
loudness of its kind (its louder windows' power, peaks kept below full scale), written as 16-bit
PCM and encoded with oggenc. Loops are cut so that their end runs into their start.

assets/sounds/sounds.json records, for each file, a digest of its source (the MIDI bytes, or
the synthesised samples), a digest of the Ogg file, and its rate, channels and length.
--check needs neither fluidsynth nor oggenc: it makes the sources again and compares their
digests, and reads every Ogg file's digest and headers, failing when a file is missing, was
changed by hand, or is stale against its source. (The encoded bytes are not made again: they
depend on the versions of fluidsynth and libvorbis on the machine.)"""
import argparse
import hashlib
import json
import math
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

REPOSITORY = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
NOTES = os.path.join(REPOSITORY, "tools", "sounds")
SOUND_FONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
RATE = 44100
TAU = 2 * math.pi
MANIFEST = "assets/sounds/sounds.json"

# Loudness targets in dB of full scale, by kind: music sits under the effects.
LOUDNESS = {"music": -21.0, "sting": -18.0, "effect": -18.0}
PEAK_LIMIT = 10 ** (-1.5 / 20)  # decoded Vorbis may overshoot its input a little
QUALITY = {"music": 2, "sting": 3, "effect": 3}


# ------------------------------------------------------------------------------ note data, MIDI

NOTE_STEPS = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
CHORD_SHAPES = {"": (0, 4, 7), "m": (0, 3, 7), "7": (0, 4, 7, 10), "m7": (0, 3, 7, 10), "maj7": (0, 4, 7, 11)}


def midi_note(name):
    if name.isdigit():
        return int(name)  # a drum by its General MIDI number
    step = NOTE_STEPS[name[0]]
    rest = name[1:]
    while rest and rest[0] in "#b":
        step += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    return 12 * (int(rest) + 1) + step


def chord_notes(symbol):
    """[F], [Dm7], [Bbmaj7]: the chord's notes from the root nearest below E4, voiced close."""
    root = symbol[0]
    rest = symbol[1:]
    if rest[:1] in ("#", "b"):
        root += rest[0]
        rest = rest[1:]
    shape = CHORD_SHAPES[rest]
    base = midi_note(root + "3")
    if base > 57:
        base -= 12
    return [base + s for s in shape]


def parse_notes(path):
    """A .notes file as {tempo, bars, tracks: [{program, channel, volume, pan, events}]}, each
    event (start beat, length in beats, notes, velocity)."""
    piece = {"tracks": []}
    track = None
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    for number, raw in enumerate(lines, 1):
        line = raw.strip()  # a comment is a whole line: "#" also sharpens a note
        if not line or line.startswith("#"):
            continue
        where = "%s:%d" % (os.path.basename(path), number)
        words = line.split()
        if words[0] in ("tempo", "bars"):
            piece[words[0]] = int(words[1])
            continue
        if words[0] == "track":
            track = {"name": words[1], "events": [], "beat": 0.0}
            for w in words[2:]:
                key, value = w.split("=")
                track[key] = int(value)
            piece["tracks"].append(track)
            continue
        if track is None:
            raise SystemExit(where + ": notes before the first track")
        # "| ... | *2" plays the whole line twice; "C4/0.5 *8" inside a bar plays one note 8 times.
        times = 1
        if len(words) > 1 and words[-1].startswith("*") and words[-2] == "|":
            times = int(words[-1][1:])
            words = words[:-1]
        tokens = []
        for w in words:
            if w.startswith("*"):
                if not tokens or tokens[-1] == "|":
                    raise SystemExit(where + ": " + w + " repeats nothing")
                tokens += [tokens[-1]] * (int(w[1:]) - 1)
            else:
                tokens.append(w)
        try:
            for _ in range(times):
                bar_start = track["beat"]
                for w in tokens:
                    if w == "|":
                        length = track["beat"] - bar_start
                        if abs(length) > 1e-9 and abs(length - 4) > 1e-9:
                            raise SystemExit("%s: a bar of %g beats" % (where, length))
                        bar_start = track["beat"]
                        continue
                    w, beats = w.rsplit("/", 1)
                    accent = beats.endswith(">")
                    beats = float(beats.rstrip(">"))
                    if w != "r":
                        notes = []
                        for part in w.split("+"):
                            notes += chord_notes(part[1:-1]) if part.startswith("[") else [midi_note(part)]
                        velocity = min(127, track.get("velocity", 90) + (20 if accent else 0))
                        track["events"].append((track["beat"], beats, notes, velocity))
                    track["beat"] += beats
        except (ValueError, KeyError, IndexError) as e:
            raise SystemExit("%s: cannot read %r (%s)" % (where, raw.strip(), e))
    for t in piece["tracks"]:
        if abs(t["beat"] - 4 * piece["bars"]) > 1e-9:
            raise SystemExit("%s: track %s lasts %g beats, not %d bars" % (path, t["name"], t["beat"], piece["bars"]))
    return piece


def varlen(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append((n & 0x7F) | 0x80)
        n >>= 7
    return bytes(reversed(out))


def midi_file(piece, passes):
    """A type-1 MIDI file of the piece played `passes` times in a row, 480 ticks a beat."""
    ppq = 480
    tracks = []
    tempo = bytes([0xFF, 0x51, 3]) + (60000000 // piece["tempo"]).to_bytes(3, "big")
    tracks.append(varlen(0) + tempo + varlen(0) + b"\xFF\x2F\x00")
    length = 4 * piece["bars"]
    for t in piece["tracks"]:
        ch = t["channel"]
        timed = []  # (tick, order, bytes): offs before ons at the same tick
        for p in range(passes):
            for start, beats, notes, velocity in t["events"]:
                on = round((start + p * length) * ppq)
                off = round((start + beats + p * length) * ppq) - 1
                for n in notes:
                    timed.append((on, 1, bytes([0x90 | ch, n, velocity])))
                    timed.append((off, 0, bytes([0x80 | ch, n, 0])))
        timed.sort(key=lambda e: (e[0], e[1], e[2]))
        head = bytes([0xC0 | ch, t.get("program", 0), 0xB0 | ch, 7, t.get("volume", 100), 0xB0 | ch, 10, t.get("pan", 64)])
        data = bytearray(varlen(0) + head[:2] + varlen(0) + head[2:5] + varlen(0) + head[5:])
        now = 0
        for tick, _, event in timed:
            data += varlen(tick - now) + event
            now = tick
        data += varlen(0) + b"\xFF\x2F\x00"
        tracks.append(bytes(data))
    out = b"MThd" + struct.pack(">IHHH", 6, 1, len(tracks), ppq)
    for t in tracks:
        out += b"MTrk" + struct.pack(">I", len(t)) + t
    return out


def render_midi(midi, work):
    """fluidsynth's offline rendering of the MIDI bytes, as mono floats."""
    mid, wav = os.path.join(work, "piece.mid"), os.path.join(work, "piece.wav")
    with open(mid, "wb") as f:
        f.write(midi)
    subprocess.run(["fluidsynth", "-ni", "-q", "-g", FLUID_GAIN, "-r", str(RATE), "-F", wav, SOUND_FONT, mid],
                   check=True, stdout=subprocess.DEVNULL)
    with wave.open(wav, "rb") as w:
        frames = w.readframes(w.getnframes())
        channels = w.getnchannels()
    values = struct.unpack("<%dh" % (len(frames) // 2), frames)
    if channels == 1:
        return [v / 32768.0 for v in values]
    return [(values[i] + values[i + 1]) / 65536.0 for i in range(0, len(values) - 1, 2)]


def music_loop(piece, samples):
    """The middle pass of three: its start carries the end of the pass before it (reverb, held
    notes), just as it does when the loop comes round."""
    length = round(4 * piece["bars"] * 60 * RATE / piece["tempo"])
    return samples[length:2 * length]


def sting(samples):
    """A one-shot rendered whole, cut where its tail has died 60 dB below its peak."""
    floor = max(abs(v) for v in samples) * 1e-3
    end = len(samples)
    while end > 0 and abs(samples[end - 1]) < floor:
        end -= 1
    fade = min(end, RATE // 10)
    out = samples[:end]
    for k in range(fade):
        out[end - fade + k] *= 1 - (k + 1) / fade
    return out


# ------------------------------------------------------------------------------ synthesis helpers

def seconds(s):
    return int(round(s * RATE))


def noise(n, rng):
    return [rng.random() * 2 - 1 for _ in range(n)]


def lowpass(x, hz, loop=False):
    """One-pole low-pass. `loop` runs the signal twice and keeps the second pass, so that the
    filter's state at the loop point is what it would be when the loop comes round."""
    a = 1 - math.exp(-TAU * hz / RATE)
    y = 0.0
    out = [0.0] * len(x)
    for p in range(2 if loop else 1):
        for i, v in enumerate(x):
            y += a * (v - y)
            out[i] = y
    return out


def highpass(x, hz, loop=False):
    low = lowpass(x, hz, loop)
    return [a - b for a, b in zip(x, low)]


def bandpass(x, hz, q, loop=False):
    """Two-pole resonator (RBJ band-pass, constant peak gain)."""
    w = TAU * hz / RATE
    alpha = math.sin(w) / (2 * q)
    b0, b2 = alpha, -alpha
    a0, a1, a2 = 1 + alpha, -2 * math.cos(w), 1 - alpha
    b0, b2, a1, a2 = b0 / a0, b2 / a0, a1 / a0, a2 / a0
    x1 = x2 = y1 = y2 = 0.0
    out = [0.0] * len(x)
    for p in range(2 if loop else 1):
        for i, v in enumerate(x):
            y = b0 * v + b2 * x2 - a1 * y1 - a2 * y2
            x2, x1, y2, y1 = x1, v, y1, y
            out[i] = y
    return out


def envelope(n, attack, release):
    """Linear attack and release in seconds, so a one-shot starts and ends without a click."""
    a, r = max(1, seconds(attack)), max(1, seconds(release))
    return [min(1.0, i / a, (n - i) / r) for i in range(n)]


def mix(*parts):
    n = max(len(p) for p in parts)
    out = [0.0] * n
    for p in parts:
        for i, v in enumerate(p):
            out[i] += v
    return out


def scaled(x, g):
    return [v * g for v in x]


def periodic_noise(n, rng, smooth_hz):
    """Low-passed noise that runs round its end into its start without a seam."""
    return lowpass(noise(n, rng), smooth_hz, loop=True)


# ------------------------------------------------------------------------------ the effects
# Loops hold a whole number of cycles of every tone they carry, and their filters run round,
# so that the last sample leads into the first.

def engine(firing_hz, brightness, roughness, seed):
    """One second of a six-cylinder diesel at a steady speed: each firing a knock ringing at the
    exhaust's resonance over a low thump, the cylinders a little uneven, and intake hiss."""
    rng = random.Random(seed)
    n = RATE
    period = RATE / firing_hz
    # Six cylinders, each its own strength, repeating every six firings (a whole number a second).
    strengths = [0.8 + 0.4 * rng.random() for _ in range(6)]
    knock = [0.0] * n
    ring = 5.5 * firing_hz if firing_hz < 100 else 3.2 * firing_hz
    decay = 10.0 / period
    for k in range(firing_hz):
        start = k * period
        s = strengths[k % 6]
        for j in range(int(period * 3)):
            i = int(start) + j
            t = (i - start) / RATE
            v = s * math.exp(-j * decay * 0.33) * math.sin(TAU * ring * t)
            knock[i % n] += v
    thump = [0.0] * n
    for i in range(n):
        ph = TAU * firing_hz * i / RATE
        thump[i] = math.sin(ph) + 0.45 * math.sin(2 * ph + 0.7) + 0.2 * math.sin(3 * ph + 1.9) + 0.12 * math.sin(ph / 2 + 0.3) * 0
    hiss = periodic_noise(n, rng, 2500 + 3000 * brightness)
    hiss = [h * (0.6 + 0.4 * math.sin(TAU * firing_hz * i / RATE)) for i, h in enumerate(hiss)]
    body = mix(scaled(lowpass(knock, 900 + 2200 * brightness, loop=True), 0.9), scaled(thump, 0.8), scaled(hiss, roughness))
    return lowpass(body, 1800 + 4000 * brightness, loop=True)


def horn():
    """A truck's air horn: two reedy tones a minor third apart, with a breath of attack."""
    n = seconds(0.7)
    env = envelope(n, 0.03, 0.12)
    out = [0.0] * n
    for f in (311.1, 370.0):
        for k in range(1, 14):
            amp = 1.0 / k if k % 2 else 0.7 / k
            for i in range(n):
                out[i] += amp * math.sin(TAU * f * k * i / RATE + 0.3 * k)
    out = mix(scaled(bandpass(out, 900, 0.9), 1.0), scaled(lowpass(out, 700), 0.5))
    return [v * e for v, e in zip(out, env)]


def crane_motor():
    """Two seconds of the crane's hydraulic pump: a hum, a whine that wavers, gears ticking."""
    rng = random.Random(31)
    n = seconds(2.0)
    out = [0.0] * n
    for i in range(n):
        t = i / RATE
        hum = math.sin(TAU * 100 * t) + 0.5 * math.sin(TAU * 200 * t) + 0.25 * math.sin(TAU * 300 * t)
        whine = math.sin(TAU * 820 * t + 6 * math.sin(TAU * 2 * t)) * (0.6 + 0.2 * math.sin(TAU * 3 * t))
        out[i] = 0.5 * hum + 0.25 * whine
    ticks = [0.0] * n
    clicks = noise(n, rng)
    for k in range(50):  # 25 a second
        at = k * n // 50
        for j in range(seconds(0.006)):
            ticks[(at + j) % n] += clicks[(at + j) % n] * math.exp(-j / 40)
    grind = periodic_noise(n, rng, 600)
    return mix(out, scaled(bandpass(ticks, 2400, 2, loop=True), 1.2), scaled(grind, 1.5))


def sand_pour():
    """Two seconds of sand running off the bucket: thousands of grains ticking over a soft
    rush. Grains that run past the end land at the start, so the loop has no seam."""
    rng = random.Random(47)
    n = seconds(2.0)
    grains = [0.0] * n
    for _ in range(2600):
        at = int(rng.random() * n)
        amp = rng.random() ** 2
        length = 40 + int(rng.random() * 200)
        hz = 1500 + rng.random() * 5000
        for j in range(length):
            grains[(at + j) % n] += amp * math.sin(TAU * hz * j / RATE) * math.exp(-j / (length / 4))
    rush = periodic_noise(n, rng, 1200)
    rush = [r * (1 + 0.3 * math.sin(TAU * 1.5 * i / RATE)) for i, r in enumerate(rush)]
    return mix(scaled(highpass(grains, 900, loop=True), 0.6), scaled(rush, 3.0))


def water():
    """Two seconds of a hose's jet: a bright hiss that surges and a splashing underneath."""
    rng = random.Random(59)
    n = seconds(2.0)
    raw = noise(n, rng)
    hiss = bandpass(raw, 3200, 0.7, loop=True)
    splash = periodic_noise(n, rng, 400)
    out = [0.0] * n
    for i in range(n):
        t = i / RATE
        surge = 1 + 0.2 * math.sin(TAU * 3 * t) + 0.12 * math.sin(TAU * 5 * t + 1)
        out[i] = hiss[i] * surge + 2.5 * splash[i] * (1 + 0.4 * math.sin(TAU * 2 * t + 2))
    return out


def impact():
    """A hard knock on a truck: a thud that drops in pitch, a crunch, and sheet metal ringing."""
    rng = random.Random(67)
    n = seconds(0.6)
    out = [0.0] * n
    ph = 0.0
    for i in range(n):
        t = i / RATE
        ph += TAU * (45 + 70 * math.exp(-25 * t)) / RATE
        out[i] = 1.2 * math.sin(ph) * math.exp(-9 * t)
    crunch = lowpass(noise(n, rng), 2500)
    for i in range(n):
        out[i] += 1.4 * crunch[i] * math.exp(-i / RATE * 30)
    for hz, decay, amp in ((523, 9, 0.25), (1337, 14, 0.18), (2213, 20, 0.12), (3127, 26, 0.08)):
        for i in range(n):
            t = i / RATE
            out[i] += amp * math.sin(TAU * hz * t) * math.exp(-decay * t)
    env = envelope(n, 0.001, 0.08)
    return [v * e for v, e in zip(out, env)]


def ui_click():
    """A short, soft tick for a button under a finger."""
    rng = random.Random(71)
    n = seconds(0.045)
    out = [0.0] * n
    tick = bandpass(noise(n, rng), 3500, 1.5)
    for i in range(n):
        t = i / RATE
        out[i] = math.sin(TAU * 1900 * t) * math.exp(-t * 180) + 0.5 * tick[i] * math.exp(-t * 400)
    env = envelope(n, 0.0005, 0.01)
    return [v * e for v, e in zip(out, env)]


def beep(hz, length, decay):
    """A countdown beep: a soft square tone that fades a little as it sounds."""
    n = seconds(length)
    env = envelope(n, 0.004, 0.04)
    out = [0.0] * n
    for i in range(n):
        t = i / RATE
        ph = TAU * hz * t
        out[i] = env[i] * math.exp(-decay * t) * (math.sin(ph) + 0.3 * math.sin(3 * ph) + 0.12 * math.sin(5 * ph))
    return out


def delivery_chime():
    """A load delivered: three rising bell notes and the octave, each ringing under the next."""
    n = seconds(1.4)
    out = [0.0] * n
    for k, hz in enumerate((659.25, 830.61, 987.77, 1318.5)):
        start = seconds(0.11 * k)
        for i in range(start, n):
            t = (i - start) / RATE
            index = 2.2 * math.exp(-5 * t)
            bell = math.sin(TAU * hz * t + index * math.sin(TAU * hz * 1.41 * t))
            out[i] += 0.5 * bell * math.exp(-3.5 * t) * min(1.0, t / 0.002)
    env = envelope(n, 0.0, 0.1)
    return [v * e for v, e in zip(out, env)]


def siren():
    """The fire truck's two-tone siren, two seconds; each half second holds a whole number of
    cycles of its tone, so the tone changes and the loop fall on zero crossings."""
    n = seconds(2.0)
    half = RATE // 2
    out = [0.0] * n
    for i in range(n):
        hz = (960, 770)[(i // half) % 2]
        ph = TAU * hz * (i % half) / RATE
        out[i] = math.sin(ph) + 0.35 * math.sin(2 * ph) + 0.2 * math.sin(3 * ph)
    return lowpass(out, 3000, loop=True)


def skid():
    """A second of tyre squeal: a narrow band of noise that wavers around 1.8 kHz."""
    rng = random.Random(83)
    n = RATE
    raw = noise(n, rng)
    squeal = bandpass(raw, 1800, 12, loop=True)
    out = [0.0] * n
    for i in range(n):
        t = i / RATE
        out[i] = squeal[i] * 4 + 0.25 * math.sin(TAU * 1800 * t + 3 * math.sin(TAU * 7 * t))
    return mix(out, scaled(bandpass(raw, 600, 0.8, loop=True), 0.4))


def town_ambience():
    """Eight seconds of a quiet street: the rumble of distant traffic, a car passing, birds."""
    rng = random.Random(97)
    n = seconds(8.0)
    rumble = periodic_noise(n, rng, 180)
    rumble = scaled(rumble, 6)
    swish = bandpass(noise(n, rng), 900, 0.6, loop=True)
    out = [0.0] * n
    for i in range(n):
        t = i / RATE
        passing = math.exp(-((t - 4.2) / 0.9) ** 2)  # the car passes at 4.2 s
        out[i] = rumble[i] * (1 + 0.2 * math.sin(TAU * t / 8)) + 0.5 * swish[i] * passing
    for at, hz in ((0.7, 3400), (1.1, 3900), (3.4, 3100), (5.9, 3600), (6.2, 4100)):
        start, length = seconds(at), seconds(0.14)
        for j in range(length):
            t = j / RATE
            f = hz + 1500 * math.sin(TAU * 11 * t)
            out[start + j] += 0.08 * math.sin(TAU * f * t) * math.sin(math.pi * j / length) ** 2
    return out


# ------------------------------------------------------------------------------ the catalogue

def music(notes):
    return ("music", notes)


def stinger(notes):
    return ("sting", notes)


def effect(make, loop):
    return ("effect", make, loop)


# Name (the clip the scenes name, and assets/sounds/NAME.ogg) -> how it is made. The engine's
# bands are named by the revs they were made at (firing rate = rpm / 60 x 3 for six cylinders).
SOUNDS = {
    "menu_music": music("menu_theme.notes"),
    "race_music": music("race_theme.notes"),
    "win_sting": stinger("win_sting.notes"),
    "lose_sting": stinger("lose_sting.notes"),
    "engine_idle": effect(lambda: engine(36, 0.0, 0.15, 11), True),   # 720 rpm
    "engine_low": effect(lambda: engine(72, 0.25, 0.2, 12), True),    # 1440 rpm
    "engine_mid": effect(lambda: engine(120, 0.5, 0.3, 13), True),    # 2400 rpm
    "engine_high": effect(lambda: engine(180, 0.8, 0.4, 14), True),   # 3600 rpm
    "horn": effect(horn, False),
    "crane_motor": effect(crane_motor, True),
    "sand_pour": effect(sand_pour, True),
    "water": effect(water, True),
    "impact": effect(impact, False),
    "ui_click": effect(ui_click, False),
    "countdown_beep": effect(lambda: beep(880, 0.22, 2.0), False),
    "start": effect(lambda: beep(1760, 0.7, 3.0), False),
    "delivery_chime": effect(delivery_chime, False),
    "siren": effect(siren, True),
    "skid": effect(skid, True),
    "town_ambience": effect(town_ambience, True),
}


# ------------------------------------------------------------------------------ level, files

def loudness_db(x):
    """The power of the louder 50 ms windows (those within 20 dB of the loudest) in dB of full
    scale: a short one-shot and a long loop that sound as loud measure alike."""
    w = seconds(0.05)
    powers = [sum(v * v for v in x[i:i + w]) / w for i in range(0, max(1, len(x) - w + 1), w)]
    top = max(powers) if powers else 0
    if top <= 0:
        return -200.0
    kept = [p for p in powers if p >= top * 0.01]
    return 10 * math.log10(sum(kept) / len(kept))


def normalised(x, kind):
    gain = 10 ** ((LOUDNESS[kind] - loudness_db(x)) / 20)
    peak = max(abs(v) for v in x)
    gain = min(gain, PEAK_LIMIT / peak)
    return [v * gain for v in x]


def pcm16(x):
    return struct.pack("<%dh" % len(x), *(max(-32767, min(32767, int(round(v * 32767)))) for v in x))


def encode(pcm, quality, path, work):
    wav = os.path.join(work, "sound.wav")
    with wave.open(wav, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm)
    # A fixed stream serial: the same samples give the same file.
    subprocess.run(["oggenc", "-Q", "-q", str(quality), "--serial", "1", "-o", path, wav], check=True)


def ogg_facts(data):
    """(sample rate, channels, samples) from an Ogg Vorbis file's identification header and its
    last page's granule position; None when the bytes are not one."""
    if len(data) < 58 or data[:4] != b"OggS" or data[28:35] != b"\x01vorbis":
        return None
    channels = data[39]
    rate = struct.unpack("<I", data[40:44])[0]
    last = data.rfind(b"OggS")
    if last < 0 or last + 14 > len(data):
        return None
    granule = struct.unpack("<q", data[last + 6:last + 14])[0]
    return rate, channels, granule


# How a source becomes its file, beyond the source itself: changing any of it makes every file
# of that kind stale. Raise RENDERING when the rendering or cutting code changes.
RENDERING = 2
FLUID_GAIN = "0.6"


def recipe(kind):
    return repr((RENDERING, kind, LOUDNESS[kind], QUALITY[kind], PEAK_LIMIT, RATE, FLUID_GAIN)).encode()


def make_source(name, work, fluid):
    """(source digest, the samples or None): the digest covers the source (the MIDI bytes, or the
    synthesised samples) and its recipe; the samples are made only when `fluid` allows
    fluidsynth (music) or always (effects)."""
    entry = SOUNDS[name]
    if entry[0] in ("music", "sting"):
        piece = parse_notes(os.path.join(NOTES, entry[1]))
        midi = midi_file(piece, 3 if entry[0] == "music" else 1)
        digest = hashlib.sha256(recipe(entry[0]) + midi).hexdigest()
        if not fluid:
            return digest, None
        rendered = render_midi(midi, work)
        samples = music_loop(piece, rendered) if entry[0] == "music" else sting(rendered)
        return digest, samples
    samples = entry[1]()
    return hashlib.sha256(recipe(entry[0]) + pcm16(samples)).hexdigest(), samples


def record(name, source_digest, ogg):
    facts = ogg_facts(ogg)
    entry = SOUNDS[name]
    return {"file": name + ".ogg", "kind": entry[0], "loop": entry[0] == "music" or (entry[0] == "effect" and entry[2]),
            "source": source_digest, "ogg": hashlib.sha256(ogg).hexdigest(),
            "rate": facts[0] if facts else None, "channels": facts[1] if facts else None,
            "seconds": round(facts[2] / facts[0], 3) if facts and facts[0] else None}


def manifest_text(records):
    return json.dumps({"sounds": records}, indent=1) + "\n"


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="write nothing; fail naming a stale, changed or missing file")
    parser.add_argument("--root", default=REPOSITORY, help="repository root (default: this one)")
    parser.add_argument("--only", default="", help="make only these sounds (comma-separated names)")
    args = parser.parse_args(argv)
    folder = os.path.join(args.root, "assets", "sounds")
    manifest_path = os.path.join(args.root, MANIFEST)
    try:
        with open(manifest_path, encoding="utf-8") as f:
            old = {r["file"]: r for r in json.load(f)["sounds"]}
    except FileNotFoundError:
        old = None
    except (OSError, ValueError, KeyError, TypeError):
        old = {}
    only = set(filter(None, args.only.split(",")))
    unknown = only - set(SOUNDS)
    if unknown:
        parser.error("no sound named " + ", ".join(sorted(unknown)))
    work = tempfile.mkdtemp(prefix="wr-sounds-")
    try:
        records, stale = [], []
        if old is None:
            if args.check:
                stale.append(MANIFEST + " is missing")
            old = {}
        for name in SOUNDS:
            path = os.path.join(folder, name + ".ogg")
            rel = "assets/sounds/" + name + ".ogg"
            try:
                with open(path, "rb") as f:
                    ogg = f.read()
            except FileNotFoundError:
                ogg = None
            was = old.get(name + ".ogg")
            if args.check:
                digest, _ = make_source(name, work, fluid=False)
                if ogg is None:
                    stale.append(rel + " is missing")
                    continue
                now = record(name, digest, ogg)
                if ogg_facts(ogg) is None:
                    stale.append(rel + " is not an Ogg Vorbis file")
                elif was is None and old:
                    stale.append(rel + " is not in " + MANIFEST)
                elif was is not None and was["source"] != digest:
                    stale.append(rel + " is stale: its source changed")
                elif was is not None and was != now:
                    stale.append(rel + " differs from the file the tool wrote")
                records.append(now)
                continue
            redo = not only or name in only
            if not redo and ogg is not None and was is not None:
                records.append(was)
                continue
            digest, samples = make_source(name, work, fluid=True)
            if ogg is not None and was is not None and was["source"] == digest and was == record(name, digest, ogg):
                records.append(was)  # unchanged: the file stays byte for byte
                continue
            os.makedirs(folder, exist_ok=True)
            encode(pcm16(normalised(samples, SOUNDS[name][0])), QUALITY[SOUNDS[name][0]], path, work)
            with open(path, "rb") as f:
                records.append(record(name, digest, f.read()))
            print("wrote " + rel)
        text = manifest_text(records)
        try:
            with open(manifest_path, encoding="utf-8") as f:
                current = f.read()
        except FileNotFoundError:
            current = None
        if args.check:
            if current != text and not stale:
                stale.append(MANIFEST + " differs from what the tool gives")
            for line in stale:
                print("%s: run python3 tools/sound_tool.py" % line, file=sys.stderr)
            return 1 if stale else 0
        if current != text:
            with open(manifest_path, "w", encoding="utf-8") as f:
                f.write(text)
            print("wrote " + MANIFEST)
        return 0
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    sys.exit(main())
