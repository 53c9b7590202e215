"""What the musician does before a beat, placed against the clicks heard on the real program.

    input_timing_test.py CASE --program build/bin/brevola --resources resources
                         [--server pulseaudio|pipewire] [--user nobody] [--trials N]

Each case starts the program on a private display and sound server, records the sink with the
arrival time of every chunk (so clicks and inputs meet on one clock), sends its inputs through
XTest aimed at a phase before a beat, and then checks each input against the next click heard:
an input that comes at least ACTS_BEFORE_MS before a click acts on that click, and no two clicks
come closer than the shortest period in play minus the sink's latency. Exits 77 (skipped) when
the machine cannot start Xvfb or the sound server.
"""

import argparse
import os
import random
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_test  # noqa: E402
import onsets  # noqa: E402
import session as sessions  # noqa: E402
import timed  # noqa: E402

# An input this long before a click is heard acts on it (PulseAudio; on PipeWire the sink's
# latency comes on top, LATENCY_MS).
ACTS_BEFORE_MS = {"pulseaudio": 50.0, "pipewire": 65.0}
# What the sink holds that no one can take back: two clicks may come this much closer than the
# shortest period in play.
LATENCY_MS = {"pulseaudio": 15.0, "pipewire": 40.0}
FIRST_START_TOLERANCE_MS = 10.0

