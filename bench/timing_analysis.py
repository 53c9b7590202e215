"""What bench/beat-timing reads from a run: the sound servers' logs and a timed recording.

Times of keys and clicks meet on one clock: a recording's frames are placed on the steady clock
by the times its chunks arrived (ClockMap), and the keys are timed on the steady clock when
xdotool sends them. Python standard library only.
"""

import bisect
import re
from dataclasses import dataclass, field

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


# ---- one clock for keys and sound ----

class ClockMap:
    """Places frames of a recording on the steady clock.

    A chunk ending at frame f cannot arrive before the sink has played f, so the earliest
    arrivals relative to their frames mark when the sink played them; later arrivals were only
    held up on the way. The earliest is taken over the second that follows each frame: where
    the chunks come later for good from some point on (a PipeWire graph that settles anew, or a
    sink that skipped ahead), the mapping moves from there on."""

    WINDOW_S = 1.0

    def __init__(self, arrivals, rate=RATE):
        """arrivals: (frames received so far, steady-clock seconds when they had arrived)."""
        if not arrivals:
            raise ValueError("no chunk arrived")
        self.rate = rate
        self._frames = [frames for frames, _ in arrivals]
        self._offsets = [t - frames / rate for frames, t in arrivals]
        late = sorted(o - self._offset(f) for f, o in zip(self._frames, self._offsets))
        # How much later than the earliest the typical chunk came: the map's uncertainty.
        self.spread_ms = late[len(late) // 2] * 1000.0
        # How far the mapping stepped while recording; counted from half a second in, past the
        # graph settling on the recorder's latency.
        self.stepped_ms = (self._offset(self._frames[-1]) - self._offset(rate // 2)) * 1000.0

    def _offset(self, frame):
        window = self.WINDOW_S * self.rate
        # The last second of the recording shares one window.
        frame = min(frame, self._frames[-1] - window)
        first = bisect.bisect_left(self._frames, frame)
        last = bisect.bisect_right(self._frames, frame + window)
        return min(self._offsets[first:max(last, first + 1)])

    def seconds(self, frame):
        return frame / self.rate + self._offset(frame)

    def frame(self, seconds):
        frame = (seconds - min(self._offsets)) * self.rate
        for _ in range(3):  # the offset changes only where the chunks came later for good
            frame = (seconds - self._offset(frame)) * self.rate
        return frame


# ---- what the keys did ----

@dataclass
class Keyed:
    """A key or button press, and when it was sent (steady-clock seconds)."""
    what: str  # "start", "stop", "tempo", "note"
    at: float
    period_ms: float = 0.0  # the timer's period from then on, for "start" and "tempo"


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
