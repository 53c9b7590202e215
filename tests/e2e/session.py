"""A private desktop for the real program: its own X server, sound server and settings folder.

A Session starts Xvfb (a free display picked with -displayfd) and a sound server whose
default sink is a null sink, both on private folders and sockets, so that any number of
sessions run side by side. The sound server is PulseAudio, or PipeWire with its PulseAudio
server (pipewire, wireplumber, pipewire-pulse) when asked for; programs reach either through
the same PulseAudio socket. It starts the built program against them, drives it with xdotool,
records the null sink's monitor with parec and takes screenshots. Everything it starts it stops
again by process id.
"""

import os
import shutil
import signal
import subprocess
import tempfile
import time

SKIP = 77  # ctest's SKIP_RETURN_CODE for the e2e tests
RATE = 48000
SINK = "brevola_e2e"
SERVERS = ("pulseaudio", "pipewire")


class Unavailable(Exception):
    """The machine cannot give a private display or sound server; the test is skipped."""


def _stop(process, grace=3.0):
    if process is None or process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(timeout=grace)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


class Session:
    def __init__(self, name, config_dir=None, keep=False, server="pulseaudio"):
        if server not in SERVERS:
            raise ValueError(f"unknown sound server {server!r}")
        self.name = name
        self.server = server
        self.root = tempfile.mkdtemp(prefix=f"brevola-e2e-{name}-")
        self.keep = keep
        # A settings folder can outlive one session, to start the program again on it.
        self.config = config_dir or os.path.join(self.root, "config")
        os.makedirs(self.config, exist_ok=True)
        self.runtime = os.path.join(self.root, "run")
        os.makedirs(self.runtime, mode=0o700)
        self.xvfb = None
        self.pulse = None
        self.display = None
        self.pulse_socket = os.path.join(self.runtime, "pulse.sock")
        self._pipewire = []  # pipewire and its session manager, behind self.pulse
        self._children = []

    # ---- servers ----

    def __enter__(self):
        try:
            self._start_xvfb()
            self._start_pulse()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        for child in reversed(self._children):
            _stop(child)
        self._children.clear()
        _stop(self.pulse)
        for daemon in reversed(self._pipewire):
            _stop(daemon)
        self._pipewire.clear()
        _stop(self.xvfb)
        if not self.keep:
            shutil.rmtree(self.root, ignore_errors=True)

    def _base_env(self):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("QT_", "PULSE_", "DBUS_", "XDG_", "WAYLAND"))}
        env.update(
            HOME=self.root,
            XDG_RUNTIME_DIR=self.runtime,
            XDG_CONFIG_HOME=self.config,
            # No session bus: nothing may start a dbus-daemon that outlives the test.
            DBUS_SESSION_BUS_ADDRESS="unix:path=" + os.path.join(self.runtime, "no-bus"),
        )
        env.pop("DISPLAY", None)
        return env

    def env(self):
        """Environment of a program that runs on this session's display and sound server."""
        env = self._base_env()
        env.update(
            DISPLAY=self.display,
            PULSE_SERVER="unix:" + self.pulse_socket,
            PULSE_COOKIE=os.path.join(self.runtime, "pulse-cookie"),
            QT_QPA_PLATFORM="xcb",
        )
        if self.server == "pipewire":
            env["PIPEWIRE_RUNTIME_DIR"] = self.runtime
        return env

    def _start_xvfb(self):
        if not shutil.which("Xvfb"):
            raise Unavailable("Xvfb is not installed")
        read_end, write_end = os.pipe()
        try:
            self.xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                 "-nolisten", "tcp", "-noreset"],
                pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                stderr=open(os.path.join(self.root, "xvfb.log"), "wb"),
                env=self._base_env())
        finally:
            os.close(write_end)
        number = b""
        deadline = time.monotonic() + 20
        with os.fdopen(read_end, "rb") as pipe:
            while not number.endswith(b"\n") and time.monotonic() < deadline:
                chunk = pipe.read(1)
                if not chunk:
                    break
                number += chunk
        if not number.strip().isdigit():
            raise Unavailable("Xvfb did not start: " + self._log("xvfb.log"))
        self.display = ":" + number.strip().decode()

    def _start_pulse(self):
        if self.server == "pipewire":
            self._start_pipewire()
            return
        if not shutil.which("pulseaudio"):
            raise Unavailable("PulseAudio is not installed")
        script = os.path.join(self.root, "pulse.pa")
        with open(script, "w") as out:
            out.write(
                f"load-module module-native-protocol-unix socket={self.pulse_socket} auth-anonymous=1\n"
                # norewinds: the server must not re-mix what the monitor already recorded
                # when a stream starts, or the first click is cut.
                f"load-module module-null-sink sink_name={SINK} rate={RATE} channels=2 "
                "format=float32le norewinds=1\n"
                f"set-default-sink {SINK}\n")
        env = self._base_env()
        env.update(PULSE_STATE_PATH=os.path.join(self.root, "pulse-state"),
                   PULSE_RUNTIME_PATH=self.runtime)
        # At debug level the server logs every underrun of a stream, for the benchmark.
        self.pulse = subprocess.Popen(
            ["pulseaudio", "-n", "-F", script, "--daemonize=no", "--exit-idle-time=-1",
             "--use-pid-file=no", "--log-target=stderr", "--log-level=debug"],
            stdout=subprocess.DEVNULL,
            stderr=open(os.path.join(self.root, "pulse.log"), "wb"), env=env)
        if not self._wait_for_pulse():
            raise Unavailable("PulseAudio did not start: " + self._log("pulse.log"))

    def _wait_for_pulse(self):
        """True once the server behind the PulseAudio socket answers."""
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            if self.pulse.poll() is not None:
                return False
            probe = subprocess.run(["pactl", "info"], env=self.env(), capture_output=True)
            if probe.returncode == 0:
                return True
            time.sleep(0.05)
        return False

    def _start_pipewire(self):
        missing = [p for p in ("pipewire", "wireplumber", "pipewire-pulse") if not shutil.which(p)]
        if missing:
            raise Unavailable(", ".join(missing) + " not installed")
        # pipewire-pulse listens on "native" in the pulse folder of its runtime folder.
        self.pulse_socket = os.path.join(self.runtime, "pulse", "native")
        config = os.path.join(self.root, "pipewire-config")
        os.makedirs(os.path.join(config, "wireplumber", "main.lua.d"))
        with open(os.path.join(config, "wireplumber", "main.lua.d", "51-private.lua"), "w") as out:
            # Without a session bus the flatpak portal's permission store fails to start, which
            # stops wireplumber; device reservation needs the bus too.
            out.write('default_access.properties["enable-flatpak-portal"] = false\n'
                      'alsa_monitor.properties["alsa.reserve"] = false\n')
        env = self._base_env()
        env.update(XDG_CONFIG_HOME=config, XDG_STATE_HOME=os.path.join(self.root, "pipewire-state"),
                   PIPEWIRE_RUNTIME_DIR=self.runtime, PIPEWIRE_LOG_SYSTEMD="false")
        socket = os.path.join(self.runtime, "pipewire-0")
        self._pipewire.append(self._daemon(["pipewire"], "pipewire.log", env))
        deadline = time.monotonic() + 20
        while not os.path.exists(socket) and time.monotonic() < deadline:
            if self._pipewire[0].poll() is not None:
                break
            time.sleep(0.02)
        if not os.path.exists(socket):
            raise Unavailable("pipewire did not start: " + self._log("pipewire.log"))
        self._pipewire.append(self._daemon(["wireplumber"], "wireplumber.log", env))
        # At debug level the PulseAudio server logs every underrun of a stream, for the benchmark.
        self.pulse = self._daemon(["pipewire-pulse"], "pulse.log",
                                  dict(env, PIPEWIRE_DEBUG="mod.protocol-pulse:4"))
        if not self._wait_for_pulse():
            raise Unavailable("pipewire-pulse did not start: " + self._log("pulse.log"))
        self.run("pactl", "load-module", "module-null-sink", f"sink_name={SINK}", f"rate={RATE}",
                 "channels=2", "format=float32le")
        self.run("pactl", "set-default-sink", SINK)
        if any(daemon.poll() is not None for daemon in self._pipewire):
            raise Unavailable("pipewire or wireplumber stopped: " + self._log("pipewire.log")
                              + self._log("wireplumber.log"))

    def _daemon(self, argv, log_name, env):
        return subprocess.Popen(argv, stdout=subprocess.DEVNULL,
                                stderr=open(os.path.join(self.root, log_name), "wb"), env=env)

    def _log(self, name):
        try:
            with open(os.path.join(self.root, name), errors="replace") as log:
                return log.read()[-2000:]
        except OSError:
            return "(no log)"

    # ---- programs ----

    def spawn(self, argv, log_name=None, stdout=None, extra_env=None):
        """Starts a program on this session; it is stopped by close() if still running.

        Its output goes to a log in the session folder (stdout elsewhere when given)."""
        log = open(os.path.join(self.root, log_name or (os.path.basename(argv[0]) + ".log")), "ab")
        env = self.env()
        env.update(extra_env or {})
        child = subprocess.Popen(argv, env=env, stdout=stdout or log, stderr=log)
        self._children.append(child)
        return child

    def run(self, *argv, check=True):
        return subprocess.run(list(argv), env=self.env(), capture_output=True, text=True,
                              check=check)

    def record(self, path):
        """Starts recording the null sink's monitor into `path`: raw float32, 48 kHz, stereo."""
        return Recording(self, path)

    def screenshot(self, path, window="root"):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        self.run("import", "-window", str(window), path)

    # ---- windows and input ----

    def find_window(self, name, timeout=20.0):
        """The id of the first visible window whose title matches `name` (a regular expression)."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            found = self.run("xdotool", "search", "--onlyvisible", "--name", name, check=False)
            ids = found.stdout.split()
            if ids:
                return ids[0]
            time.sleep(0.01)
        raise AssertionError(f"no window named {name!r} appeared within {timeout} s")

    def geometry(self, window):
        """(x, y, width, height) of a window on the screen."""
        out = self.run("xdotool", "getwindowgeometry", "--shell", window).stdout
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def pixels(self, window):
        """(width, height, rows of RGB bytes) of what the window shows now."""
        shot = subprocess.run(["import", "-window", str(window), "-depth", "8", "ppm:-"],
                              env=self.env(), capture_output=True, check=True).stdout
        fields = shot.split(maxsplit=4)  # P6, width, height, maximum, pixels
        if fields[0] != b"P6" or fields[3] != b"255":
            raise AssertionError("unexpected screenshot format")
        width, height = int(fields[1]), int(fields[2])
        data = fields[4]
        return width, height, [data[y * width * 3:(y + 1) * width * 3] for y in range(height)]

    def focus(self, window):
        # There is no window manager: give the focus directly.
        self.run("xdotool", "windowfocus", "--sync", window)

    def key(self, window, *keys):
        self.focus(window)
        self.run("xdotool", "key", "--delay", "30", *keys)

    def click(self, x, y):
        self.run("xdotool", "mousemove", "--sync", str(x), str(y), "click", "1")


class Recording:
    """parec on the null sink's monitor, running until stop()."""

    def __init__(self, session, path):
        self.path = path
        self._out = open(path, "wb")
        self.process = session.spawn(
            ["parec", f"--device={SINK}.monitor", "--raw", "--format=float32le",
             f"--rate={RATE}", "--channels=2", "--latency-msec=20"],
            log_name="parec.log", stdout=self._out)

    def stop(self):
        _stop(self.process)
        self._out.close()
