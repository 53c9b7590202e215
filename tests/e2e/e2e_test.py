"""The built program on a private X server and sound server, driven by keys and clicks.

    e2e_test.py CASE --program build/bin/brevola --resources resources --shots build/e2e-shots

Each case starts its own display, sound server and settings folder, listens to what the
program plays and checks the beat: its period, and the accent on the first beat of each cycle.
The sound server is the one the machine has (PulseAudio where it has both) unless --server
names one. Exits 77 (skipped) when the machine cannot start Xvfb or that server.
"""

import argparse
import os
import signal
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


def content_origin(session, window):
    """Screen position of the main window's content area's top-left corner.

    The menu bar is drawn above the content area, so the content is found by its beat panel:
    the first row with a run of the panel's width in its black or red."""
    width, height, rows = session.pixels(window)
    panel_colours = (b"\0\0\0", b"\xff\0\0")
    for y, row in enumerate(rows):
        for colour in panel_colours:
            x = row.find(colour * PANEL[2])
            while x >= 0 and x % 3:
                x = row.find(colour * PANEL[2], x + 1)
            if x >= 0:
                wx, wy, _, _, _ = session.placement(window)
                return (wx + x // 3 - PANEL[0], wy + y - PANEL[1])
    raise AssertionError("the beat panel is not on screen")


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
        """Screen position of the content area's top-left corner."""
        if self._origin is None:
            self._origin = content_origin(self.session, self.window)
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
    streams = []

    def start_and_list_streams(p):
        p.key("space")
        time.sleep(0.3)
        streams.append(session.run("pactl", "list", "sink-inputs").stdout)

    found = play_and_listen(program, Listener(args), 5.2, "playing", start=start_and_list_streams)
    check_beat(found, 500, 4, "120 BPM after space")
    # Sound settings and mixers show the program's stream with its icon.
    if 'application.icon_name = "brevola"' not in streams[0]:
        raise AssertionError("the program's stream carries no icon name:\n" + streams[0])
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


# ---- the sound server goes and comes back ----

# A stream that the server starts or moves to another sink settles where it plays within this;
# the grid may be placed on it again once by as much.
REANCHOR_MS = 40.0


def check_back(found, period_ms, what, within_ms=2000):
    """The beat heard again within `within_ms` of the recording's start, every click once and on
    its grid (placed on the stream again once at most), none louder than one click."""
    times = ", ".join(f"{o.ms:.1f} (x{o.gain:.2f})" for o in found)
    if len(found) < 4:
        raise AssertionError(f"{what}: only {len(found)} clicks heard: {times}")
    problems = []
    if found[0].ms > within_ms:
        problems.append(f"the first click came {found[0].ms:.0f} ms after the server")
    intervals = [b.ms - a.ms for a, b in zip(found, found[1:])]
    off = [i for i in intervals if abs(i - period_ms) > PERIOD_TOLERANCE_MS]
    if len(off) > 1 or any(abs(i - period_ms) > REANCHOR_MS for i in off):
        problems.append("intervals " + ", ".join(f"{i:.1f}" for i in off) + " ms")
    loud = [o.gain for o in found if o.gain > 1.05]
    if loud:
        problems.append("clicks louder than one: " + ", ".join(f"x{g:.2f}" for g in loud))
    if problems:
        raise AssertionError(f"{what}: " + "; ".join(problems) + f"\n  clicks (ms): {times}")
    print(f"{what}: first click {found[0].ms:.0f} ms after the server, {len(found)} clicks "
          f"{period_ms} ms apart")


def program_said(program):
    with open(os.path.join(program.session.root, f"brevola-{program.tag}.log"),
              errors="replace") as log:
        return [line.strip() for line in log if line.startswith("brevola: ")]


def play_through(session, args, tag, away, back, away_seconds):
    """Plays 120 BPM while `away` takes the sound away for `away_seconds` and `back` brings it
    back; the clicks heard after it, and the program's lines on stderr."""
    program = Program(session, args, tag)
    time.sleep(0.8)
    program.key("space")
    time.sleep(1.5)
    away()
    time.sleep(away_seconds)
    back()
    recording = session.record(os.path.join(session.root, f"{tag}.raw"))
    time.sleep(4.0)
    recording.stop()
    program.key("space")
    return Listener(args).clicks(recording), program_said(program)


def case_server_restart(session, args):
    """The sound server restarts while the beat plays: it comes back by itself, and says so."""
    found, said = play_through(session, args, "server-restart", session.stop_server,
                               session.start_server, 2.0)
    check_back(found, 500, "after the server restarted")
    lost = [line for line in said if "went away" in line]
    back = [line for line in said if "back" in line and line not in lost]
    if len(lost) != 1 or len(back) != 1:
        raise AssertionError(f"expected one line for the sound lost and one for it back: {said}")


def case_sink_away(session, args):
    """The sink goes away for 6 s while the beat plays: nothing piles up meanwhile."""
    found, said = play_through(session, args, "sink-away", session.unload_sink,
                               session.load_sink, 6.0)
    check_back(found, 500, "after the sink came back")
    if len(said) > 2:
        raise AssertionError(f"more than a line for the sound lost and one for it back: {said}")


def case_stream_killed(session, args):
    """The server ends the program's stream while the beat plays: a new one takes over on the
    grid, at most the beat in the gap lost."""
    program = Program(session, args, "stream-killed")
    time.sleep(0.8)
    recording = session.record(os.path.join(session.root, "stream-killed.raw"))
    time.sleep(0.3)
    program.key("space")
    time.sleep(2.0)
    streams = session.sink_inputs()
    for stream in streams:
        session.kill_stream(stream)
    time.sleep(3.0)
    recording.stop()
    program.key("space")
    if not streams or set(session.sink_inputs()) & set(streams):
        raise AssertionError(f"the streams {streams} were not killed")
    found = Listener(args).clicks(recording)
    intervals = [b.ms - a.ms for a, b in zip(found, found[1:])]
    # One interval may hold the new stream's start: a lost beat, or a few ms off the old grid.
    odd = [i for i in intervals if abs(i - 500) > PERIOD_TOLERANCE_MS]
    wrong = [i for i in odd if not (500 - REANCHOR_MS < i < 1000 + REANCHOR_MS)] + odd[1:]
    loud = [o.gain for o in found if o.gain > 1.05]
    if len(found) < 8 or wrong or loud:
        raise AssertionError("across the killed stream: intervals "
                             + ", ".join(f"{i:.1f}" for i in intervals)
                             + (f"; clicks louder than one: {loud}" if loud else ""))
    print(f"across the killed stream: {len(found)} clicks, the odd interval {odd or 'none'}")


# ---- under the window manager ----

FULL_SCREEN_VIEW = "^Brevola \\(resizeable\\)$"
PRACTICE_TIMER = "^Practice Timer$"
TUNING = "^Tuning$"


def poll(what, probe, timeout=10.0, interval=0.05, show=None):
    """probe() until it returns something true; fails with `what` after `timeout` seconds,
    telling what show() finds then."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            seen = f" (found {show()})" if show else ""
            raise AssertionError(f"{what}: not within {timeout} s{seen}")
        time.sleep(interval)


def settled(session, window, quiet=0.5, timeout=15.0):
    """Waits until the manager shows the window and it has stopped moving; its placement."""
    poll(f"window {window} mapped", lambda: session.wm is None or session.wm_state(window) == "Normal",
         timeout)
    last, since = None, time.monotonic()
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        now = session.placement(window)
        if now != last:
            last, since = now, time.monotonic()
        elif now and now[4] and time.monotonic() - since >= quiet:
            return now
        time.sleep(0.05)
    raise AssertionError(f"window {window} kept moving: {last}")


def open_window(program, keys, title):
    """Opens a window by its menu shortcut in the main window; its id once it stands still."""
    program.key(keys)
    window = program.session.find_window(title)
    settled(program.session, window)
    return window


class Watch:
    """Samples a window's placement and its frame's, in the background, until stop()."""

    def __init__(self, session, window, interval=0.02):
        import threading
        self.session = session
        self.window = window
        self.frame = session.frame(window)
        self.spy = session.spy_wm_state(window)
        self.samples = []
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, args=(interval,), daemon=True)
        self._thread.start()

    def _run(self, interval):
        while not self._stop.is_set():
            window = self.session.placement(self.window)
            frame = self.session.placement(self.frame)
            if frame is None and window and window[4]:
                # The manager framed the window anew.
                self.frame = self.session.frame(self.window)
                frame = self.session.placement(self.frame)
            self.samples.append((window, frame))
            self._stop.wait(interval)

    def stop(self):
        """(withdrawals, frame positions seen, samples in which the window was not viewable)."""
        self._stop.set()
        self._thread.join()
        states = self.spy.stop()
        frames = []
        for _, frame in self.samples:
            position = frame[:2] if frame else None
            if not frames or frames[-1] != position:
                frames.append(position)
        unmapped = sum(1 for window, _ in self.samples if not window or not window[4])
        return self.spy.withdrawals(states), frames, unmapped


def content_of(program):
    """(left, top, width, height) of the main window's content area: below the drawn menu bar."""
    x, y, width, height, _ = program.session.placement(program.window)
    program._origin = None
    left, top = program.origin()
    return left, top, width, height - (top - y)


def check_still(what, withdrawals, frames, unmapped):
    print(f"{what}: {withdrawals} withdrawals, frame positions {frames}, "
          f"{unmapped} samples unmapped")
    if withdrawals or unmapped or len(frames) != 1 or frames[0] is None:
        raise AssertionError(f"{what}: the window was withdrawn {withdrawals} times, unmapped in "
                             f"{unmapped} samples, its frame at {frames}")


def case_row_changes(session, args):
    """4 beats to 17 and back by "h" and "g": the main window neither moves nor is withdrawn."""
    program = Program(session, args, "rows")
    settled(session, program.window)
    height = content_of(program)[3]
    bar = session.placement(program.window)[3] - height

    def content_height():
        return session.placement(program.window)[3] - bar

    watch = Watch(session, program.window)
    program.key(*["h"] * 13)
    poll("17 beats make the window two rows taller", lambda: content_height() == 613,
         show=content_height)
    session.type(*["g"] * 13)
    poll("4 beats make it short again", lambda: content_height() == 581, show=content_height)
    time.sleep(3.0)
    check_still("main window through 4 -> 17 -> 4 beats", *watch.stop())


def case_shortcuts_after_row_change(session, args):
    """Ctrl+T and Ctrl+F work straight after a change of the rows of accent buttons."""
    program = Program(session, args, "row-shortcuts")
    settled(session, program.window)
    program.key(*["h"] * 5)  # 9 beats: a second row
    session.type("ctrl+t")
    session.find_window(PRACTICE_TIMER, timeout=5)
    program.key("g")  # 8 beats: one row again
    session.type("ctrl+f")
    session.find_window(FULL_SCREEN_VIEW, timeout=5)
    print("ctrl+t and ctrl+f opened their windows right after a row change")


def measure_full_screen_view(session, window):
    """Margins of the panel and place of the bar in a screenshot of the full-screen view."""
    width, height, rows = session.pixels(window)
    black = b"\0\0\0"

    def px(x, y):
        return rows[y][3 * x:3 * x + 3]

    probe_y, probe_x = 20, 20  # inside the panel, away from the number
    xs = [x for x in range(width) if px(x, probe_y) == black]
    ys = [y for y in range(height) if px(probe_x, y) == black]
    panel = (xs[0], ys[0], width - 1 - xs[-1], height - 1 - ys[-1])
    # The bar: rows under the panel that differ from the window's background, at mid width.
    background = px(width // 2, height - 2)
    bar_rows = [y for y in range(ys[-1] + 1, height) if px(width // 2, y) != background]
    bar = (bar_rows[0], height - 1 - bar_rows[-1]) if bar_rows else None
    return (width, height), panel, bar


def case_full_screen_view(session, args):
    """Sized and moved by the window manager, the view keeps its size and stays mapped."""
    program = Program(session, args, "full-screen")
    settled(session, program.window)
    view = open_window(program, "ctrl+f", FULL_SCREEN_VIEW)
    watch = Watch(session, view)
    session.run("xdotool", "windowsize", view, "700", "520")
    poll("the view sized 700 x 520", lambda: session.placement(view)[2:4] == (700, 520))
    time.sleep(1.0)
    if session.placement(view)[2:4] != (700, 520):
        raise AssertionError(f"the view did not keep 700 x 520: {session.placement(view)}")
    size, panel, bar = measure_full_screen_view(session, view)
    session.screenshot(os.path.join(args.shots, "full-screen-700x520.png"), view)
    print(f"view {size}: panel margins left/top/right/bottom {panel}, bar rows from {bar}")
    if panel != (13, 14, 13, 39) or bar is None or bar[1] != 20 or size[1] - bar[0] - bar[1] != 14:
        raise AssertionError(f"700 x 520 view: panel margins {panel} (expected 13, 14, 13, 39), "
                             f"bar top and bottom gap {bar} (expected 486 and 20)")
    withdrawals, frames, unmapped = watch.stop()
    print(f"resize: {withdrawals} withdrawals, {unmapped} samples unmapped")

    # A move by the manager, then a drag of the title bar and of the corner as a user does.
    watch = Watch(session, view)
    x, y, _, _, _ = session.placement(view)
    session.run("xdotool", "windowmove", view, "300", "200")
    moved = poll("the view moved", lambda: session.placement(view)[:2] != (x, y) and session.placement(view))
    time.sleep(0.5)
    fx, fy, fw, fh, _ = session.placement(session.frame(view))
    vx, vy, vw, vh, _ = session.placement(view)
    drag(session, (fx + fw // 2, fy + max(2, (vy - fy) // 2)), (8, 5), 10)
    dragged = poll("the view dragged by its title bar",
                   lambda: session.placement(view)[:2] == (vx + 80, vy + 50) and session.placement(view),
                   timeout=5)
    if dragged[2:4] != (700, 520):
        raise AssertionError(f"the view changed its size to {dragged[2:4]} when dragged")
    fx, fy, fw, fh, _ = session.placement(session.frame(view))
    corner = (fx + fw - 2, fy + fh - 2)
    drag(session, corner, (6, 4), 10)
    stretched = poll("the view sized by a drag of its corner",
                     lambda: session.placement(view)[2:4] == (760, 560) and session.placement(view),
                     timeout=5, show=lambda: session.placement(view))
    withdrawals_move, frames, unmapped_move = watch.stop()
    print(f"moved to {moved[:2]}, dragged to {dragged[:2]}, stretched to {stretched[2:4]}: "
          f"{withdrawals_move} withdrawals, {unmapped_move} samples unmapped")
    if withdrawals + withdrawals_move or unmapped + unmapped_move:
        raise AssertionError("the view was withdrawn or unmapped when sized or moved")


def drag(session, start, step, steps, pause=0.03):
    """A drag with the left button, in `steps` moves of `step` pixels, as a hand does (the
    pointer stops at the screen's edges)."""
    session.run("xdotool", "mousemove", "--sync", str(start[0]), str(start[1]), "mousedown", "1")
    for n in range(1, steps + 1):
        session.run("xdotool", "mousemove", "--sync", str(max(0, start[0] + step[0] * n)),
                    str(max(0, start[1] + step[1] * n)))
        time.sleep(pause)
    session.run("xdotool", "mouseup", "1")


# The view's contents at any size: panel margins left, top, right, bottom; the bar 14 high
# and 20 above the bottom.
VIEW_MARGINS = (13, 14, 13, 39)


def view_contents_right(measured):
    (_, height), panel, bar = measured
    return panel == VIEW_MARGINS and bar is not None and bar[1] == 20 and \
        height - bar[0] - bar[1] == 14


class ContentWatch:
    """Screenshots of the full-screen view, one after another until stop(): for each, when it
    was taken, the size it shows and whether panel and bar lie where they belong at that size."""

    def __init__(self, session, window):
        import threading
        self.session = session
        self.window = window
        self.shots = []
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    def _run(self):
        while not self._stop.is_set():
            taken = time.monotonic()
            try:
                measured = measure_full_screen_view(self.session, self.window)
                right = view_contents_right(measured)
                size = measured[0]
            except (IndexError, AssertionError, OSError):
                continue  # caught between two sizes, or the view is being redrawn
            except Exception:  # noqa: BLE001 - import fails while the window is reconfigured
                continue
            self.shots.append((taken, size, right))

    def stop(self):
        self._stop.set()
        self._thread.join()
        return self.shots


def late_contents(shots, sizes, allowance=0.2):
    """The shots whose contents were wrong although the window had had that size for longer
    than `allowance` seconds, as (age in ms, size); `sizes` are the window's ConfigureNotify.
    The view follows within a few ms on an idle machine; the allowance is for a loaded one (a
    shot of a busy X server lags too): contents that wait for the drag to end are later still."""
    late = []
    for taken, size, right in shots:
        if right:
            continue
        since = [t for t, _, _, w, h in sizes if (w, h) == size and t <= taken]
        if since and taken - since[-1] > allowance:
            late.append((round((taken - since[-1]) * 1000), size))
    return late


def case_view_follows_drag(session, args):
    """The view's panel and bar follow a drag of its corner live: quick, then slow."""
    program = Program(session, args, "view-drag")
    settled(session, program.window)
    view = open_window(program, "ctrl+f", FULL_SCREEN_VIEW)
    problems = []
    for what, step, steps, pause in (("quick drag", (8, 6), 40, 0.015),
                                     ("slow drag", (-8, -6), 25, 0.12)):
        fx, fy, fw, fh, _ = session.placement(session.frame(view))
        start = session.placement(view)[2:4]
        sizes = session.spy_configure(view)
        watch = ContentWatch(session, view)
        drag(session, (fx + fw - 2, fy + fh - 2), step, steps, pause)
        time.sleep(0.6)
        shots = watch.stop()
        events = sizes.stop()
        late = late_contents(shots, events)
        final = session.placement(view)[2:4]
        wanted = (start[0] + step[0] * steps, start[1] + step[1] * steps)
        print(f"{what}: {len(events)} sizes, {len(shots)} screenshots, ends {final} (dragged to "
              f"{wanted}); contents late in {len(late)} shots"
              + (f", up to {max(age for age, _ in late)} ms: {late[:8]}" if late else ""))
        if late or not near(final, wanted) or not shots or not shots[-1][2] or \
                shots[-1][1] != final:
            problems.append(f"{what}: ends {final}, dragged to {wanted}; contents late "
                            f"{late[:8]}, last shot {shots[-1:]}")
    if problems:
        raise AssertionError("; ".join(problems))


def distinct(values):
    """The values in order, without a repeat of the one before."""
    kept = []
    for value in values:
        if not kept or kept[-1] != value:
            kept.append(value)
    return kept


def places(events):
    """The positions in a ConfigureNotify log."""
    return distinct((x, y) for _, x, y, _, _ in events)


def sizes_of(events):
    """The sizes in a ConfigureNotify log."""
    return distinct((w, h) for _, _, _, w, h in events)


def near(a, b, slack=2):
    return all(abs(p - q) <= slack for p, q in zip(a, b))


def case_manager_geometry(session, args):
    """What the window manager and the user do to the view's place and size is where it stays:
    edge drags, wmctrl -e, maximise, a title-bar drag."""
    program = Program(session, args, "manager-geometry")
    settled(session, program.window)
    view = open_window(program, "ctrl+f", FULL_SCREEN_VIEW)
    problems = []

    def act(what, action, expect):
        """Does `action`; after it the view's client rectangle is to be `expect(before)`, and
        neither the frame's place nor the client's size ever back at one that it left."""
        before = session.placement(view)[:4]
        frame = session.frame(view)
        frame_log = session.spy_configure(frame)
        client_log = session.spy_configure(view)
        action(session.placement(frame)[:4], before)
        time.sleep(1.5)  # a bounce would come within this
        after = settled(session, view)[:4]
        moves = places(frame_log.stop())
        sizes = sizes_of(client_log.stop())
        wanted = expect(before)
        back = [p for i, p in enumerate(moves) if p in moves[:max(0, i - 1)]]
        back += [s for i, s in enumerate(sizes) if s in sizes[:max(0, i - 1)]]
        between = [s for s in sizes[1:-1] if s not in (before[2:4], after[2:4])] if len(sizes) > 2 else []
        measured = measure_full_screen_view(session, view)
        print(f"{what}: {before} -> {after} (asked {wanted}); frame {len(moves)} places, back at "
              f"{back}; client sizes {sizes[:6]}{'...' if len(sizes) > 6 else ''}; contents "
              f"{'right' if view_contents_right(measured) else measured}")
        if not near(after, wanted) or back or not view_contents_right(measured):
            problems.append(f"{what}: ended {after}, asked {wanted}; back at {back}; "
                            f"contents {measured}")
        return after, sizes, between

    def corner_drag(grab, delta):
        def action(frame, _):
            fx, fy, fw, fh = frame
            x = fx + 2 if "left" in grab else fx + fw - 2
            y = fy + 2 if "top" in grab else fy + fh - 2
            drag(session, (x, y), (delta[0] // 10, delta[1] // 10), 10)
        return action

    def wmctrl_e(_, __):
        session.run("wmctrl", "-i", "-r", view, "-e", "0,400,300,560,440")
    _, sizes, between = act("wmctrl -e 0,400,300,560,440", wmctrl_e, lambda b: (400, 300, 560, 440))
    if between:
        problems.append(f"wmctrl -e: the view passed through sizes {between}")

    if not near(session.placement(view)[:2], (400, 300)):
        session.run("xdotool", "windowmove", view, "400", "300")
        settled(session, view)
    act("bottom-left corner drag (-150, +100)", corner_drag("bottom-left", (-150, 100)),
        lambda b: (b[0] - 150, b[1], b[2] + 150, b[3] + 100))
    act("top-left corner drag (-80, -100)", corner_drag("top-left", (-80, -100)),
        lambda b: (b[0] - 80, b[1] - 100, b[2] + 80, b[3] + 100))

    time.sleep(0.5)
    before = session.placement(view)[:4]
    session.run("wmctrl", "-i", "-r", view, "-b", "add,maximized_vert,maximized_horz")
    time.sleep(1.5)
    after = settled(session, view)
    fx, fy, fw, fh, _ = session.placement(session.frame(view))
    state = session.net_wm_state(view)
    maximised = {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"} <= state
    measured = measure_full_screen_view(session, view)
    print(f"maximise: {before} -> {after[:4]}, frame {fx},{fy} {fw} x {fh}, state {sorted(state)}, "
          f"contents {'right' if view_contents_right(measured) else measured}")
    # A manager may refuse: the view has no maximise button (mutter keeps to that).
    if maximised:
        wrong = fx < 0 or fx + fw > 1280 or fw < 1200 or not view_contents_right(measured)
    else:
        wrong = after[:4] != before
    if wrong:
        problems.append(f"maximise: frame {fx},{fy} {fw} x {fh}, state {sorted(state)}")
    session.run("wmctrl", "-i", "-r", view, "-b", "remove,maximized_vert,maximized_horz")
    time.sleep(1.0)
    settled(session, view)

    def title_drag(frame, client):
        fx, fy, fw, _ = frame
        drag(session, (fx + fw // 2, fy + max(2, (client[1] - fy) // 2)), (8, 5), 10)
    act("title-bar drag (+80, +50)", title_drag, lambda b: (b[0] + 80, b[1] + 50, b[2], b[3]))
    if problems:
        raise AssertionError("; ".join(problems))


def case_main_window_kept_on_screen(session, args):
    """The main window low on the screen grows to 64 beats: where the window manager keeps it
    on screen it stays."""
    program = Program(session, args, "kept-on-screen")
    settled(session, program.window)
    frame = session.frame(program.window)
    session.run("wmctrl", "-i", "-r", program.window, "-e", "0,400,380,-1,-1")
    time.sleep(0.5)
    settled(session, program.window)
    log = session.spy_configure(frame)
    program.key(*["h"] * 60)
    time.sleep(1.5)
    settled(session, program.window)
    moves = places(log.stop())
    downs = [(a, b) for a, b in zip(moves, moves[1:]) if b[1] > a[1]]
    _, top, _, height = content_of(program)
    print(f"64 beats: content {height} high, from {top} to {top + height}; frame places {moves}")
    if height != 693 or top + height > 1024 or downs:
        raise AssertionError(f"main window at 64 beats: content {height} high, its bottom at "
                             f"{top + height} on a 1024 px screen, moved down {downs}")


def choose_show_all(program):
    """View > "Show All at Startup" in the main window's bar, with the mouse and the arrow keys."""
    session = program.session
    x, y, width, _, _ = session.placement(program.window)
    top = content_of(program)[1]
    bar_height = top - y
    # The third run of dark text in the bar is "View".
    _, _, rows = session.pixels(program.window)
    middle = rows[bar_height // 2]
    dark = [any(middle[3 * c + i] < 128 for i in range(3)) for c in range(width)]
    runs, start, gap = [], None, 0
    for c, on in enumerate(dark + [False] * 12):
        if on:
            start = c if start is None else start
            gap = 0
        elif start is not None:
            gap += 1
            if gap > 10:
                runs.append((start, c - gap))
                start, gap = None, 0
    if len(runs) < 3:
        raise AssertionError(f"menu bar: found {runs}, expected File, Edit and View")
    session.click(x + (runs[2][0] + runs[2][1]) // 2, y + bar_height // 2)
    time.sleep(0.3)
    session.type("Up", "Return")  # the last item of the View menu


def space_where_the_focus_is(session, args):
    """Space, then space again, typed wherever the focus is: the active window and the clicks
    heard in between."""
    active = session.active_window()
    recording = session.record(os.path.join(session.root, f"space-{time.monotonic_ns()}.raw"))
    time.sleep(0.3)
    session.type("space")
    time.sleep(2.5)
    recording.stop()
    session.type("space")
    return active, Listener(args).clicks(recording)


def case_show_all_focus(session, args):
    """"Show All at Startup" chosen with a tool window open leaves the focus where it was."""
    program = Program(session, args, "show-all-focus")
    settled(session, program.window)
    timer = open_window(program, "ctrl+t", PRACTICE_TIMER)
    watch = Watch(session, timer)
    choose_show_all(program)
    time.sleep(1.0)
    active, found = space_where_the_focus_is(session, args)
    withdrawals, _, unmapped = watch.stop()
    print(f"after the menu command: active window {active} (main {program.window}), "
          f"{len(found)} clicks after space, practice timer withdrawn {withdrawals} times")
    if active != int(program.window) or len(found) < 2 or withdrawals or unmapped:
        raise AssertionError("the menu command moved the focus or the practice timer")


def case_show_all_start(session, args):
    """With "Show All at Startup" saved, all four windows open, placed around the main window."""
    program = Program(session, args, "show-all")
    settled(session, program.window)
    choose_show_all(program)
    time.sleep(0.5)
    program.key("ctrl+q")
    if program.wait_exit() != 0:
        raise AssertionError("ctrl+q did not end the program")
    if read_settings(session.config).get("show_all_windows") != "true":
        raise AssertionError(f"stored: {read_settings(session.config)}")

    settings = os.path.join(session.config, "Brevola", "bv-settings.xml")
    os.utime(settings, (0, 0))
    program = Program(session, args, "show-all-start")
    windows = {name: session.find_window(title) for name, title in
               (("timer", PRACTICE_TIMER), ("tuning", TUNING), ("view", FULL_SCREEN_VIEW))}
    for window in [program.window, *windows.values()]:
        settled(session, window)
    main = content_of(program)
    got = {name: session.placement(window)[:4] for name, window in windows.items()}
    timer = got["timer"]
    expected = {"timer": (main[0] + main[2], main[1]),
                "tuning": (main[0], main[1] + main[3]),
                "view": (timer[0], timer[1] + timer[3])}
    session.screenshot(os.path.join(args.shots, "show-all-start.png"))
    print(f"main window content {main}; " +
          ", ".join(f"{name} at {got[name][:2]} (expected {expected[name]})" for name in expected))
    wrong = {name: got[name][:2] for name in expected if got[name][:2] != expected[name]}
    if wrong:
        raise AssertionError(f"windows placed at {wrong}, expected {expected}")
    # The user starts in the main window: space plays at once.
    active, found = space_where_the_focus_is(session, args)
    print(f"after the start: active window {active} (main {program.window}), {len(found)} "
          "clicks after space")
    if active != int(program.window) or len(found) < 2:
        raise AssertionError(f"after the start the focus is in window {active}, not the main "
                             f"window {program.window}; space played {len(found)} clicks")
    program.key("ctrl+q")
    if program.wait_exit() != 0 or os.stat(settings).st_mtime == 0:
        raise AssertionError("ctrl+q did not save the settings and end the program")


# ---- settings kept through signals and a second run ----

QUIT_SIGNALS = (signal.SIGTERM, signal.SIGHUP, signal.SIGINT)


def quit_signals_not_ignored():
    """The program keeps a signal ignored that it was started with ignored (nohup): so that a
    run of the suite under nohup still tests them, none is passed on ignored."""
    for number in QUIT_SIGNALS:
        if signal.getsignal(number) == signal.SIG_IGN:
            signal.signal(number, signal.SIG_DFL)


def visible_windows(session, process):
    """The ids of the program's visible windows."""
    return session.run("xdotool", "search", "--onlyvisible", "--pid", str(process.pid),
                       check=False).stdout.split()


def windows_of(session, process, timeout=20.0):
    """The ids of the program's visible windows, once there is one."""
    return poll(f"a window of process {process.pid}", lambda: visible_windows(session, process),
                timeout=timeout)


def case_quit_signals(session, args):
    """SIGTERM, SIGHUP and SIGINT, while the beat plays, save as ctrl+q does and end with 0."""
    quit_signals_not_ignored()
    settings = os.path.join(session.config, "Brevola", "bv-settings.xml")
    for n, number in enumerate(QUIT_SIGNALS):
        program = Program(session, args, f"signal-{number.name}")
        time.sleep(0.8)
        program.key("m", "h", "space")  # 10 BPM and a beat more than the run before, playing
        time.sleep(1.0)
        program.process.send_signal(number)
        status = program.wait_exit()
        if not os.path.exists(settings):
            raise AssertionError(f"{number.name}: status {status}, nothing saved")
        stored = read_settings(session.config)
        print(f"{number.name} while playing: status {status}, stored bpm_setting "
              f"{stored.get('bpm_setting')}, cycle_length {stored.get('cycle_length')}")
        if status != 0 or stored.get("bpm_setting") != str(130 + 10 * n) \
                or stored.get("cycle_length") != str(5 + n):
            raise AssertionError(f"{number.name}: status {status}, stored {stored}")

    # A box waits for a user who has gone: the first signal waits for it, the second ends the
    # program at once, and the file stays as it was.
    with open(settings) as file:
        text = file.read().replace("<key>volume</key>\n\t<integer>100</integer>",
                                   "<key>volume</key>\n\t<string>loud</string>")
    with open(settings, "w") as file:
        file.write(text)
    program = Program(session, args, "signal-twice")
    # The box about the volume's kind, beside the main window.
    poll("a message box", lambda: len(windows_of(session, program.process)) > 1)
    program.process.send_signal(signal.SIGTERM)
    time.sleep(1.0)
    if program.process.poll() is not None:
        raise AssertionError(f"the first SIGTERM ended the program under a message box "
                             f"(status {program.process.returncode})")
    program.process.send_signal(signal.SIGTERM)
    status = program.wait_exit(timeout=5.0)
    with open(settings) as file:
        unchanged = file.read() == text
    print(f"SIGTERM under a message box: still running after 1 s; a second SIGTERM: status "
          f"{status}; file unchanged: {unchanged}")
    if status != -signal.SIGTERM or not unchanged:
        raise AssertionError(f"second SIGTERM: status {status}, file unchanged {unchanged}")


def start_past_message(session, args, tag):
    """Starts the program on a settings file it cannot read: its message box is dismissed as a
    user would, and the main window comes."""
    process = session.spawn([args.program], log_name=f"brevola-{tag}.log")
    box = windows_of(session, process)[0]

    def dismissed():
        if box not in visible_windows(session, process):
            return True
        session.key(box, "Return")  # a key that comes before the box is ready is lost
        time.sleep(0.3)
        return False

    poll("the message box dismissed", dismissed)
    program = Program.__new__(Program)
    program.session, program.args, program.tag, program.process = session, args, tag, process
    program._origin = None
    # The box bears the program's name too: the main window is told by its full title.
    program.window = poll("the main window", lambda: [
        w for w in windows_of(session, process) if w != box and session.run(
            "xdotool", "getwindowname", w, check=False).stdout.strip() == MAIN_TITLE])[0]
    return program


def case_two_runs_on_an_unreadable_file(session, args):
    """Two runs start on a damaged settings file and close one after the other: the original
    bytes stay in bv-settings.xml.unreadable, and the last run's settings are saved."""
    folder = os.path.join(session.config, "Brevola")
    os.makedirs(folder)
    damaged = b"bpm_setting=96\n\x01\xff written by something else\n"
    with open(os.path.join(folder, "bv-settings.xml"), "wb") as file:
        file.write(damaged)
    first = start_past_message(session, args, "first")
    second = start_past_message(session, args, "second")
    time.sleep(0.8)

    def kept():
        with open(os.path.join(folder, "bv-settings.xml.unreadable"), "rb") as file:
            return file.read()

    first.key("m")
    first.key("ctrl+q")
    if first.wait_exit() != 0 or kept() != damaged:
        raise AssertionError(f"first run: status {first.process.returncode}, kept {kept()!r}")
    second.key("g")
    second.key("ctrl+q")
    if second.wait_exit() != 0:
        raise AssertionError(f"second run: status {second.process.returncode}")
    stored = read_settings(session.config)
    leftovers = sorted(set(os.listdir(folder)) - {"bv-settings.xml", "bv-settings.xml.unreadable"})
    print(f"kept copy after both runs: {kept()!r}; stored bpm_setting {stored.get('bpm_setting')}, "
          f"cycle_length {stored.get('cycle_length')}; other files {leftovers}")
    if kept() != damaged or stored.get("cycle_length") != "3" or leftovers:
        raise AssertionError("the second run wrote over the kept copy, or its save was lost")


CASES = {name[len("case_"):]: f for name, f in globals().items() if name.startswith("case_")}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--program", required=True)
    parser.add_argument("--resources", required=True)
    parser.add_argument("--shots", required=True)
    parser.add_argument("--keep", action="store_true", help="keep the session folder and logs")
    parser.add_argument("--window-manager", default="openbox", choices=sorted(sessions.WINDOW_MANAGERS))
    parser.add_argument("--server", choices=sessions.SERVERS,
                        help="the private sound server (default: the one the machine has)")
    args = parser.parse_args()
    os.makedirs(args.shots, exist_ok=True)
    return sessions.run_case(args.case.replace("_", "-"), lambda s: CASES[args.case](s, args),
                             keep=args.keep, window_manager=args.window_manager,
                             server=args.server)


if __name__ == "__main__":
    sys.exit(main())
