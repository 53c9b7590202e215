"""The click detector on signals built from the two beat sounds at known places."""

import math
import os
import random
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import onsets  # noqa: E402

RESOURCES = os.environ.get(
    "BREVOLA_SOURCE_RESOURCES",
    os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources"))
TICK = onsets.read_wav(os.path.join(RESOURCES, "freshtick.wav"))
TOCK = onsets.read_wav(os.path.join(RESOURCES, "freshtock.wav"))


def delayed(sound, fraction):
    """The sound delayed by a fraction of a sample (windowed-sinc interpolation)."""
    taps = 16
    out = []
    for n in range(len(sound) + taps):
        value = 0.0
        for k in range(n - taps, n + taps + 1):
            if 0 <= k < len(sound):
                x = n - fraction - k
                window = 0.5 + 0.5 * math.cos(math.pi * x / (taps + 1))
                value += sound[k] * (1.0 if x == 0 else math.sin(math.pi * x) / (math.pi * x)) * window
        out.append(value)
    return out


def build(length, clicks, noise=0.0, seed=7):
    """clicks: (start frame, sound samples, gain)."""
    rng = random.Random(seed)
    signal = [rng.gauss(0.0, noise) if noise else 0.0 for _ in range(length)]
    for start, sound, gain in clicks:
        for k, s in enumerate(sound):
            if 0 <= start + k < length:
                signal[start + k] += gain * s
    return signal


class DetectorTest(unittest.TestCase):
    detector = onsets.Detector(TICK, TOCK)

    def test_finds_every_click_on_its_exact_sample_and_names_it(self):
        # A bar of 4 at 240 BPM (12000 frames) with the accent on beat 1, and the quiet
        # priming clicks of start-up (volume 1) which must not count as beats.
        starts = [4000 + 12000 * n + (n % 3) for n in range(8)]
        clicks = [(s, TICK if n % 4 == 0 else TOCK, 1.0) for n, s in enumerate(starts)]
        clicks += [(200, TICK, 0.01), (500, TOCK, 0.01)]
        found = self.detector.find(build(starts[-1] + 3000, clicks))
        self.assertEqual([round(o.frame, 3) for o in found], [float(s) for s in starts])
        self.assertEqual([o.accent for o in found], [n % 4 == 0 for n in range(8)])
        for o in found:
            self.assertAlmostEqual(o.gain, 1.0, places=6)
            self.assertAlmostEqual(o.score, 1.0, places=6)

    def test_fractional_onsets_and_levels_under_noise(self):
        cases = [  # (fraction of a sample, sound, gain)
            (0.25, TICK, 1.0),
            (0.5, TOCK, 0.6),
            (0.75, TOCK, 0.3),
            (0.1, TICK, 0.45),
        ]
        clicks = [(4000 + 9000 * n, delayed(sound, f), g) for n, (f, sound, g) in enumerate(cases)]
        found = self.detector.find(build(45000, clicks, noise=0.002))
        self.assertEqual(len(found), len(cases))
        for onset, (start, _, _), (fraction, sound, gain) in zip(found, clicks, cases):
            self.assertAlmostEqual(onset.frame, start + fraction, delta=0.05)
            self.assertEqual(onset.accent, sound is TICK)
            self.assertAlmostEqual(onset.gain, gain, delta=0.02 * gain)

    def test_overlapping_tail_does_not_make_a_second_click(self):
        # Fastest beat: 250 ms; the click's own tail decays within the refractory time.
        found = self.detector.find(build(20000, [(100, TOCK, 1.0), (12100, TOCK, 1.0)]))
        self.assertEqual([o.frame for o in found], [100.0, 12100.0])

    def test_silence_has_no_clicks(self):
        self.assertEqual(self.detector.find([0.0] * 5000), [])


class GridFitTest(unittest.TestCase):
    def test_sample_exact_grid_fits_with_no_deviation(self):
        period = 618.0  # 97 BPM, a whole number of frames at 48 kHz
        fit = onsets.fit_grid([123.4 + n * period for n in range(40)])
        self.assertAlmostEqual(fit.period_ms, period, places=9)
        self.assertLess(fit.max_deviation_ms, 1e-9)
        self.assertLess(fit.interval_sd_ms, 1e-9)
        self.assertEqual(fit.missing, 0)

    def test_jitter_and_a_missed_click(self):
        offsets = {3: 2.0, 7: -1.5}
        times = [n * 250.0 + offsets.get(n, 0.0) for n in range(12) if n != 5]
        fit = onsets.fit_grid(times, period_hint_ms=250.0)
        self.assertEqual(fit.missing, 1)
        self.assertAlmostEqual(fit.period_ms, 250.0, delta=0.2)
        self.assertAlmostEqual(fit.median_period_ms, 250.0, delta=0.2)
        self.assertAlmostEqual(fit.max_deviation_ms, 2.0, delta=0.2)

    def test_a_gap_in_the_sound_delays_the_later_clicks_without_losing_a_beat(self):
        # An underrun of 140 ms, more than half a period, after the tenth click.
        times = [n * 250.0 + (140.0 if n >= 10 else 0.0) for n in range(20)]
        fit = onsets.fit_grid(times, period_hint_ms=250.0)
        self.assertEqual(fit.missing, 0)
        self.assertGreater(fit.max_deviation_ms, 50.0)
        self.assertEqual(fit.median_period_ms, 250.0)

    def test_too_few_clicks_is_an_error(self):
        with self.assertRaises(ValueError):
            onsets.fit_grid([0.0, 500.0])


if __name__ == "__main__":
    unittest.main()
