#!/usr/bin/python3
"""The converter against its peer, pandas, on the same copied page: each
timed as a whole process, net of its start-up (the same process on a page
of three rows), medians of several runs in the same session.

Usage: versus_pandas.py CONVERTER PAGE SMALL_PAGE
"""
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def median_ms(command, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        times.append(time.perf_counter() - start)
    return statistics.median(times) * 1000


def main(converter, page, small):
    peer = [sys.executable, os.path.join(HERE, "pandas_reader.py")]
    mine = [converter, "--locale", "fr_FR"]
    ours = median_ms(mine + [page], 21) - median_ms(mine + [small], 21)
    theirs = median_ms(peer + [page], 7) - median_ms(peer + [small], 7)
    print(f"convertisseur : {ours:.1f} ms ; pandas : {theirs:.1f} ms (nets du démarrage) ; "
          f"rapport {theirs / ours:.1f} (objectif : au moins 5)")


if __name__ == "__main__":
    main(*sys.argv[1:4])
