"""The interpreter lock is released while a run computes: two studies in two
Python threads take about the time of one."""

import threading
import time

import quorvant
from conftest import same_bits, small_study


def study():
    return small_study(copies=2, steps=300)


def timed(function):
    start = time.perf_counter()
    function()
    return time.perf_counter() - start


def test_two_threads_run_two_studies_in_about_the_time_of_one():
    quorvant.run(study(), threads=1)  # warm up
    alone = {}
    one = timed(lambda: alone.setdefault("r", quorvant.run(study(), threads=1)))
    assert one > 0.3, "the study is too short to time"

    together = [None, None]

    def work(i):
        together[i] = quorvant.run(study(), threads=1)

    def both():
        threads = [threading.Thread(target=work, args=(i,)) for i in range(2)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()

    two = timed(both)
    assert two < 1.6 * one, f"two studies took {two:.2f} s, one alone {one:.2f} s"
    for r in together:
        for name in quorvant.result_names:
            assert same_bits(r[name], alone["r"][name]), name
