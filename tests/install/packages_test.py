"""What scripts/run and scripts/test install and build, on machines of several kinds.

The scripts run from a copy of scripts/ with apt-get, dpkg-query, id, sudo, cmake and ctest
replaced by stand-ins that record what they were asked; nothing is installed or built. A user's
first command, scripts/run, must install only what building and running the program needs (no
sound server, no test tool) and build the program alone; the tests' set adds a sound server only
where the machine has none; a user without sudo is told what is missing.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")

# Installing any of these can change which sound server the user's desktop runs.
SOUND_SERVERS = {"pulseaudio", "pipewire", "pipewire-pulse", "pipewire-audio", "wireplumber",
                 "pipewire-media-session", "jackd2"}
TEST_TOOLS = {"libgtest-dev", "libgmock-dev", "googletest", "clang", "clang-format", "xvfb",
              "xauth", "x11-utils", "xdotool", "openbox", "sox", "imagemagick", "pulseaudio-utils",
              "desktop-file-utils", "python3"}
# What building and running the program cannot do without.
PROGRAM = {"build-essential", "cmake", "pkg-config", "qt6-base-dev", "libqt6svg6", "libpulse-dev",
           "libfluidsynth-dev", "timgm6mb-soundfont", "libsndfile1-dev", "libsamplerate0-dev",
           "libpugixml-dev", "fonts-liberation2"}
PIPEWIRE_DESKTOP = {"pipewire", "pipewire-bin", "pipewire-pulse", "wireplumber"}

STUBS = {
    # The machine's packages: FAKE_INSTALLED lists them, "*" for all but FAKE_MISSING.
    "dpkg-query": 'for p; do :; done\n'
                  'case " $FAKE_MISSING " in *" $p "*) exit 1;; esac\n'
                  'case " $FAKE_INSTALLED " in *" $p "*|" * ") echo "install ok installed";; '
                  '*) exit 1;; esac\n',
    "id": 'echo "$FAKE_UID"\n',
    "sudo": 'echo "$*" >>"$LOG/sudo"\nexec "$@"\n',
    "apt-get": 'echo "$*" >>"$LOG/apt-get"\n',
    "cmake": 'echo "$*" >>"$LOG/cmake"\n',
    "ctest": 'echo "$*" >>"$LOG/ctest"\n',
}
REAL = ("bash", "env", "dirname", "grep", "nproc")


class Machine:
    """A copy of the scripts and a PATH of stand-ins, with a log of what they were asked."""

    def __init__(self, root, uid, sudo, installed, missing):
        self.tree = os.path.join(root, "tree")
        os.makedirs(os.path.join(self.tree, "build"))
        shutil.copytree(os.path.join(SOURCE, "scripts"), os.path.join(self.tree, "scripts"))
        self.log = os.path.join(root, "log")
        os.makedirs(self.log)
        self.bin = os.path.join(root, "bin")
        os.makedirs(self.bin)
        for name, body in STUBS.items():
            if name == "sudo" and not sudo:
                continue
            path = os.path.join(self.bin, name)
            with open(path, "w") as out:
                out.write("#!" + shutil.which("bash") + "\n" + body)
            os.chmod(path, 0o755)
        for name in REAL:
            os.symlink(shutil.which(name), os.path.join(self.bin, name))
        self.env = {"PATH": self.bin, "LOG": self.log, "FAKE_UID": str(uid),
                    "FAKE_INSTALLED": installed if isinstance(installed, str) else " ".join(installed),
                    "FAKE_MISSING": " ".join(missing)}

    def run(self, script):
        return subprocess.run([os.path.join(self.tree, "scripts", script)], env=self.env,
                              capture_output=True, text=True, stdin=subprocess.DEVNULL)

    def asked(self, tool):
        try:
            with open(os.path.join(self.log, tool)) as log:
                return log.read().splitlines()
        except FileNotFoundError:
            return []

    def installed(self):
        """The packages that apt-get was asked to install."""
        return {word for line in self.asked("apt-get") if line.startswith("install ")
                for word in line.split()[1:] if not word.startswith("-")}


class Packages(unittest.TestCase):
    def machine(self, uid=0, sudo=True, installed=(), missing=()):
        root = tempfile.mkdtemp(prefix="brevola-packages-")
        self.addCleanup(shutil.rmtree, root, True)
        return Machine(root, uid, sudo, installed, missing)

    def test_run_installs_only_what_the_program_needs_and_builds_it_alone(self):
        for uid, sudo in ((0, False), (1000, True)):
            with self.subTest(uid=uid):
                machine = self.machine(uid, sudo)
                machine.run("run")
                got = machine.installed()
                self.assertEqual(got & SOUND_SERVERS, set(), "a sound server")
                self.assertEqual(got & TEST_TOOLS, set(), "a test tool")
                self.assertLessEqual(PROGRAM, got)
                self.assertEqual(bool(machine.asked("sudo")), uid != 0)
                configure, build = machine.asked("cmake")
                self.assertIn("-DBUILD_TESTING=OFF", configure.split())
                self.assertIn("--target brevola", build)
                self.assertEqual(machine.asked("ctest"), [])

    def test_run_on_a_machine_that_has_everything_installs_nothing(self):
        machine = self.machine(uid=1000, sudo=False, installed="*")
        machine.run("run")
        self.assertEqual(machine.asked("apt-get"), [])
        self.assertEqual(len(machine.asked("cmake")), 2)

    def test_a_user_without_sudo_is_told_what_is_missing(self):
        machine = self.machine(uid=1000, sudo=False, installed="*", missing=("libpulse-dev", "cmake"))
        result = machine.run("run")
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("missing: cmake libpulse-dev", result.stderr)
        self.assertEqual(machine.asked("apt-get"), [])
        self.assertEqual(machine.asked("cmake"), [])

    def test_the_tests_use_the_sound_server_the_machine_has(self):
        cases = [
            # machine's packages, sound server packages the tests may add
            ((), {"pulseaudio"}),
            (PIPEWIRE_DESKTOP, set()),
            ({"pulseaudio"}, set()),
            ({"pulseaudio"} | PIPEWIRE_DESKTOP, set()),
        ]
        for installed, added in cases:
            with self.subTest(installed=sorted(installed)):
                machine = self.machine(installed=installed)
                machine.run("test")
                got = machine.installed()
                self.assertEqual(got & SOUND_SERVERS, added)
                self.assertLessEqual({"libgtest-dev", "xvfb", "openbox", "pulseaudio-utils"}, got)
                self.assertIn("-DBUILD_TESTING=ON", machine.asked("cmake")[0].split())
                self.assertEqual(len(machine.asked("ctest")), 1)


if __name__ == "__main__":
    unittest.main()
