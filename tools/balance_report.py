#!/usr/bin/python3
"""Balance report of a `bricksiege simulate` run.

    tools/balance_report.py DIR

Reads DIR/matches.jsonl (one round per line) and writes DIR/report.html with four plots beside
it: the blue win rate per level with its 95 % interval, the round lengths, both cores' life over
match time and the live soldiers of each team over match time (median and inter-quartile band of
the rounds still running at that moment). Exit 1 with one line when DIR has no rounds.
"""
import html
import json
import math
import os
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

BLUE = "#2f6fd6"
GREEN = "#2fae4e"
GREY = "#888888"


def wilson(wins, n, z=1.959964):
    """95 % interval of a proportion; sound at 0 and n wins."""
    if n == 0:
        return 0.0, 1.0
    p = wins / n
    z2n = z * z / n
    centre = (p + z2n / 2) / (1 + z2n)
    half = z * math.sqrt(p * (1 - p) / n + z2n / (4 * n)) / (1 + z2n)
    return max(0.0, centre - half), min(1.0, centre + half)


def quantile(values, q):
    """Linear between the nearest ranks (as numpy's default)."""
    v = sorted(values)
    if not v:
        return float("nan")
    pos = q * (len(v) - 1)
    lo = int(math.floor(pos))
    hi = min(lo + 1, len(v) - 1)
    return v[lo] + (v[hi] - v[lo]) * (pos - lo)


