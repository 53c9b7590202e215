"""The built program on a private X server and sound server, driven by keys and clicks.

    e2e_test.py CASE --program build/bin/brevola --resources resources --shots build/e2e-shots

Each case starts its own display, sound server and settings folder, listens to what the
program plays and checks the beat: its period, and the accent on the first beat of each cycle.
Exits 77 (skipped) when the machine cannot start Xvfb or PulseAudio.
"""

import argparse
import os
import sys
import time
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import onsets  # noqa: E402
import session as sessions  # noqa: E402

# The layout's title until the window has opened, then the one the user sees.
MAIN_WINDOW = "^Brevola( Vanto)?$"
MAIN_TITLE = "Brevola Vanto"
# These tests check what is played, not how precisely: on a machine loaded by other tests the
# sound server may run dry for a moment (an underrun), and every later click comes that much
# later. So the tempo is the median interval, which such a gap moves only in one interval, and
# no interval may stray by half a period (a click too many or too few); bench/beat-timing
# measures the precision.
PERIOD_TOLERANCE_MS = 4.0

# The beat panel Rectangle1: where the content area is found on screen.
PANEL = (19, 14, 261)  # left, top, width
# Control centres in the main window's content area, from its layout.
START_BUTTON = (100 + 98 // 2, 257 + 31 // 2)  # PushButton1
TEMPO_UP_10 = (251 + 29 // 2, 305 + 20 // 2)  # PushButton5 ">>"


class Program:
    """One run of the program on a session."""

    def __init__(self, session, args, tag):
        self.session = session
        self.args = args
        self.tag = tag
        self.started = time.monotonic()
        self.process = session.spawn([args.program], log_name=f"brevola-{tag}.log")
        self.window = session.find_window(MAIN_WINDOW)
        self.shown_after = time.monotonic() - self.started
        self._origin = None

    def title(self):
        return self.session.run("xdotool", "getwindowname", self.window).stdout.strip()

    def origin(self):
        """Screen position of the content area's top-left corner.

        The menu bar is drawn above the content area, so the content is found by its beat panel:
        the first row with a run of the panel's width in its black or red."""
        if self._origin is None:
            width, height, rows = self.session.pixels(self.window)
            panel_colours = (b"\0\0\0", b"\xff\0\0")
            for y, row in enumerate(rows):
                for colour in panel_colours:
                    x = row.find(colour * PANEL[2])
                    while x >= 0 and x % 3:
                        x = row.find(colour * PANEL[2], x + 1)
                    if x >= 0:
                        wx, wy, _, _ = self.session.geometry(self.window)
                        self._origin = (wx + x // 3 - PANEL[0], wy + y - PANEL[1])
                        return self._origin
            raise AssertionError("the beat panel is not on screen")
        return self._origin

    def click(self, control):
        left, top = self.origin()
        self.session.click(left + control[0], top + control[1])

    def key(self, *keys):
        self.session.key(self.window, *keys)

    def shot(self, name):
        path = os.path.join(self.args.shots, f"{self.tag}-{name}.png")
        self.session.screenshot(path, self.window)
        return path

    def wait_exit(self, timeout=15.0):
        return self.process.wait(timeout=timeout)


class Listener:
    def __init__(self, args):
        self.detector = onsets.Detector(
            onsets.read_wav(os.path.join(args.resources, "freshtick.wav")),
            onsets.read_wav(os.path.join(args.resources, "freshtock.wav")))

    def clicks(self, recording):
        return self.detector.find(onsets.read_raw_float(recording.path))


def check_beat(found, period_ms, cycle, what):
    """Fails unless the clicks keep `period_ms` and the accent falls on every `cycle`-th from the first."""
    # A click split by a gap in the sound (an underrun) shows as a poor match: its score.
    times = ", ".join(f"{o.ms:.1f}{'A' if o.accent else ''}"
                      + (f" (score {o.score:.2f})" if o.score < 0.95 else "") for o in found)
    if len(found) < 2 * cycle:
        raise AssertionError(f"{what}: only {len(found)} clicks heard: {times}")
    fit = onsets.fit_grid(found, period_hint_ms=period_ms)
    problems = []
    if fit.missing:
        problems.append(f"{fit.missing} beats missing")
    if abs(fit.median_period_ms - period_ms) > PERIOD_TOLERANCE_MS:
        problems.append(f"median interval {fit.median_period_ms:.3f} ms, expected {period_ms}")
    stray = [i for i in fit.intervals_ms if abs(i - period_ms) > period_ms / 2]
    if stray:
        problems.append("intervals " + ", ".join(f"{i:.1f}" for i in stray) + " ms")
    accents = [o.accent for o in found]
    expected = [n % cycle == 0 for n in range(len(found))]
    if accents != expected:
        problems.append(f"accents {accents}, expected every {cycle}th from the first")
    if problems:
        raise AssertionError(f"{what}: " + "; ".join(problems) + f"\n  clicks (ms): {times}")
    print(f"{what}: {len(found)} clicks, median interval {fit.median_period_ms:.3f} ms, "
          f"interval sd {fit.interval_sd_ms:.3f} ms, accent every {cycle}")


def play_and_listen(program, listener, seconds, shot, start=lambda p: p.key("space")):
    """Starts the beat, records `seconds` of it, stops it; the clicks heard, from the first beat.

    The first beat comes one period after Start, so `seconds` covers that wait too. A
    screenshot `shot` is taken while it plays, after the recording: a screenshot holds up the
    X server and with it the program's event loop."""
    recording = program.session.record(os.path.join(program.session.root, f"{program.tag}.raw"))
    time.sleep(0.3)
    start(program)
    time.sleep(seconds)
    recording.stop()
    program.shot(shot)
    program.key("space")
    return listener.clicks(recording)


def read_settings(config):
    path = os.path.join(config, "Brevola", "bv-settings.xml")
    root = ElementTree.parse(path).getroot()
    children = list(root)
    values = {}
    for key, value in zip(children[0::2], children[1::2]):
        values[key.text] = value.text if value.text is not None else value.tag
    return values


# ---- cases ----

def case_first_start(session, args):
    """With no settings: space plays 120 BPM, accent on beat 1 of 4; the Start button stops it."""
    program = Program(session, args, "first-start")
    time.sleep(0.8)  # the stored volume arrives 500 ms after the window opens
    program.shot("main")
    if program.title() != MAIN_TITLE:
        raise AssertionError(f"main window title {program.title()!r}, expected {MAIN_TITLE!r}")
    found = play_and_listen(program, Listener(args), 5.5, "playing")
    check_beat(found, 500, 4, "120 BPM after space")
    # A click on the Start button starts it as well.
    found = play_and_listen(program, Listener(args), 5.5, "playing-after-click",
                            start=lambda p: p.click(START_BUTTON))
    check_beat(found, 500, 4, "120 BPM after a click on Start")


def case_keys(session, args):
    """"m" adds 10 BPM and "h" one beat per cycle; a click on ">>" adds 10 BPM while it plays."""
    program = Program(session, args, "keys")
    time.sleep(0.8)
    program.key("m", "h")
    found = play_and_listen(program, Listener(args), 6.0, "playing")
    check_beat(found, 60000 // 130, 5, "130 BPM, 5 beats per cycle")

    recording = session.record(os.path.join(session.root, "faster.raw"))
    program.key("space")
    time.sleep(1.5)
    program.click(TEMPO_UP_10)
    time.sleep(3.5)
    recording.stop()
    program.shot("faster")
    program.key("space")
    found = Listener(args).clicks(recording)
    # The beat count runs on across the tempo change: accents stay every 5th.
    accents = [o.accent for o in found]
    if accents != [n % 5 == 0 for n in range(len(found))]:
        raise AssertionError(f"accents across the tempo change: {accents}")
    # The last 2.5 s of the beat all come after the click on ">>".
    faster = [o for o in found if o.ms > found[-1].ms - 2500]
    fit = onsets.fit_grid(faster, period_hint_ms=60000 // 140)
    if abs(fit.median_period_ms - 60000 // 140) > PERIOD_TOLERANCE_MS:
        raise AssertionError(f"after >>: median interval {fit.median_period_ms:.3f} ms, "
                             "expected 428; clicks " + ", ".join(f"{o.ms:.1f}" for o in found))
    print(f"140 BPM after a click on >>: {len(faster)} clicks, median interval "
          f"{fit.median_period_ms:.3f} ms")


def case_save_restore(session, args):
    """ctrl+q writes the new tempo and beats per cycle; the next start plays them."""
    program = Program(session, args, "save")
    time.sleep(0.8)
    program.key("m", "h")
    program.key("ctrl+q")
    status = program.wait_exit()
    if status != 0:
        raise AssertionError(f"the program ended with status {status} after ctrl+q")
    stored = read_settings(session.config)
    expected = {"bpm_setting": "130", "cycle_length": "5", "volume": "100",
                "beat_array_str": "1" + "0" * 63}
    for key, value in expected.items():
        if stored.get(key) != value:
            raise AssertionError(f"stored {key} is {stored.get(key)!r}, expected {value!r}")
    print("ctrl+q stored", ", ".join(f"{k}={stored[k]}" for k in ("bpm_setting", "cycle_length")))

    program = Program(session, args, "restored")
    time.sleep(0.8)
    program.shot("main")
    found = play_and_listen(program, Listener(args), 6.0, "playing")
    check_beat(found, 60000 // 130, 5, "restored 130 BPM, 5 beats per cycle")


def case_windows(session, args):
    """Each window of the program, opened from the menu shortcuts, for a person to look at."""
    program = Program(session, args, "windows")
    time.sleep(0.8)
    program.shot("main")
    for keys, title, name in (("ctrl+f", "^Brevola \\(resizeable\\)$", "full-screen-view"),
                              ("ctrl+t", "^Practice Timer$", "practice-timer"),
                              ("ctrl+n", "^Tuning$", "tuning"),
                              ("ctrl+a", "^About Brevola$", "about")):
        program.key(keys)
        window = session.find_window(title, timeout=10)
        time.sleep(0.3)
        session.screenshot(os.path.join(args.shots, f"windows-{name}.png"), window)
    session.screenshot(os.path.join(args.shots, "windows-screen.png"))


CASES = {name[len("case_"):]: f for name, f in globals().items() if name.startswith("case_")}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--program", required=True)
    parser.add_argument("--resources", required=True)
    parser.add_argument("--shots", required=True)
    parser.add_argument("--keep", action="store_true", help="keep the session folder and logs")
    args = parser.parse_args()
    os.makedirs(args.shots, exist_ok=True)
    try:
        with sessions.Session(args.case.replace("_", "-"), keep=args.keep) as session:
            try:
                CASES[args.case](session, args)
            except BaseException:
                session.keep = True
                print(f"session folder kept for inspection: {session.root}", file=sys.stderr)
                raise
    except sessions.Unavailable as reason:
        print(f"SKIPPED: {reason}")
        return sessions.SKIP
    return 0


if __name__ == "__main__":
    sys.exit(main())
