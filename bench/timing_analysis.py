"""What bench/beat-timing reads from a run: the sound servers' logs and a timed recording.

Times of keys and clicks meet on one clock: a recording's frames are placed on the steady clock
by the times its chunks arrived (ClockMap), and the keys are timed on the steady clock when
xdotool sends them. Python standard library only.
"""

import os
import re
import sys
from dataclasses import dataclass, field

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tests", "e2e"))
from timed import ClockMap, Keyed  # noqa: E402,F401

RATE = 48000
ONE_FRAME_MS = 1000.0 / RATE
# A click that starts this long after its key was handled was already on its way: Stop and a
# tempo change must not let one through.
LATE_AFTER_KEY_MS = 30.0


# ---- sound server logs ----

_PIPEWIRE_UNDERRUN = re.compile(r"\] (0x[0-9a-f]+): \[([^\]]*)\] underrun read:(\d+) avail:-?\d+ max:")


def underruns(log_text):
    """Underruns of playback streams beyond each stream's start, in a PulseAudio or a
    pipewire-pulse debug log.

    PulseAudio logs "Implicit underrun" once each time a stream that has played runs dry.
    pipewire-pulse logs every cycle in which a playback stream lacks data, naming the stream
    and its read position: the lines of one stream at one position are one underrun, and those
    at position 0 are the stream waiting for its first data."""
    count = 0
    seen = set()
    for line in log_text.splitlines():
        if "Implicit underrun of" in line:
            count += 1
            continue
        match = _PIPEWIRE_UNDERRUN.search(line)
        if match:
            stream, _, read = match.groups()
            if read != "0" and (stream, read) not in seen:
                seen.add((stream, read))
                count += 1
    return count


class LogWindow:
    """The part of a log written between mark() and text()."""

    def __init__(self, path):
        self.path = path
        self.start = 0

    def mark(self):
        with open(self.path, "rb") as log:
            log.seek(0, 2)
            self.start = log.tell()

    def text(self):
        with open(self.path, "rb") as log:
            log.seek(self.start)
            return log.read().decode(errors="replace")


# ---- what the keys did ----

@dataclass
class ScenarioFigures:
    first_click_after_start_ms: list = field(default_factory=list)  # minus the period
    start_grid_deviation_ms: list = field(default_factory=list)  # largest, per stretch
    after_stop_ms: list = field(default_factory=list)  # latest click start after each Stop
    late_after_stop: int = 0  # clicks that started more than LATE_AFTER_KEY_MS after a Stop
    old_grid_clicks: int = 0  # clicks of the old grid after a tempo change
    first_click_after_tempo_ms: list = field(default_factory=list)  # minus the new period


def _grid_deviation(times_ms, period_ms):
    """Largest distance of a click from the least-squares grid of the given period's beats."""
    if len(times_ms) < 3:
        return None
    beats = [round((t - times_ms[0]) / period_ms) for t in times_ms]
    n = len(times_ms)
    mean_b, mean_t = sum(beats) / n, sum(times_ms) / n
    sxx = sum((b - mean_b) ** 2 for b in beats)
    slope = sum((b - mean_b) * (t - mean_t) for b, t in zip(beats, times_ms)) / sxx
    return max(abs(t - (mean_t + (b - mean_b) * slope)) for b, t in zip(beats, times_ms))


def scenario(keys, click_times):
    """Checks Start, Stop and tempo changes against the clicks heard (steady-clock seconds).

    The keys come in the order sent; the beat plays from each "start" to the next "stop"."""
    figures = ScenarioFigures()
    clicks = sorted(click_times)
    for i, key in enumerate(keys):
        following = keys[i + 1].at if i + 1 < len(keys) else float("inf")
        between = [c for c in clicks if key.at < c < following]
        after_ms = [(c - key.at) * 1000.0 for c in between]
        if key.what == "stop":
            late = max(after_ms, default=0.0)
            figures.after_stop_ms.append(late)
            figures.late_after_stop += sum(1 for a in after_ms if a > LATE_AFTER_KEY_MS)
        elif key.what in ("start", "tempo"):
            if not after_ms:
                continue
            if key.what == "tempo":
                # The countdown restarts: nothing sounds until one new period has passed.
                figures.old_grid_clicks += sum(
                    1 for a in after_ms if LATE_AFTER_KEY_MS < a < key.period_ms - LATE_AFTER_KEY_MS)
                on_grid = [a for a in after_ms if a >= key.period_ms - LATE_AFTER_KEY_MS]
                if on_grid:
                    figures.first_click_after_tempo_ms.append(on_grid[0] - key.period_ms)
            else:
                figures.first_click_after_start_ms.append(after_ms[0] - key.period_ms)
                deviation = _grid_deviation(after_ms, key.period_ms)
                if deviation is not None:
                    figures.start_grid_deviation_ms.append(deviation)
    return figures


def sound_onset(signal, start, length, fraction=0.1, before=4800):
    """First frame from `start` where a sound begins: its level reaches `fraction` of the peak
    of the `length` frames from there, and three times the level of the `before` frames ahead
    of `start` (the tail of an earlier sound). None when nothing begins."""
    segment = signal[start:start + length]
    peak = max((abs(s) for s in segment), default=0.0)
    tail = max((abs(s) for s in signal[max(0, start - before):start]), default=0.0)
    level = max(fraction * peak, 3.0 * tail)
    if peak < 1e-4 or peak < level:
        return None
    for k, s in enumerate(segment):
        if abs(s) >= level:
            return start + k
    return None


# ---- pass or fail ----

def holds(fit, period_ms, underrun_count):
    """The beat's failures in one recording, as words; empty when it holds."""
    failed = []
    if underrun_count:
        failed.append("underruns")
    if fit is None:
        return failed + ["no beat"]
    if fit.missing:
        failed.append("missed clicks")
    if fit.max_deviation_ms > ONE_FRAME_MS:
        failed.append("deviation")
    if abs(fit.period_ms - period_ms) > period_ms * 1e-5:
        failed.append("period")
    return failed
