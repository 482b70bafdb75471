"""The interpreter lock is released while a run computes: two studies in two
Python threads take about the time of one, not of two one after the other."""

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
    alone = quorvant.run(study(), threads=1)  # also warms up
    one_after_the_other = timed(lambda: (quorvant.run(study(), threads=1), quorvant.run(study(), threads=1)))
    assert one_after_the_other > 0.6, "the studies are too short to time"

    together = [None, None]

    def work(i):
        together[i] = quorvant.run(study(), threads=1)

    def both():
        threads = [threading.Thread(target=work, args=(i,)) for i in range(2)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()

    # The better of two tries, against a machine busy with other work.
    side_by_side = min(timed(both), timed(both))
    # With the lock held they would take as long as one after the other.
    assert side_by_side < 0.8 * one_after_the_other, (
        f"two studies side by side took {side_by_side:.2f} s, one after the other {one_after_the_other:.2f} s")
    for r in together:
        for name in quorvant.result_names:
            assert same_bits(r[name], alone[name]), name