# Control centres in the main window's content area, from its layout.
ACCENT_BUTTON = lambda k: (61 + 22 * (k % 8) + 11, 481 + 16 * (k // 8) + 8)  # noqa: E731
# The volume slider keeps to the bottom edge, which comes 28 pixels up from the layout's height
# once the window has one row of accent buttons.
VOLUME_SLIDER = (19, 567 - 28 + 16, 261)  # left, centre line, width
TEMPO_SLIDER = (19, 360 + 16, 261)
PANEL_PIXEL = (21, 16)  # inside Rectangle1, clear of the beat number


class Run:
    """The program on a session, recorded, with a timed input driver."""

    def __init__(self, session, args, tag):
        self.session, self.args = session, args
        self.recording = timed.TimedRecording(session, os.path.join(session.root, f"{tag}.raw"),
                                              latency_ms=5)
        time.sleep(0.5)
        env = {}
        argv = [args.program]
        if args.user:
            user = timed.User(args.user)
            env = user.prepare(session)
            argv = user.argv(argv)
        self.process = session.spawn(argv, log_name=f"brevola-{tag}.log", extra_env=env)
        self.window = session.find_window(e2e_test.MAIN_WINDOW)
        self.drive = timed.Driver(session, self.window)
        self._origin = None

    def origin(self):
        if self._origin is None:
            self._origin = e2e_test.content_origin(self.session, self.window)
        return self._origin

    def at(self, control):
        left, top = self.origin()
        return left + control[0], top + control[1]

    def keys(self, *keys):
        for key in keys:
            self.drive.key("setup", key)
            time.sleep(0.03)

    def panel_is_red(self):
        x, y = PANEL_PIXEL
        _, _, rows = self.session.pixels(self.window)
        wx, wy, _, _, _ = self.session.placement(self.window)
        left, top = self.origin()
        row = rows[top - wy + y]
        pixel = row[3 * (left - wx + x):3 * (left - wx + x) + 3]
        return pixel[0] > 200 and pixel[1] < 60

    def clicks(self):
        """Every click heard: (steady-clock seconds, onset)."""
        self.recording.stop()
        self.drive.close()
        clock = self.recording.clock()
        found = onsets.Detector(
            onsets.read_wav(os.path.join(self.args.resources, "freshtick.wav")),
            onsets.read_wav(os.path.join(self.args.resources, "freshtock.wav"))).find(
                onsets.read_raw_float(self.recording.path), threshold=0.05)
        return [(clock.seconds(o.frame), o) for o in found]


def wait_until(t):
    while True:
        left = t - time.monotonic()
        if left <= 0:
            return
        time.sleep(min(left, 0.002) if left < 0.01 else left - 0.008)


def next_click(clicks, t):
    """The first click after t, and its index; (None, None) when none."""
    for i, (at, onset) in enumerate(clicks):
        if at > t:
            return i, onset
    return None, None


def ms_to_next(clicks, t):
    i, _ = next_click(clicks, t)
    return None if i is None else (clicks[i][0] - t) * 1000.0


def closest_pair(clicks, since, until):
    times = [at for at, _ in clicks if since <= at <= until]
    gaps = [(b - a) * 1000.0 for a, b in zip(times, times[1:])]
    return min(gaps, default=None)


class Outcome:
    def __init__(self, what):
        self.what, self.rows, self.failures = what, [], []

    def add(self, lead_ms, ok, note=""):
        self.rows.append((lead_ms, ok, note))
        if not ok:
            self.failures.append(f"{lead_ms:.1f} ms before the click: {note}")

    def report(self):
        counted = len(self.rows)
        print(f"{self.what}: {len(self.failures)} of {counted} failed")
        for lead, ok, note in self.rows:
            print(f"  {lead:7.1f} ms  {'ok ' if ok else 'BAD'} {note}")
        if self.failures:
            raise AssertionError(f"{self.what}: " + "; ".join(self.failures))


def aim(start_at, period_ms, beat, before_ms):
    """The time `before_ms` before beat `beat` (1: the first after Start) of a Start at start_at."""
    return start_at + (beat * period_ms - before_ms) / 1000.0


def started(run, period_ms):
    """Starts the beat with space and plays one beat; the time Start was sent."""
    run.drive.key("start", "space", period_ms)
    return run.drive.sent[-1].at


# ---- cases ----

def first_start(session, args, what, wait_s, resume_ms=None):
    """The first beat after the first Start after launch, pressed wait_s after the window shows:
    one period after the press, by key and by a click on Start. With resume_ms the sink is
    suspended at the press and resumes that much later, as an idle sink does for a new stream."""
    out = Outcome(what)
    for how in ("key", "click"):
        run = Run(session, args, f"first-start-{how}")
        time.sleep(wait_s)
        if resume_ms is not None:
            session.run("pactl", "suspend-sink", sessions.SINK, "1")
        if how == "key":
            run.drive.key("start", "space")
        else:
            x, y = run.at(e2e_test.START_BUTTON)
            run.drive.move("aim", x, y)
            time.sleep(0.2)
            run.drive.button("press", True)
            run.drive.button("start", False)
        if resume_ms is not None:
            wait_until(run.drive.sent[-1].at + resume_ms / 1000.0)
            session.run("pactl", "suspend-sink", sessions.SINK, "0")
        time.sleep(1.2)
        run.keys("space")
        sent = run.drive.sent[[k.what for k in run.drive.sent].index("start")]
        clicks = run.clicks()
        # The program counts from the X server's stamp on the press, which lies between the
        # send and the moment the driver knew it was taken: measured from the send.
        late = ms_to_next(clicks, sent.before)
        late = None if late is None else late - 500.0
        spread = (sent.at - sent.before) * 1000.0
        out.add(late if late is not None else float("nan"),
                late is not None and abs(late) <= FIRST_START_TOLERANCE_MS,
                f"by {how}, sent {spread:.1f} ms before the driver knew")
        run.process.terminate()
        run.process.wait()
    out.report()


def case_first_start(session, args, rng):
    first_start(session, args, "first beat after the first Start, minus one period", 0.3)


def case_first_start_resumed(session, args, rng):
    """Start pressed once the stream of the window's opening has closed, on a sink that resumes
    50 ms after the press."""
    first_start(session, args, "first beat after a Start on a resuming sink, minus one period",
                3.0, resume_ms=50)


def playing(session, args, tag, setup_keys, period_ms):
    """The program set up by keys and started; (run, time of Start)."""
    run = Run(session, args, tag)
    time.sleep(1.0)
    run.keys(*setup_keys)
    time.sleep(0.3)
    return run, started(run, period_ms)


def phases(args, rng):
    """Leads before a beat to aim at: across the window where the input must act."""
    return [rng.uniform(ACTS_BEFORE_MS[args.server] + 5, 145) for _ in range(args.trials)]


def case_stop(session, args, rng):
    """Stop before a beat at 240 BPM, 2 beats per cycle: that beat is not heard, and the panel
    shows the last beat heard."""
    period = 250
    run = Run(session, args, "stop")
    time.sleep(1.0)
    run.keys(*(["m"] * 12), "g", "g")
    stops = []
    for lead in phases(args, rng):
        time.sleep(0.3)
        start = started(run, period)
        wait_until(aim(start, period, 4, lead))
        run.drive.key("stop", "space")
        at = run.drive.sent[-1].at
        time.sleep(0.5)
        stops.append((at, lead, run.panel_is_red()))
    clicks = run.clicks()
    out = Outcome("Stop before a beat")
    for at, aimed, red in stops:
        heard_after = [t for t, _ in clicks if at < t < at + 0.4]
        lead = ms_to_next(clicks, at) if heard_after else aimed
        before = [o for t, o in clicks if t <= at]
        last_accent = before[-1].accent if before else None
        # A click heard after the Stop is allowed only when the Stop came too late for it.
        ok = not heard_after or lead < ACTS_BEFORE_MS[args.server]
        if not heard_after:
            ok = ok and red == last_accent
        out.add(lead, ok, f"clicks after it {len(heard_after)}, panel {'red' if red else 'black'}, "
                          f"last heard {'accent' if last_accent else 'normal'}")
    out.report()


def judge_next_clicks(run, args, what, inputs, judge):
    """Stops the beat and checks the click after each input: judge(n, onset) says whether it
    shows input n, and how. An input too close to its click need not act on it."""
    time.sleep(1.0)
    run.keys("space")
    clicks = run.clicks()
    out = Outcome(what)
    for n, at in enumerate(inputs):
        lead = ms_to_next(clicks, at)
        _, onset = next_click(clicks, at)
        if onset is None:
            out.add(float("nan"), False, "no click after it")
            continue
        acted, note = judge(n, onset)
        out.add(lead, acted or lead < ACTS_BEFORE_MS[args.server], note)
    out.report()


def case_accent(session, args, rng):
    """An accent button toggled before beat 3 at 120 BPM, 4 beats per cycle: beat 3 has it."""
    period = 500
    run, start = playing(session, args, "accent", [], period)
    x, y = run.at(ACCENT_BUTTON(2))
    run.drive.move("aim", x, y)
    toggles = []
    beat = 3
    for lead in phases(args, rng):
        wait_until(aim(start, period, beat, lead))
        run.drive.button("press", True)
        run.drive.button("toggle", False)
        toggles.append(run.drive.sent[-1].at)
        beat += 4
    states = [n % 2 == 0 for n in range(len(toggles))]  # the button on, off, on...
    judge_next_clicks(run, args, "accent toggled before its beat", toggles,
                      lambda n, onset: (onset.accent == states[n],
                                        f"beat 3 {'accent' if onset.accent else 'normal'}, "
                                        f"button {'on' if states[n] else 'off'}"))


def case_cycle(session, args, rng):
    """Beats per cycle changed ("h", then "g") before a beat: that beat is beat 1 (the accent)."""
    period = 500
    run, start = playing(session, args, "cycle", [], period)
    changes = []
    beat = 2
    for i, lead in enumerate(phases(args, rng)):
        wait_until(aim(start, period, beat, lead))
        run.drive.key("cycle", "h" if i % 2 == 0 else "g")
        changes.append(run.drive.sent[-1].at)
        beat += 3
    judge_next_clicks(run, args, "beats per cycle changed before a beat", changes,
                      lambda n, onset: (onset.accent,
                                        f"next click {'accent' if onset.accent else 'normal'}"))


def case_volume(session, args, rng):
    """The volume slider taken to 0 before a beat: that beat is silent; back to 100: heard."""
    period = 500
    run, start = playing(session, args, "volume", [], period)
    left, line, width = VOLUME_SLIDER
    full = run.at((left + width - 6, line))
    mute = run.at((left - 20, line))
    run.drive.move("aim", *full)
    time.sleep(0.1)
    run.drive.button("press", True)
    moves = []
    beat = 3
    for lead in phases(args, rng):
        wait_until(aim(start, period, beat, lead))
        run.drive.move("mute", *mute)
        moves.append(("mute", run.drive.sent[-1].at, lead))
        wait_until(aim(start, period, beat + 1, lead))
        run.drive.move("full", *full)
        moves.append(("full", run.drive.sent[-1].at, lead))
        beat += 3
    run.drive.button("release", False)
    time.sleep(1.0)
    run.keys("space")
    clicks = run.clicks()
    out = Outcome("volume moved before a beat")
    for what, at, aimed in moves:
        # The beat aimed at: heard when the volume is full, missing when muted.
        due = at + aimed / 1000.0
        heard = [t for t, _ in clicks if abs(t - due) < 0.03]
        if what == "mute":
            out.add(aimed, not heard, "muted: " + ("heard" if heard else "silent"))
        else:
            out.add(aimed, bool(heard), "full: " + ("heard" if heard else "silent"))
    out.report()


def tempo_case(session, args, rng, tag, gesture, setup_keys, period_ms, what, restore=None):
    """A tempo gesture aimed before a beat, over and over: no two clicks closer than the
    shortest period in play minus the sink's latency."""
    run, start = playing(session, args, tag, setup_keys, period_ms)
    trials = []
    beat = 3
    for lead in phases(args, rng):
        wait_until(aim(start, period_ms, beat, lead))
        t0 = time.monotonic()
        shortest = gesture(run)
        t1 = time.monotonic()
        time.sleep(3.0)
        # Back to the first tempo, and a new Start to aim from.
        run.keys("space")
        time.sleep(0.3)
        (restore or (lambda r: r.keys(*setup_keys)))(run)
        trials.append((lead, t0, t1, shortest))
        time.sleep(0.3)
        start = started(run, period_ms)
    time.sleep(0.5)
    run.keys("space")
    clicks = run.clicks()
    out = Outcome(what)
    for lead, t0, t1, shortest in trials:
        gap = closest_pair(clicks, t0 - 0.6, t1 + 3.0)
        allowed = shortest - LATENCY_MS[args.server]
        out.add(lead, gap is not None and gap >= allowed,
                f"closest clicks {gap if gap is None else round(gap, 1)} ms, allowed {allowed:.0f}")
    out.report()


def case_tap(session, args, rng):
    """Tap tempo at 120 BPM: a tap after a pause (a slow tempo) lands before a beat."""
    def gesture(run):
        run.drive.key("tap", "x")
        return 500.0

    def restore(run):
        # Two taps 500 ms apart: 120 BPM again, and the mark for the next slow tap.
        run.drive.key("tap", "x")
        time.sleep(0.5)
        run.drive.key("tap", "x")
    tempo_case(session, args, rng, "tap", gesture, [], 500, "tap tempo after a pause",
               restore=restore)


def case_drag(session, args, rng):
    """The tempo slider dragged from 40 to 100 BPM before a beat."""
    left, line, width = TEMPO_SLIDER

    def x_of(value):
        return left + 8 + (value - 1) * (width - 16) / 239.0

    def gesture(run):
        run.drive.move("aim", *run.at((x_of(40), line)))
        run.drive.button("press", True)
        for n in range(1, 13):
            run.drive.move("drag", *run.at((x_of(40 + 5 * n), line)))
            time.sleep(0.025)
        run.drive.button("release", False)
        return 600.0

    def restore(run):
        run.drive.move("aim", *run.at((x_of(100), line)))
        run.drive.button("press", True)
        run.drive.move("drag", *run.at((x_of(40), line)))
        run.drive.button("release", False)
    tempo_case(session, args, rng, "drag", gesture, ["v"] * 8, 1500, "tempo slider dragged",
               restore=restore)


def case_tempo_keys(session, args, rng):
    """Tempo keys in bursts, while playing at 120 BPM."""
    def gesture(run):
        for key in "mmmmmmvvvvvv":
            run.drive.key("tempo", key)
            time.sleep(0.04)
        return 500.0 * 120 / 180
    tempo_case(session, args, rng, "tempo-keys", gesture, [], 500, "bursts of tempo keys")


def case_tempo_key_held(session, args, rng):
    """A tempo key held down while playing at 120 BPM: the server's auto-repeat sends it on
    and on; no two clicks come closer than the shortest period in play minus the latency."""
    def gesture(run):
        run.drive.auto_repeat(250, 33)
        # 250 ms to the first repeat, then 30 a second: "m" (+10 BPM) to 240 within a second
        run.drive.hold("tempo", "m", 1.2)
        return 250.0
    tempo_case(session, args, rng, "tempo-key-held", gesture, [], 500, "a tempo key held down",
               restore=lambda run: run.keys(*(["v"] * 12)))


CASES = {name[len("case_"):]: f for name, f in globals().items() if name.startswith("case_")}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--program", required=True)
    parser.add_argument("--resources", required=True)
    parser.add_argument("--server", default="pulseaudio", choices=sessions.SERVERS)
    parser.add_argument("--user", help="run the program as this user (no real-time rights)")
    parser.add_argument("--trials", type=int, default=6)
    parser.add_argument("--seed", type=int, default=19)
    parser.add_argument("--keep", action="store_true")
    args = parser.parse_args()
    return sessions.run_case(f"input-{args.case}",
                             lambda s: CASES[args.case](s, args, random.Random(args.seed)),
                             keep=args.keep, server=args.server)


if __name__ == "__main__":
    sys.exit(main())
