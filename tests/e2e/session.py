"""A private desktop for the real program: its own X server, sound server and settings folder.

A Session starts Xvfb (a free display picked with -displayfd), a window manager on it (openbox;
a user always has one, and a bare X server hides every fault of window handling) and a sound
server whose default sink is a null sink, all on private folders and sockets, so that any
number of sessions run side by side. The sound server is the one the machine has, PulseAudio
(where it has both), or PipeWire with its PulseAudio server (pipewire, wireplumber,
pipewire-pulse), or the one asked for; programs reach either through the same PulseAudio socket. It starts the built program against them, drives it with xdotool,
records the null sink's monitor with parec and takes screenshots. Everything it starts it stops
again by process id.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77  # ctest's SKIP_RETURN_CODE for the e2e tests
RATE = 48000
SINK = "brevola_e2e"
SERVERS = ("pulseaudio", "pipewire")
# The programs each sound server needs, and how a message names it.
SERVER_PROGRAMS = {"pulseaudio": ("pulseaudio",),
                   "pipewire": ("pipewire", "wireplumber", "pipewire-pulse")}
SERVER_NAMES = {"pulseaudio": "PulseAudio", "pipewire": "PipeWire"}

# How each window manager that a session can run is started. mutter wants a session bus of
# its own; it is there for a run by hand (--window-manager mutter), not for the suite.
WINDOW_MANAGERS = {
    "openbox": ["openbox", "--sm-disable"],
    "mutter": ["dbus-run-session", "--", "mutter", "--x11", "--replace", "--sm-disable"],
    "none": None,
}


class Unavailable(Exception):
    """The machine cannot give a private display or sound server; the test is skipped."""


def missing_programs(server):
    """The programs of that sound server that this machine does not have."""
    return [p for p in SERVER_PROGRAMS[server] if not shutil.which(p)]


def installed_server():
    """The sound server that this machine has (PulseAudio where it has both), or None. The
    tests run a private one of it rather than have a second one installed beside it."""
    return next((server for server in SERVERS if not missing_programs(server)), None)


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
    def __init__(self, name, config_dir=None, keep=False, window_manager="openbox",
                 server=None):
        """server: "pulseaudio", "pipewire", or None for the one that the machine has."""
        server = server or installed_server()
        if server is not None and server not in SERVERS:
            raise ValueError(f"unknown sound server {server!r}")
        self.name = name
        self.window_manager = window_manager
        self.wm = None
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
            self._start_window_manager()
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
        _stop(self.wm)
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

    def _start_window_manager(self):
        argv = WINDOW_MANAGERS[self.window_manager]
        if argv is None:
            return
        if not all(shutil.which(program) for program in (argv[0], self.window_manager)):
            raise Unavailable(f"{self.window_manager} is not installed")
        env = self._base_env()
        env["DISPLAY"] = self.display
        self.wm = subprocess.Popen(argv, stdout=subprocess.DEVNULL,
                                   stderr=open(os.path.join(self.root, "wm.log"), "wb"), env=env)
        # It is ready once it names itself on the root window.
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline and self.wm.poll() is None:
            if self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False).stdout.count("window id"):
                return
            time.sleep(0.05)
        raise Unavailable(f"{self.window_manager} did not start: " + self._log("wm.log"))

    def stop_server(self):
        """Ends the sound server, every daemon of it, as an upgrade or a restart does."""
        _stop(self.pulse)
        self.pulse = None
        for daemon in reversed(self._pipewire):
            _stop(daemon)
        self._pipewire.clear()

    def start_server(self):
        """Starts the sound server (again) on the session's socket."""
        self._start_pulse()

    def sink_inputs(self):
        """The ids of the streams playing into the server's sinks."""
        out = self.run("pactl", "list", "short", "sink-inputs", check=False).stdout
        return [line.split()[0] for line in out.splitlines() if line.strip()]

    def kill_stream(self, index):
        """Ends a stream from the server's side, as `pactl kill-sink-input` did."""
        if self.server == "pipewire":
            # A stream's sink-input index is its node's serial number; pw-cli wants its id.
            node = None
            for line in self.run("pw-cli", "ls", "Node").stdout.splitlines():
                fields = line.split()
                if line.lstrip().startswith("id "):
                    node = fields[1].rstrip(",")
                elif fields[:3] == ["object.serial", "=", f'"{index}"']:
                    self.run("pw-cli", "destroy", node)
                    return
            raise AssertionError(f"no node has the serial number {index}")
        cli = os.path.join(self.runtime, "cli")
        if not os.path.exists(cli):
            self.run("pactl", "load-module", "module-cli-protocol-unix", f"socket={cli}")
        import socket
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as connection:
            connection.connect(cli)
            # Not "exit": on this socket that ends the server.
            connection.sendall(f"kill-sink-input {index}\n".encode())
            connection.shutdown(socket.SHUT_WR)
            connection.settimeout(2.0)
            try:
                while connection.recv(4096):
                    pass
            except socket.timeout:
                pass

    def unload_sink(self):
        """Takes the null sink away, as unplugging a sound card does."""
        out = self.run("pactl", "list", "short", "modules").stdout
        for line in out.splitlines():
            fields = line.split()
            if len(fields) >= 3 and fields[1] == "module-null-sink" and f"sink_name={SINK}" in line:
                self.run("pactl", "unload-module", fields[0])

    def load_sink(self):
        """Brings the null sink back, the default sink again."""
        self._load_null_sink()

    def _load_null_sink(self):
        self.run("pactl", "load-module", "module-null-sink", f"sink_name={SINK}", f"rate={RATE}",
                 "channels=2", "format=float32le",
                 *(["norewinds=1"] if self.server == "pulseaudio" else []))
        self.run("pactl", "set-default-sink", SINK)

    def _start_pulse(self):
        if self.server is None:
            raise Unavailable("no sound server is installed (PulseAudio, or PipeWire with "
                              "wireplumber and pipewire-pulse)")
        if missing := missing_programs(self.server):
            raise Unavailable(f"{SERVER_NAMES[self.server]} is not installed: no "
                              + ", ".join(missing))
        if self.server == "pipewire":
            self._start_pipewire()
            return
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
            stderr=open(os.path.join(self.root, "pulse.log"), "ab"), env=env)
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
        # pipewire-pulse listens on "native" in the pulse folder of its runtime folder.
        self.pulse_socket = os.path.join(self.runtime, "pulse", "native")
        config = os.path.join(self.root, "pipewire-config")
        os.makedirs(os.path.join(config, "wireplumber", "main.lua.d"), exist_ok=True)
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
        self._load_null_sink()
        if any(daemon.poll() is not None for daemon in self._pipewire):
            raise Unavailable("pipewire or wireplumber stopped: " + self._log("pipewire.log")
                              + self._log("wireplumber.log"))

    def _daemon(self, argv, log_name, env):
        return subprocess.Popen(argv, stdout=subprocess.DEVNULL,
                                stderr=open(os.path.join(self.root, log_name), "ab"), env=env)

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

    def record(self, path, latency_ms=20):
        """Starts recording the null sink's monitor into `path`: raw float32, 48 kHz, stereo."""
        return Recording(self, path, latency_ms)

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

    def focus(self, window, timeout=10.0):
        """Makes the window the active one: through the window manager, as a click would."""
        if self.wm is None:
            self.run("xdotool", "windowfocus", "--sync", window)
            return
        deadline = time.monotonic() + timeout
        while True:
            self.run("xdotool", "windowactivate", window, check=False)
            if self.active_window() == int(window):
                return
            if time.monotonic() > deadline:
                raise AssertionError(f"window {window} did not become active within {timeout} s")
            time.sleep(0.05)

    def active_window(self):
        """The id of the window that has the keyboard focus (the active one under a manager)."""
        command = "getactivewindow" if self.wm is not None else "getwindowfocus"
        out = self.run("xdotool", command, check=False).stdout.strip()
        return int(out) if out.isdigit() else None

    def key(self, window, *keys):
        self.focus(window)
        self.type(*keys)

    def type(self, *keys):
        """Keys to whichever window has the focus now."""
        self.run("xdotool", "key", "--delay", "30", *keys)

    def window_info(self, window):
        """xwininfo's fields of a window: "Absolute upper-left X", "Width", "Map State"..."""
        out = self.run("xwininfo", "-id", str(window), check=False).stdout
        return {k.strip(): v.strip() for k, v in
                (line.split(":", 1) for line in out.splitlines() if ":" in line)}

    def frame(self, window):
        """The window's top-level ancestor: the manager's frame around it, or itself without one."""
        current = int(window)
        while True:
            out = self.run("xwininfo", "-tree", "-id", str(current), check=False).stdout
            parent = [line for line in out.splitlines() if "Parent window id:" in line]
            if not parent or "(the root window)" in parent[0]:
                return current
            current = int(parent[0].split()[3], 16)

    def placement(self, window):
        """(x, y, width, height, viewable) of a window on the screen, from the X server."""
        info = self.window_info(window)
        if "Width" not in info:
            return None
        return (int(info["Absolute upper-left X"]), int(info["Absolute upper-left Y"]),
                int(info["Width"]), int(info["Height"]), info.get("Map State") == "IsViewable")

    def wm_state(self, window):
        """"Normal", "Iconic", "Withdrawn", or None when the manager set no state."""
        out = self.run("xprop", "-id", str(window), "WM_STATE", check=False).stdout
        for line in out.splitlines():
            if "window state:" in line:
                return line.split(":", 1)[1].strip()
        return None

    def spy_wm_state(self, window):
        """Watches the window's WM_STATE until stop(); counts the times it left Normal."""
        return StateSpy(self, window)

    def spy_configure(self, window):
        """Logs every ConfigureNotify of the window, with the time it came, until stop()."""
        return ConfigureSpy(self, window)

    def net_wm_state(self, window):
        """The window's _NET_WM_STATE atoms ("_NET_WM_STATE_MAXIMIZED_VERT"...)."""
        out = self.run("xprop", "-id", str(window), "_NET_WM_STATE", check=False).stdout
        return set(atom.strip() for atom in out.split("=", 1)[1].split(",")) if "=" in out else set()

    def click(self, x, y):
        self.run("xdotool", "mousemove", "--sync", str(x), str(y), "click", "1")


