"""The benchmark's readings of server logs, recording clocks and key timings, on made-up runs."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import timing_analysis as analysis  # noqa: E402
from timing_analysis import Keyed  # noqa: E402

PULSEAUDIO_LOG = """\
I: [pulseaudio] sink-input.c: Created input 0 "Playback" on brevola_e2e
D: [null-sink] protocol-native.c: Requesting rewind due to end of underrun.
D: [null-sink] protocol-native.c: Implicit underrun of 'Playback'
D: [null-sink] protocol-native.c: Requesting rewind due to end of underrun.
D: [null-sink] protocol-native.c: Implicit underrun of 'Playback'
"""

# A stream waiting for its first data (read:0), one underrun logged over three cycles, another
# underrun, and a recording stream's complaint that is no playback underrun.
PIPEWIRE_LOG = """\
[D][00657.592673] mod.protocol-pulse | [  pulse-server.c: 1458 stream_process()] 0x5555b75cd6f0: [Brevola] underrun read:0 avail:0 max:1024
[D][00657.635205] mod.protocol-pulse | [  pulse-server.c: 1458 stream_process()] 0x5555b75cd6f0: [Brevola] underrun read:4096 avail:288 max:1024
[D][00657.667244] mod.protocol-pulse | [  pulse-server.c: 1458 stream_process()] 0x5555b75cd6f0: [Brevola] underrun read:4096 avail:-736 max:1024
[D][00657.699244] mod.protocol-pulse | [  pulse-server.c: 1458 stream_process()] 0x5555b75cd6f0: [Brevola] underrun read:4096 avail:0 max:1024
[D][00658.030226] mod.protocol-pulse | [  pulse-server.c: 1458 stream_process()] 0x5555b75cd6f0: [Brevola] underrun read:98304 avail:288 max:1024
[W][00658.030226] mod.protocol-pulse | [  pulse-server.c: 1500 do_read()] 0x5555b75cc3a0: [parec] underrun read:512 avail:0
"""


class UnderrunsTest(unittest.TestCase):
    def test_each_server_counts_underruns_beyond_the_start(self):
        for name, log, expected in (("PulseAudio", PULSEAUDIO_LOG, 2),
                                    ("pipewire-pulse", PIPEWIRE_LOG, 2),
                                    ("no underrun", "I: [pulseaudio] client.c: Created 0\n", 0)):
            with self.subTest(name):
                self.assertEqual(analysis.underruns(log), expected)


def arrivals(chunk_frames, count, zero=100.0, delays=(), skips=()):
    """Chunks of a recording as they would arrive: `delays` {chunk: seconds late}, `skips`
    {chunk: seconds the sink jumped ahead before it}."""
    out = []
    frames, skipped = 0, 0.0
    for k in range(count):
        skipped += dict(skips).get(k, 0.0)
        frames += chunk_frames
        out.append((frames, zero + skipped + frames / analysis.RATE + dict(delays).get(k, 0.0)))
    return out


class ClockMapTest(unittest.TestCase):
    def test_late_chunks_do_not_move_the_clock(self):
        clock = analysis.ClockMap(arrivals(240, 1000, delays={k: 0.004 for k in range(0, 1000, 3)}))
        self.assertAlmostEqual(clock.seconds(48000), 101.0, places=6)
        self.assertAlmostEqual(clock.frame(101.0), 48000, places=3)
        self.assertAlmostEqual(clock.stepped_ms, 0.0, places=6)

    def test_a_skip_of_the_sink_moves_the_clock_from_there_on(self):
        clock = analysis.ClockMap(arrivals(240, 1000, skips={500: 0.020}))
        before, after = 200 * 240, 800 * 240
        self.assertAlmostEqual(clock.seconds(before), 100.0 + before / analysis.RATE, places=6)
        self.assertAlmostEqual(clock.seconds(after), 100.02 + after / analysis.RATE, places=6)
        self.assertAlmostEqual(clock.stepped_ms, 20.0, places=6)


class ScenarioTest(unittest.TestCase):
    # 500 ms beat started at 10.0 s: clicks at 10.5, 11.0, 11.5, 12.0.
    def test_a_click_that_starts_late_after_stop_is_counted(self):
        cases = (
            # (stop at, clicks, latest after stop in ms, late clicks)
            (11.9, [10.5, 11.0, 11.5], 0.0, 0),
            (11.98, [10.5, 11.0, 11.5, 12.0], 20.0, 0),  # already on its way
            (11.95, [10.5, 11.0, 11.5, 12.0], 50.0, 1),
        )
        for stop, clicks, latest, late in cases:
            with self.subTest(stop=stop):
                figures = analysis.scenario([Keyed("start", 10.0, 500.0), Keyed("stop", stop)],
                                            clicks)
                self.assertAlmostEqual(figures.after_stop_ms[0], latest, places=6)
                self.assertEqual(figures.late_after_stop, late)

    def test_start_is_timed_and_its_grid_checked(self):
        figures = analysis.scenario([Keyed("start", 10.0, 500.0), Keyed("stop", 12.2)],
                                    [10.5, 11.0, 11.501, 12.0])
        self.assertAlmostEqual(figures.first_click_after_start_ms[0], 0.0, places=6)
        # The grid through 0, 500, 1001 and 1500 ms after the first click misses the third by 0.7.
        self.assertAlmostEqual(figures.start_grid_deviation_ms[0], 0.7, places=6)

    def test_a_click_of_the_old_grid_after_a_tempo_change_is_counted(self):
        keys = [Keyed("start", 10.0, 500.0), Keyed("tempo", 11.45, 461.0), Keyed("stop", 13.0)]
        for clicks, old, first in (([10.5, 11.0, 11.911, 12.372], 0, 0.0),
                                   ([10.5, 11.0, 11.5, 11.911, 12.372], 1, 0.0)):
            with self.subTest(clicks=clicks):
                figures = analysis.scenario(keys, clicks)
                self.assertEqual(figures.old_grid_clicks, old)
                self.assertAlmostEqual(figures.first_click_after_tempo_ms[0], first, places=6)


class SoundOnsetTest(unittest.TestCase):
    def test_a_note_is_found_where_it_begins_and_not_in_an_earlier_tail(self):
        silence, note = [0.0] * 1000, [0.5] * 1000
        for name, signal, start, expected in (
                ("after silence", silence + note, 500, 1000),
                ("nothing begins", silence + silence, 500, None),
                ("only the tail of an earlier note", note + [0.05] * 1000, 1100, None)):
            with self.subTest(name):
                self.assertEqual(analysis.sound_onset(signal, start, 1500, before=100), expected)


class HoldsTest(unittest.TestCase):
    def test_what_fails_is_named(self):
        class Fit:
            def __init__(self, period, deviation, missing=0):
                self.period_ms, self.max_deviation_ms, self.missing = period, deviation, missing

        for fit, underruns, failed in (
                (Fit(250.0, 0.0), 0, []),
                (Fit(250.002, 0.020), 0, []),
                (Fit(250.003, 0.0), 0, ["period"]),
                (Fit(250.0, 0.022), 0, ["deviation"]),
                (Fit(250.0, 0.0, missing=1), 2, ["underruns", "missed clicks"]),
                (None, 0, ["no beat"])):
            with self.subTest(fit=vars(fit) if fit else None, underruns=underruns):
                self.assertEqual(analysis.holds(fit, 250, underruns), failed)


if __name__ == "__main__":
    unittest.main()