def read_rounds(folder):
    rounds = []
    with open(os.path.join(folder, "matches.jsonl"), encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line:
                rounds.append(json.loads(line))
    return [r for r in rounds if r.get("outcome") != "error"]


def levels_of(rounds):
    return sorted({r["level"] for r in rounds})


def plot_win_rate(rounds, path):
    levels = levels_of(rounds)
    rates, lows, highs, labels = [], [], [], []
    for level in levels:
        mine = [r for r in rounds if r["level"] == level]
        wins = sum(r["outcome"] == "win" for r in mine)
        lo, hi = wilson(wins, len(mine))
        rate = wins / len(mine)
        rates.append(100 * rate)
        lows.append(100 * (rate - lo))
        highs.append(100 * (hi - rate))
        labels.append(f"level {level}\n{wins}/{len(mine)}")
    fig, ax = plt.subplots(figsize=(5, 3.6))
    ax.bar(labels, rates, yerr=[lows, highs], color=BLUE, capsize=8)
    ax.set_ylim(0, 100)
    ax.set_ylabel("blue wins (%)")
    ax.set_title("Blue win rate per level, 95 % interval")
    fig.tight_layout()
    fig.savefig(path, dpi=100)
    plt.close(fig)


def plot_lengths(rounds, path):
    fig, ax = plt.subplots(figsize=(6, 3.6))
    longest = max(r["matchSeconds"] for r in rounds)
    bins = max(5, min(40, int(math.sqrt(len(rounds))) * 2))
    for level, colour in zip(levels_of(rounds), [BLUE, GREEN, GREY, "#d68a2f"]):
        lengths = [r["matchSeconds"] for r in rounds if r["level"] == level]
        ax.hist(lengths, bins=bins, range=(0, longest * 1.02 + 1), alpha=0.6, color=colour, label=f"level {level}")
    stalemates = sum(r["outcome"] == "stalemate" for r in rounds)
    ax.set_xlabel("match seconds")
    ax.set_ylabel("rounds")
    ax.set_title(f"Round lengths ({stalemates} stalemates)")
    ax.legend()
    fig.tight_layout()
    fig.savefig(path, dpi=100)
    plt.close(fig)


def bands(rounds, blue_key, green_key):
    """Per sample time: the quartiles of each series over the rounds still running then."""
    step = None
    for r in rounds:
        t = r["timeline"]["t"]
        if len(t) >= 2:
            step = t[1] - t[0]
            break
    if step is None:
        step = 5.0
    end = max(r["matchSeconds"] for r in rounds)
    times = [i * step for i in range(int(end / step) + 1)]
    out = {}
    for key in (blue_key, green_key):
        med, q1, q3 = [], [], []
        for t in times:
            values = []
            for r in rounds:
                tl = r["timeline"]
                for when, value in zip(tl["t"], tl[key]):
                    if abs(when - t) < step / 2:
                        values.append(value)
                        break
            med.append(quantile(values, 0.5))
            q1.append(quantile(values, 0.25))
            q3.append(quantile(values, 0.75))
        out[key] = (med, q1, q3)
    return times, out


def plot_bands(rounds, path, blue_key, green_key, ylabel, title):
    times, series = bands(rounds, blue_key, green_key)
    fig, ax = plt.subplots(figsize=(6, 3.6))
    for key, colour, name in ((blue_key, BLUE, "blue"), (green_key, GREEN, "green")):
        med, q1, q3 = series[key]
        ax.fill_between(times, q1, q3, color=colour, alpha=0.25, linewidth=0)
        ax.plot(times, med, color=colour, label=f"{name} (median, quartiles)")
    ax.set_xlabel("match seconds")
    ax.set_ylabel(ylabel)
    ax.set_title(title)
    ax.legend()
    fig.tight_layout()
    fig.savefig(path, dpi=100)
    plt.close(fig)


def summary_rows(rounds):
    rows = []
    for level in levels_of(rounds) + ["all"]:
        mine = rounds if level == "all" else [r for r in rounds if r["level"] == level]
        wins = sum(r["outcome"] == "win" for r in mine)
        losses = sum(r["outcome"] == "lose" for r in mine)
        stale = sum(r["outcome"] == "stalemate" for r in mine)
        lo, hi = wilson(wins, len(mine))
        lengths = [r["matchSeconds"] for r in mine]
        taken = sum(r.get("healthTower") == "blue" for r in mine)
        rows.append((level, len(mine), wins, losses, stale, f"{100 * wins / len(mine):.1f} % ({100 * lo:.1f}-{100 * hi:.1f})",
                     f"{quantile(lengths, 0.5):.1f}", f"{quantile(lengths, 0.9):.1f}", taken))
    return rows


def write_html(folder, rounds, images):
    heads = ("level", "rounds", "blue wins", "losses", "stalemates", "blue win rate (95 %)", "median s", "p90 s",
             "health tower to blue")
    table = "<tr>" + "".join(f"<th>{html.escape(h)}</th>" for h in heads) + "</tr>\n"
    for row in summary_rows(rounds):
        table += "<tr>" + "".join(f"<td>{html.escape(str(c))}</td>" for c in row) + "</tr>\n"
    pilots = ", ".join(sorted({r["pilot"] for r in rounds}))
    seeds = f"{min(r['seed'] for r in rounds)}-{max(r['seed'] for r in rounds)}"
    body = "".join(f'<figure><img src="{name}" alt="{html.escape(caption)}"><figcaption>{html.escape(caption)}'
                   "</figcaption></figure>\n" for name, caption in images)
    page = f"""<!doctype html>
<html><head><meta charset="utf-8"><title>Brick Siege balance report</title>
<style>body{{font-family:sans-serif;margin:2em}}table{{border-collapse:collapse}}
td,th{{border:1px solid #ccc;padding:4px 8px;text-align:right}}figure{{display:inline-block;margin:1em}}</style>
</head><body>
<h1>Brick Siege balance report</h1>
<p>{len(rounds)} rounds, seeds {seeds}, pilot: {html.escape(pilots)}. Bands over time are the median and
inter-quartile range of the rounds still running at that moment.</p>
<table>
{table}</table>
{body}</body></html>
"""
    with open(os.path.join(folder, "report.html"), "w", encoding="utf-8") as f:
        f.write(page)


def main(argv):
    if len(argv) != 2:
        print("usage: balance_report.py DIR", file=sys.stderr)
        return 2
    folder = argv[1]
    try:
        rounds = read_rounds(folder)
    except (OSError, ValueError) as e:
        print(f"balance_report: cannot read {os.path.join(folder, 'matches.jsonl')}: {e}", file=sys.stderr)
        return 1
    if not rounds:
        print(f"balance_report: no rounds in {os.path.join(folder, 'matches.jsonl')}", file=sys.stderr)
        return 1
    images = [
        ("win_rate.png", "Blue win rate per level with its 95 % interval"),
        ("round_lengths.png", "Round lengths"),
        ("core_life.png", "Both cores' life over match time"),
        ("live_soldiers.png", "Live soldiers per team over match time"),
    ]
    plot_win_rate(rounds, os.path.join(folder, images[0][0]))
    plot_lengths(rounds, os.path.join(folder, images[1][0]))
    plot_bands(rounds, os.path.join(folder, images[2][0]), "blueCore", "greenCore", "core life", "Core life")
    plot_bands(rounds, os.path.join(folder, images[3][0]), "blueSoldiers", "greenSoldiers", "live soldiers",
               "Live soldiers")
    write_html(folder, rounds, images)
    print(f"wrote {os.path.join(folder, 'report.html')}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
