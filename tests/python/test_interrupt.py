"""Ctrl-C stops a search promptly with KeyboardInterrupt."""

import os
import signal
import threading
import time

import pytest

import zelka


def interrupted_after(delay, search):
    """Runs search() while a timer sends SIGINT to this process after delay seconds; returns the
    seconds from the signal to the KeyboardInterrupt."""
    sent = []

    def interrupt():
        sent.append(time.monotonic())
        os.kill(os.getpid(), signal.SIGINT)

    timer = threading.Timer(delay, interrupt)
    timer.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            search()
        return time.monotonic() - sent[0]
    finally:
        timer.cancel()


@pytest.mark.parametrize(
    "phase, settings",
    [
        ("generations of the ga preset", dict(preset="ga")),
        ("generations of the memetic preset", dict(preset="memetic")),
        # One generation, then 22.5 seconds of polish: the signal comes during the annealing.
        ("polish of the memetic preset", dict(preset="memetic", generations=1)),
    ],
)
def test_ctrl_c_ends_a_30_second_search_within_a_second(example_networks, phase, settings):
    G, H = example_networks
    latency = interrupted_after(1.0, lambda: zelka.align(G, H, seconds=30, n_jobs=2, **settings))
    assert latency < 1.0, phase


def test_the_module_searches_again_after_an_interrupt(example_networks):
    G, H = example_networks
    interrupted_after(0.3, lambda: zelka.align(G, H, seconds=30, n_jobs=2, preset="ga", population=50))
    result = zelka.align(G, H, seconds=600, n_jobs=2, preset="ga", population=10, generations=3, seed=2)
    assert result.generations == 3
