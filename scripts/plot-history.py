#!/usr/bin/python3
"""Draws the convergence curve of a zelka run: best and mean score against time or generation.

usage: scripts/plot-history.py [--time] HISTORY.tsv OUT.svg [MORE.tsv ...]

HISTORY.tsv is the file written by `zelka --history`; with several files, each is drawn in its own
colour pair and labelled by its file name. The horizontal axis is the elapsed time in seconds
whenever a history holds rows of the polish (whose rows all carry the last generation's number),
and with --time; else the generation. With one history drawn against time, the spans of the
genetic algorithm and of the polish are shaded. OUT's ending chooses the format (.svg, .png, .pdf).
Drawn with matplotlib (Debian: python3-matplotlib), with the figures of zelka-report.
"""
import pathlib
import sys

# The figures of the zelka package, from this checkout (built or not): plots.py imports only the
# standard library and matplotlib, so it is imported from its folder without the package and its
# compiled core, leaving no bytecode in the checkout.
sys.dont_write_bytecode = True
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "python" / "zelka"))
import plots  # noqa: E402


def main(argv):
    args = argv[1:]
    by_time = None
    if args and args[0] == "--time":
        by_time = True
        args = args[1:]
    if len(args) < 2:
        sys.exit(__doc__.strip())
    out = args[1]
    try:
        histories = [plots.read_history(p) for p in [args[0]] + args[2:]]
        plots.save_figure(plots.history_figure(histories, by_time=by_time), out)
    except (plots.HistoryError, OSError, ImportError) as error:
        sys.exit(str(error))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
