"""Finds the beat clicks in a recording and tells the accent from the normal beat.

Each click is located by cross-correlating the recording with the two beat sounds around the
point where the signal first rises above a threshold; the peak of the correlation, refined by a
parabola through its neighbours, gives the onset to a fraction of a sample. A click rendered
sample-exact correlates symmetrically, so its onset comes out on a whole sample. The sound that
correlates better (normalised) names the click: freshtick is the accent, freshtock the normal
beat. Python standard library only.
"""

import array
import math
import operator
import statistics
import sys
import wave
from dataclasses import dataclass

RATE = 48000


@dataclass
class Onset:
    frame: float  # onset in samples from the start of the recording, sub-sample precision
    accent: bool  # freshtick (True) or freshtock (False)
    gain: float  # the click's level relative to the sound file (1.0 = as recorded)
    score: float  # normalised correlation with the chosen sound, 1.0 = identical

    @property
    def ms(self):
        return self.frame * 1000.0 / RATE


@dataclass
class GridFit:
    period_ms: float  # slope of the least-squares line through the onsets
    median_period_ms: float  # median of the intervals, each divided by the beats it spans
    interval_sd_ms: float  # standard deviation of the intervals between neighbours
    max_deviation_ms: float  # largest distance of an onset from the fitted line
    intervals_ms: list
    missing: int  # beats of the fitted grid where no click was found


def read_wav(path):
    """The samples of a 16-bit mono WAV file as floats in -1..1."""
    with wave.open(str(path), "rb") as wav:
        if wav.getsampwidth() != 2 or wav.getnchannels() != 1:
            raise ValueError(f"{path}: expected 16-bit mono")
        samples = array.array("h", wav.readframes(wav.getnframes()))
    if sys.byteorder == "big":
        samples.byteswap()
    return [s / 32768.0 for s in samples]


def read_raw_float(path, channels=2):
    """The first channel of a raw float32 little-endian recording (parec --raw)."""
    samples = array.array("f")
    with open(path, "rb") as raw:
        data = raw.read()
    usable = len(data) - len(data) % (4 * channels)
    samples.frombytes(data[:usable])
    if sys.byteorder == "big":
        samples.byteswap()
    return samples[0::channels]


def _dot(a, b):
    return math.fsum(map(operator.mul, a, b))


class Detector:
    def __init__(self, accent_sound, normal_sound):
        self.templates = ((True, list(accent_sound)), (False, list(normal_sound)))
        self.energy = {accent: _dot(t, t) for accent, t in self.templates}

    def find(self, signal, threshold=0.2, refractory_ms=45.0, search_before=64):
        """Onsets of the clicks louder than `threshold` times the recording's peak.

        A click is only looked for `refractory_ms` after the previous one, past its own tail.
        """
        peak = max((abs(s) for s in signal), default=0.0)
        if peak == 0.0:
            return []
        level = threshold * peak
        refractory = int(refractory_ms * RATE / 1000)
        onsets = []
        i = 0
        # A click cut off by the end of the recording cannot be placed or named.
        n = len(signal) - max(len(t) for _, t in self.templates)
        while i < n:
            if abs(signal[i]) < level:
                i += 1
                continue
            onset = self._locate(signal, i, search_before)
            if onset is not None:
                onsets.append(onset)
            i = max(i, int(onset.frame) if onset else i) + refractory
        return onsets

    def _locate(self, signal, crossing, search_before):
        best = None
        for accent, template in self.templates:
            length = len(template)
            first = max(0, crossing - search_before)
            last = min(crossing + 4, len(signal) - length)
            if last < first:
                continue
            dots = {lag: _dot(signal[lag:lag + length], template) for lag in range(first, last + 1)}
            lag = max(dots, key=dots.get)
            segment = signal[lag:lag + length]
            norm = math.sqrt(_dot(segment, segment) * self.energy[accent])
            score = dots[lag] / norm if norm > 0 else 0.0
            if best is None or score > best[0]:
                best = (score, accent, lag, dots, template)
        if best is None:
            return None
        score, accent, lag, dots, template = best
        frame = lag + _parabola_offset(signal, template, lag, dots)
        return Onset(frame=frame, accent=accent, gain=dots[lag] / self.energy[accent], score=score)


def _parabola_offset(signal, template, lag, dots):
    length = len(template)

    def at(k):
        if k in dots:
            return dots[k]
        if k < 0 or k + length > len(signal):
            return None
        return _dot(signal[k:k + length], template)

    left, right = at(lag - 1), at(lag + 1)
    if left is None or right is None:
        return 0.0
    curvature = left - 2.0 * dots[lag] + right
    if curvature >= 0.0:
        return 0.0
    return 0.5 * (left - right) / curvature


def fit_grid(onsets, period_hint_ms=None):
    """Fits onset = a + n * period by least squares, n the beat number of each onset.

    Beat numbers count the hint's periods (the median interval when none is given) in each
    interval, so a missed click leaves a gap instead of bending the fit. A gap in the sound only
    ever delays a click, so up to three quarters of a period late still counts as the next beat.
    """
    times = [o.ms if isinstance(o, Onset) else float(o) for o in onsets]
    if len(times) < 3:
        raise ValueError("need at least three clicks to fit a grid")
    intervals = [b - a for a, b in zip(times, times[1:])]
    hint = period_hint_ms or sorted(intervals)[len(intervals) // 2]
    beats = [0]
    for interval in intervals:
        beats.append(beats[-1] + max(1, math.floor(interval / hint + 0.25)))
    count = len(times)
    mean_n = sum(beats) / count
    mean_t = sum(times) / count
    sxx = sum((n - mean_n) ** 2 for n in beats)
    period = sum((n - mean_n) * (t - mean_t) for n, t in zip(beats, times)) / sxx
    start = mean_t - period * mean_n
    deviations = [t - (start + n * period) for n, t in zip(beats, times)]
    mean_i = sum(intervals) / len(intervals)
    sd = math.sqrt(sum((x - mean_i) ** 2 for x in intervals) / len(intervals))
    return GridFit(
        period_ms=period,
        median_period_ms=statistics.median(
            (b - a) / (m - n) for a, b, n, m in zip(times, times[1:], beats, beats[1:])),
        interval_sd_ms=sd,
        max_deviation_ms=max(abs(d) for d in deviations),
        intervals_ms=intervals,
        missing=beats[-1] + 1 - count,
    )


def main(argv):
    """onsets.py RECORDING.raw ACCENT.wav NORMAL.wav: prints one line per click."""
    if len(argv) != 4:
        print(main.__doc__, file=sys.stderr)
        return 2
    detector = Detector(read_wav(argv[2]), read_wav(argv[3]))
    onsets = detector.find(read_raw_float(argv[1]))
    previous = None
    for onset in onsets:
        gap = "" if previous is None else f"{onset.ms - previous:10.3f}"
        print(f"{onset.ms:12.3f} {'accent' if onset.accent else 'normal'} "
              f"gain {onset.gain:.3f} score {onset.score:.3f} {gap}")
        previous = onset.ms
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