class StateSpy:
    """xprop -spy on a window's WM_STATE, running until stop()."""

    def __init__(self, session, window):
        self.path = os.path.join(session.root, f"wm-state-{window}-{time.monotonic_ns()}.log")
        self._out = open(self.path, "wb")
        self.process = session.spawn(["xprop", "-spy", "-id", str(window), "WM_STATE"],
                                     log_name="xprop.log", stdout=self._out)

    def stop(self):
        """The states reported, in order (the first is the state when the spy began)."""
        # The spy prints each change as it comes: give the last one a moment to arrive.
        time.sleep(0.2)
        _stop(self.process)
        self._out.close()
        states = []
        with open(self.path, errors="replace") as log:
            for line in log:
                if "window state:" in line:
                    states.append(line.split(":", 1)[1].strip())
                elif "WM_STATE" in line and "not found" in line:
                    states.append("Withdrawn")
        return states

    @staticmethod
    def withdrawals(states):
        return sum(1 for before, now in zip(states, states[1:]) if before == "Normal" and now != "Normal")


class ConfigureSpy:
    """xev on a window's structure events, running until stop(): each ConfigureNotify as
    (time, x, y, width, height). The X server sends them as the window changes, so none is
    missed between two looks, as a poll would."""

    def __init__(self, session, window):
        import threading
        self.events = []
        self.process = session.spawn(["xev", "-id", str(window), "-event", "structure"],
                                     log_name="xev.log", stdout=subprocess.PIPE)
        self._thread = threading.Thread(target=self._read, daemon=True)
        self._thread.start()
        # xev has selected the events once it prints its first event, or after a moment.
        time.sleep(0.3)

    def _read(self):
        pending = False
        for raw in self.process.stdout:
            line = raw.decode(errors="replace")
            if line.startswith("ConfigureNotify"):
                # The real one: a synthetic one is the window manager's word on a reparented
                # window, in other coordinates.
                pending = "synthetic NO" in line
            elif pending and "width" in line:
                pending = False
                position = line[line.index("(") + 1:line.index(")")].split(",")
                fields = line.replace(",", " ").split()
                width = int(fields[fields.index("width") + 1])
                height = int(fields[fields.index("height") + 1])
                self.events.append((time.monotonic(), int(position[0]), int(position[1]),
                                    width, height))

    def stop(self):
        time.sleep(0.2)
        _stop(self.process)
        self._thread.join(timeout=2)
        return list(self.events)


def monitor_recorder(latency_ms):
    """parec's command line for the null sink's monitor: raw float32, 48 kHz, stereo."""
    return ["parec", f"--device={SINK}.monitor", "--raw", "--format=float32le",
            f"--rate={RATE}", "--channels=2", f"--latency-msec={latency_ms}"]


class Recording:
    """parec on the null sink's monitor, running until stop()."""

    def __init__(self, session, path, latency_ms):
        self.path = path
        self._out = open(path, "wb")
        self.process = session.spawn(monitor_recorder(latency_ms), log_name="parec.log",
                                     stdout=self._out)

    def stop(self):
        _stop(self.process)
        self._out.close()


def run_case(name, case, keep=False, **session_args):
    """Runs case(session) on a session of its own; the exit code (SKIP when the machine cannot
    give a session). A failing case keeps the session folder for inspection."""
    try:
        with Session(name, keep=keep, **session_args) as session:
            print(f"sound server: {SERVER_NAMES[session.server]}")
            try:
                case(session)
            except BaseException:
                session.keep = True
                print(f"session folder kept for inspection: {session.root}", file=sys.stderr)
                raise
    except Unavailable as reason:
        print(f"SKIPPED: {reason}")
        return SKIP
    return 0
