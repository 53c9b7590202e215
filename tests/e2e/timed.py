"""Keys, clicks and recordings timed on one steady clock, and the user the program runs as.

A recording's frames are placed on the steady clock by the times its chunks arrived (ClockMap);
keys and clicks are sent through XTest and timed as the X server took them (Driver). Shared by
the end-to-end tests and bench/beat-timing. Python standard library only.
"""

import bisect
import ctypes
import os
import pwd
import subprocess
import threading
import time
from dataclasses import dataclass

import session as sessions

RATE = sessions.RATE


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


@dataclass
class Keyed:
    """A key or button press, and when it was sent (steady-clock seconds)."""
    what: str  # "start", "stop", "tempo", "note"
    at: float  # once the server had handled it: the driver may wake late from that on a busy machine
    period_ms: float = 0.0  # the timer's period from then on, for "start" and "tempo"
    before: float = 0.0  # just before it was sent: the server took it between this and `at`



# ---- the user the program runs as ----

class User:
    """An account without real-time rights, with a home of its own in the session folder."""

    def __init__(self, name):
        entry = pwd.getpwnam(name)
        self.name, self.uid, self.gid = name, entry.pw_uid, entry.pw_gid

    def prepare(self, session):
        """The home, settings and runtime folders, and the session's sockets opened to it."""
        home = os.path.join(session.root, "home")
        for folder in ("", "config", "run"):
            os.makedirs(os.path.join(home, folder), exist_ok=True)
            os.chown(os.path.join(home, folder), self.uid, self.gid)
        os.chmod(os.path.join(home, "run"), 0o700)
        # The user passes through the session's folders to the sound server's sockets.
        for folder in (session.root, session.runtime, os.path.dirname(session.pulse_socket)):
            os.chmod(folder, 0o711)
        native = os.path.join(session.runtime, "pipewire-0")
        if os.path.exists(native):
            os.chmod(native, 0o777)
        return dict(HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                    XDG_RUNTIME_DIR=os.path.join(home, "run"))

    def argv(self, argv):
        """`argv` run as this user with no real-time priority allowed nor any capability."""
        if self.uid == 0:
            return list(argv)
        return (["prlimit", "--rtprio=0:0", "--nice=0:0", "--",
                 "setpriv", f"--reuid={self.uid}", f"--regid={self.gid}", "--clear-groups",
                 "--inh-caps=-all", "--bounding-set=-all", "--"] + list(argv))



# ---- recordings and input ----

class TimedRecording:
    """parec on the null sink's monitor with the arrival time of every chunk, for a ClockMap.

    A short latency keeps the sink's blocks small, so chunks arrive close to when they play.
    The beat's recordings need no clock and ask for RECORDING_LATENCY_MS."""

    def __init__(self, session, path, latency_ms):
        self.path = path
        self.arrivals = []
        self._out = open(path, "wb")
        self.process = session.spawn(sessions.monitor_recorder(latency_ms), log_name="parec.log",
                                     stdout=subprocess.PIPE)
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        received = 0
        frame_bytes = 8  # float32, stereo
        while True:
            chunk = os.read(self.process.stdout.fileno(), 1 << 16)
            if not chunk:
                break
            now = time.monotonic()
            received += len(chunk)
            self._out.write(chunk)
            self.arrivals.append((received // frame_bytes, now))

    def stop(self):
        self.process.terminate()
        self.process.wait()
        self._reader.join()
        self._out.close()

    def clock(self):
        return ClockMap(self.arrivals)


class Driver:
    """Keys and clicks sent to the program through XTest, each timed as the X server took it.

    xdotool needs tens of ms to start and connect, so its own timing would blur the figures;
    one connection of our own sends an event and waits (XSync) until the server has handled it
    and passed it on to the program."""

    def __init__(self, session, window):
        self.session = session
        self.sent = []
        session.focus(window)
        self._x11 = ctypes.CDLL("libX11.so.6")
        self._xtst = ctypes.CDLL("libXtst.so.6")
        self._x11.XOpenDisplay.restype = ctypes.c_void_p
        self._x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self._x11.XStringToKeysym.restype = ctypes.c_ulong
        self._x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self._x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        self._x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self._x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self._x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self._xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                 ctypes.c_ulong]
        self._xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                    ctypes.c_ulong]
        self._xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                                    ctypes.c_int, ctypes.c_ulong]
        self._display = self._x11.XOpenDisplay(session.display.encode())
        if not self._display:
            raise sessions.Unavailable(f"cannot open display {session.display}")

    def close(self):
        self._x11.XCloseDisplay(self._display)

    def _sent(self, what, before, period_ms=0.0):
        self._x11.XSync(self._display, 0)
        self.sent.append(Keyed(what, time.monotonic(), period_ms, before))

    def key(self, what, key, period_ms=0.0):
        # The program acts on the key's press.
        code = self._x11.XKeysymToKeycode(self._display, self._x11.XStringToKeysym(key.encode()))
        before = time.monotonic()
        self._xtst.XTestFakeKeyEvent(self._display, code, 1, 0)
        self._sent(what, before, period_ms)
        self._xtst.XTestFakeKeyEvent(self._display, code, 0, 0)
        self._x11.XSync(self._display, 0)

    def auto_repeat(self, delay_ms, interval_ms):
        """Turns the X server's key auto-repeat on, at this delay and interval (xset r rate)."""
        self._x11.XAutoRepeatOn.argtypes = [ctypes.c_void_p]
        self._x11.XkbSetAutoRepeatRate.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_uint,
                                                   ctypes.c_uint]
        self._x11.XAutoRepeatOn(self._display)
        use_core_keyboard = 0x100
        self._x11.XkbSetAutoRepeatRate(self._display, use_core_keyboard, delay_ms, interval_ms)
        self._x11.XSync(self._display, 0)

    def hold(self, what, key, seconds):
        """The key held down for `seconds`: the X server repeats it as its auto-repeat says."""
        code = self._x11.XKeysymToKeycode(self._display, self._x11.XStringToKeysym(key.encode()))
        before = time.monotonic()
        self._xtst.XTestFakeKeyEvent(self._display, code, 1, 0)
        self._sent(what, before)
        time.sleep(seconds)
        self._xtst.XTestFakeKeyEvent(self._display, code, 0, 0)
        self._x11.XSync(self._display, 0)

    def click(self, window, x, y):
        """A click in `window` at (x, y) of its own area; a button acts on the release."""
        # No --sync: it waits for the pointer to move, forever when it is already there.
        self.session.run("xdotool", "mousemove", "--window", window, str(x), str(y))
        self._xtst.XTestFakeButtonEvent(self._display, 1, 1, 0)
        self._x11.XSync(self._display, 0)
        before = time.monotonic()
        self._xtst.XTestFakeButtonEvent(self._display, 1, 0, 0)
        self._sent("note", before)

    def move(self, what, x, y):
        """The pointer to (x, y) of the screen."""
        before = time.monotonic()
        self._xtst.XTestFakeMotionEvent(self._display, -1, int(x), int(y), 0)
        self._sent(what, before)

    def button(self, what, down):
        """The left button pressed (down) or released."""
        before = time.monotonic()
        self._xtst.XTestFakeButtonEvent(self._display, 1, 1 if down else 0, 0)
        self._sent(what, before)
