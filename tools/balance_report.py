#!/usr/bin/python3
"""Balance report of a `bricksiege simulate` run, or a comparison of two runs.

    tools/balance_report.py DIR          writes DIR/report.html and its plots
    tools/balance_report.py BASE NEW     writes NEW/compare.html and prints the comparison

A run is DIR/matches.jsonl (one round per line). The report has one panel per level: the blue
win rate per pilot with its 95 % interval, round lengths split by win and loss, both cores' life
and the live soldiers over match time (median and inter-quartile band, drawn only while enough
rounds are still running, with their count under each plot), when each core is first hit and
how long a hit core lasts, the soldiers each team spawned by kind, the win rate with and without
the health tower, and the rounds worth watching (longest, shortest, most one-sided) with the
commands that play them again. An idle pilot's rounds in the same run are the baseline: a
column of their own in the tables and a bar beside the others, but the plots over time show the
playing pilots (the idle rounds only where a level has nothing else).

The comparison takes every figure of the table for each level and pilot in both runs, with the
95 % interval of the difference, and marks the differences beyond noise (an interval that
leaves out zero: Newcombe's for proportions, a seeded bootstrap for medians).

Exit 1 with one line when a run has no rounds or cannot be read, 2 on bad arguments.
"""
import html
import json
import math
import os
import random
import shlex
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

# Team colours, for teams only; outcomes and pilots are told apart in greys.
BLUE = "#2f6fd6"
GREEN = "#2fae4e"
WIN_SHADE = "#404040"
LOSS_SHADE = "#b0b0b0"
STALE_SHADE = "#e0e0e0"
PILOT_SHADES = ["#404040", "#808080", "#b8b8b8", "#606060"]

# Bands over match time are drawn only while at least this many rounds (and this share of the
# level's rounds) are still running: past that a quartile is the noise of a handful of rounds.
MIN_RUNNING = 20
MIN_RUNNING_SHARE = 0.1

# A core starts a round with this much life.
FULL_CORE = 30.0


def wilson(wins, n, z=1.959964):
    """95 % interval of a proportion; sound at 0 and n wins."""
    if n == 0:
        return 0.0, 1.0
    p = wins / n
    z2n = z * z / n
    centre = (p + z2n / 2) / (1 + z2n)
    half = z * math.sqrt(p * (1 - p) / n + z2n / (4 * n)) / (1 + z2n)
    return max(0.0, centre - half), min(1.0, centre + half)


def newcombe(k1, n1, k2, n2):
    """95 % interval of p2 - p1 from two Wilson intervals (Newcombe's hybrid score method)."""
    p1, p2 = k1 / n1, k2 / n2
    l1, u1 = wilson(k1, n1)
    l2, u2 = wilson(k2, n2)
    d = p2 - p1
    return d - math.sqrt((p2 - l2) ** 2 + (u1 - p1) ** 2), d + math.sqrt((u2 - p2) ** 2 + (p1 - l1) ** 2)


def quantile(values, q):
    """Linear between the nearest ranks (as numpy's default and the simulator's table)."""
    v = sorted(values)
    if not v:
        return float("nan")
    pos = q * (len(v) - 1)
    lo = int(math.floor(pos))
    hi = min(lo + 1, len(v) - 1)
    return v[lo] + (v[hi] - v[lo]) * (pos - lo)


def bootstrap_median_difference(a, b, resamples=2000, seed=1):
    """95 % interval of median(b) - median(a), resampling both; seeded, so a report repeats."""
    rng = random.Random(seed)
    diffs = []
    for _ in range(resamples):
        ra = [a[rng.randrange(len(a))] for _ in a]
        rb = [b[rng.randrange(len(b))] for _ in b]
        diffs.append(quantile(rb, 0.5) - quantile(ra, 0.5))
    return quantile(diffs, 0.025), quantile(diffs, 0.975)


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


def pilots_of(rounds):
    """The pilots in the run, the idle baseline last."""
    return sorted({r["pilot"] for r in rounds}, key=lambda p: (p == "idle", p))


def of_level(rounds, level):
    return [r for r in rounds if r["level"] == level]


def plotted(rounds, level):
    """The rounds a level's plots show: the playing pilots', or the idle baseline's when a level
    has only that."""
    mine = of_level(rounds, level)
    return [r for r in mine if r["pilot"] != "idle"] or mine


def first_hit(r, team):
    """Match time of the first hit on a team's core (None: never hit, or a run without it)."""
    return (r.get("firstCoreHit") or {}).get(team)


def fallen_core(r):
    """The team whose core fell, if one did."""
    return {"win": "green", "lose": "blue"}.get(r["outcome"])


def hit_core_lasts(rounds, team):
    """How long each fallen core of a team lasted after its first hit."""
    out = []
    for r in rounds:
        t = first_hit(r, team)
        if fallen_core(r) == team and t is not None:
            out.append(r["matchSeconds"] - t)
    return out


def fmt(value, digits=1):
    return "-" if value is None or (isinstance(value, float) and math.isnan(value)) else f"{value:.{digits}f}"


def percent_with_interval(k, n):
    if n == 0:
        return "-"
    lo, hi = wilson(k, n)
    return f"{100 * k / n:.1f} % ({100 * lo:.1f}-{100 * hi:.1f})"


# --- the figures of one group of rounds (a level and a pilot) --------------------------------

def proportion(k, n):
    return {"kind": "share", "k": k, "n": n}


def median_of(values):
    return {"kind": "median", "values": values}


def figures(rounds):
    """Every figure of the table, by name, as a share (k of n) or a median of values."""
    wins = [r for r in rounds if r["outcome"] == "win"]
    losses = [r for r in rounds if r["outcome"] == "lose"]
    with_tower = [r for r in rounds if r.get("healthTower") == "blue"]
    without_tower = [r for r in rounds if r.get("healthTower") != "blue"]
    hit_times = [first_hit(r, "blue") for r in rounds if first_hit(r, "blue") is not None]
    return {
        "blue wins": proportion(len(wins), len(rounds)),
        "stalemates": proportion(sum(r["outcome"] == "stalemate" for r in rounds), len(rounds)),
        "round length (s)": median_of([r["matchSeconds"] for r in rounds]),
        "won round length (s)": median_of([r["matchSeconds"] for r in wins]),
        "lost round length (s)": median_of([r["matchSeconds"] for r in losses]),
        "wins with blue's core never hit": proportion(sum(first_hit(r, "blue") is None for r in wins), len(wins)),
        "blue's core first hit (s)": median_of(hit_times),
        "blue's hit core lasts (s)": median_of(hit_core_lasts(rounds, "blue")),
        "green's hit core lasts (s)": median_of(hit_core_lasts(rounds, "green")),
        "health tower to blue": proportion(len(with_tower), len(rounds)),
        "blue wins with the health tower": proportion(sum(r["outcome"] == "win" for r in with_tower), len(with_tower)),
        "blue wins without it": proportion(sum(r["outcome"] == "win" for r in without_tower), len(without_tower)),
    }


def figure_text(f):
    if f["kind"] == "share":
        return percent_with_interval(f["k"], f["n"]) + (f" of {f['n']}" if f["n"] else "")
    return fmt(quantile(f["values"], 0.5)) if f["values"] else "-"


# --- plots -----------------------------------------------------------------------------------

def level_axes(levels, rows=1, height=3.4, width=5.2, sharex=False):
    fig, axes = plt.subplots(rows, len(levels), figsize=(width * len(levels), height * rows), squeeze=False,
                             sharex=sharex)
    return fig, axes


def save(fig, path):
    fig.tight_layout()
    fig.savefig(path, dpi=90)
    plt.close(fig)


def plot_win_rate(rounds, path):
    levels, pilots = levels_of(rounds), pilots_of(rounds)
    fig, axes = level_axes(levels)
    for ax, level in zip(axes[0], levels):
        mine = of_level(rounds, level)
        labels, rates, lows, highs = [], [], [], []
        for pilot in pilots:
            group = [r for r in mine if r["pilot"] == pilot]
            if not group:
                continue
            wins = sum(r["outcome"] == "win" for r in group)
            lo, hi = wilson(wins, len(group))
            rate = wins / len(group)
            labels.append(f"{pilot}\n{wins}/{len(group)}")
            rates.append(100 * rate)
            # The bounds are clamped to [0, 1]; the rounding of a bound at 0 or 1 wins must not
            # come out as a negative error bar.
            lows.append(max(0.0, 100 * (rate - lo)))
            highs.append(max(0.0, 100 * (hi - rate)))
        ax.bar(labels, rates, yerr=[lows, highs], color=PILOT_SHADES[:len(labels)], capsize=8)
        ax.set_ylim(0, 100)
        ax.set_ylabel("blue wins (%)")
        ax.set_title(f"Level {level}: blue win rate, 95 % interval")
    save(fig, path)


def plot_lengths(rounds, path):
    levels = levels_of(rounds)
    fig, axes = level_axes(levels)
    shown = [r for level in levels for r in plotted(rounds, level)]
    longest = max(r["matchSeconds"] for r in shown)
    bins = max(5, min(40, int(math.sqrt(len(shown))) * 2))
    for ax, level in zip(axes[0], levels):
        mine = plotted(rounds, level)
        series = [([r["matchSeconds"] for r in mine if r["outcome"] == o], shade, name)
                  for o, shade, name in (("win", WIN_SHADE, "won"), ("lose", LOSS_SHADE, "lost"),
                                         ("stalemate", STALE_SHADE, "stalemate"))]
        series = [s for s in series if s[0]]
        ax.hist([s[0] for s in series], bins=bins, range=(0, longest * 1.02 + 1), stacked=True,
                color=[s[1] for s in series], label=[f"{s[2]} ({len(s[0])})" for s in series])
        ax.set_xlabel("match seconds")
        ax.set_ylabel("rounds")
        ax.set_title(f"Level {level}: round lengths by outcome")
        ax.legend()
    save(fig, path)


def sample_step(rounds):
    for r in rounds:
        t = r["timeline"]["t"]
        if len(t) >= 3:
            return t[2] - t[1]
    return 5.0


def bands(rounds, keys):
    """Per sample time: how many rounds still run, and each series' quartiles over them."""
    step = sample_step(rounds)
    end = max(r["matchSeconds"] for r in rounds)
    times = [i * step for i in range(int(end / step) + 1)]
    running = [sum(r["matchSeconds"] + step / 2 >= t for r in rounds) for t in times]
    out = {}
    for key in keys:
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
    return times, running, out


def enough_running(rounds):
    return max(MIN_RUNNING, math.ceil(MIN_RUNNING_SHARE * len(rounds)))


def plot_bands(rounds, path, blue_key, green_key, ylabel, title):
    """One panel per level, and under each the count of rounds still running."""
    levels = levels_of(rounds)
    fig, axes = plt.subplots(2, len(levels), figsize=(5.2 * len(levels), 4.6), squeeze=False,
                             gridspec_kw={"height_ratios": [3, 1]})
    for column, level in enumerate(levels):
        mine = plotted(rounds, level)
        ax, count_ax = axes[0][column], axes[1][column]
        if not mine:
            continue
        times, running, series = bands(mine, (blue_key, green_key))
        need = enough_running(mine)
        shown = [n >= need for n in running]
        cut = shown.index(False) if False in shown else len(times)
        for key, colour, name in ((blue_key, BLUE, "blue"), (green_key, GREEN, "green")):
            med, q1, q3 = series[key]
            ax.fill_between(times[:cut], q1[:cut], q3[:cut], color=colour, alpha=0.25, linewidth=0)
            ax.plot(times[:cut], med[:cut], color=colour, label=f"{name} (median, quartiles)")
        if cut < len(times):
            ax.axvline(times[cut - 1] if cut else 0, color=WIN_SHADE, linestyle=":", linewidth=1)
        ax.set_xlim(0, times[-1] if times else 1)
        ax.set_ylabel(ylabel)
        ax.set_title(f"Level {level}: {title} (while {need}+ rounds run)")
        ax.legend(fontsize=8)
        count_ax.step(times, running, where="mid", color=WIN_SHADE)
        count_ax.axhline(need, color=LOSS_SHADE, linestyle=":", linewidth=1)
        count_ax.set_xlim(0, times[-1] if times else 1)
        count_ax.set_ylim(0, len(mine) * 1.05)
        count_ax.set_xlabel("match seconds")
        count_ax.set_ylabel("running")
    save(fig, path)


def plot_core_hits(rounds, path):
    """Per level: when each core is first hit, and how long a fallen core lasted after that."""
    levels = levels_of(rounds)
    fig, axes = level_axes(levels, rows=2, height=3.0)
    for column, level in enumerate(levels):
        mine = plotted(rounds, level)
        top, bottom = axes[0][column], axes[1][column]
        for team, colour in (("blue", BLUE), ("green", GREEN)):
            times = [first_hit(r, team) for r in mine if first_hit(r, team) is not None]
            never = len(mine) - len(times)
            if times:
                top.hist(times, bins=20, alpha=0.55, color=colour, label=f"{team} ({never} never hit)")
            lasts = hit_core_lasts(mine, team)
            if lasts:
                bottom.hist(lasts, bins=20, alpha=0.55, color=colour,
                            label=f"{team}: median {quantile(lasts, 0.5):.1f} s of {len(lasts)}")
        top.set_title(f"Level {level}: first hit on each core")
        top.set_xlabel("match seconds")
        top.set_ylabel("rounds")
        bottom.set_title(f"Level {level}: a fallen core, first hit to fall")
        bottom.set_xlabel("seconds")
        bottom.set_ylabel("rounds")
        for ax in (top, bottom):
            if ax.get_legend_handles_labels()[0]:
                ax.legend(fontsize=8)
    save(fig, path)


def plot_soldiers(rounds, path):
    """Per level: soldiers spawned a round, by team and kind (mean, and what fell of them)."""
    levels = levels_of(rounds)
    fig, axes = level_axes(levels)
    for ax, level in zip(axes[0], levels):
        mine = plotted(rounds, level)
        labels, spawned, lost, colours, hatches = [], [], [], [], []
        for team, colour in (("blue", BLUE), ("green", GREEN)):
            for kind in ("melee", "ranged"):
                n = len(mine) or 1
                labels.append(f"{team}\n{kind}")
                spawned.append(sum(r["soldiers"][team][kind]["spawned"] for r in mine) / n)
                lost.append(sum(r["soldiers"][team][kind]["lost"] for r in mine) / n)
                colours.append(colour)
                hatches.append("" if kind == "melee" else "//")
        bars = ax.bar(labels, spawned, color=colours, alpha=0.45)
        for bar, hatch in zip(bars, hatches):
            bar.set_hatch(hatch)
        ax.bar(labels, lost, color=colours, width=0.4, label="of which lost")
        ax.set_ylabel("soldiers a round (mean)")
        ax.set_title(f"Level {level}: soldiers spawned by team and kind")
        ax.legend(fontsize=8)
    save(fig, path)


# --- the rounds worth watching ---------------------------------------------------------------

def one_sidedness(r):
    """Life the winning core kept: 30 is a round the loser never touched."""
    cores = r.get("cores", {})
    if r["outcome"] == "win":
        return cores.get("blue", 0)
    if r["outcome"] == "lose":
        return cores.get("green", 0)
    return -1


def pilot_flags(pilot):
    return ["--autoplay"] if pilot == "autoplay" else ["--pilot", pilot]


def replay_command(r):
    """The headless run that plays the round again, frame for frame, and traces it."""
    seconds = math.ceil(r["matchSeconds"] + 5)
    return shlex.join(["bricksiege", "--headless", "--seed", str(r["seed"]), "--level", str(r["level"]),
                       *pilot_flags(r["pilot"]), "--seconds", str(seconds), "--trace", "-"]) + \
        ' --data-dir "$(mktemp -d)"'


def film_command(r):
    """The offscreen run that films the same round."""
    seconds = math.ceil(r["matchSeconds"] + 3)
    name = f"round-{r['seed']}-level{r['level']}.webm"
    return shlex.join(["bricksiege", "--video", name, "--seed", str(r["seed"]), "--level", str(r["level"]),
                       *pilot_flags(r["pilot"]), "--seconds", str(seconds)]) + ' --data-dir "$(mktemp -d)"'


def outliers(rounds):
    """Per level and playing pilot: the longest, the shortest and the most one-sided rounds."""
    picks = []
    for level in levels_of(rounds):
        for pilot in pilots_of(rounds):
            mine = [r for r in of_level(rounds, level) if r["pilot"] == pilot]
            if not mine or pilot == "idle":
                continue
            by_length = sorted(mine, key=lambda r: (r["matchSeconds"], r["seed"]))
            picks.append(("longest", by_length[-1]))
            picks.append(("shortest", by_length[0]))
            decided = [r for r in mine if r["outcome"] in ("win", "lose")]
            for outcome, name in (("win", "most one-sided win"), ("lose", "most one-sided loss")):
                group = [r for r in decided if r["outcome"] == outcome]
                if group:
                    picks.append((name, max(group, key=lambda r: (one_sidedness(r), -r["matchSeconds"], -r["seed"]))))
    return picks


# --- the page --------------------------------------------------------------------------------

def table_html(heads, rows):
    out = "<table>\n<tr>" + "".join(f"<th>{html.escape(h)}</th>" for h in heads) + "</tr>\n"
    for row in rows:
        out += "<tr>" + "".join(f"<td>{html.escape(str(c))}</td>" for c in row) + "</tr>\n"
    return out + "</table>\n"


def summary_rows(rounds):
    rows = []
    for level in levels_of(rounds):
        for pilot in pilots_of(rounds):
            mine = [r for r in of_level(rounds, level) if r["pilot"] == pilot]
            if not mine:
                continue
            wins = sum(r["outcome"] == "win" for r in mine)
            losses = sum(r["outcome"] == "lose" for r in mine)
            stale = sum(r["outcome"] == "stalemate" for r in mine)
            lengths = [r["matchSeconds"] for r in mine]
            rows.append((level, pilot, len(mine), wins, losses, stale, percent_with_interval(wins, len(mine)),
                         fmt(quantile(lengths, 0.5)), fmt(quantile(lengths, 0.9))))
    return rows


def figure_rows(rounds):
    """Per level, the figures of each pilot side by side."""
    blocks = []
    for level in levels_of(rounds):
        pilots = [p for p in pilots_of(rounds) if any(r["pilot"] == p for r in of_level(rounds, level))]
        per_pilot = {p: figures([r for r in of_level(rounds, level) if r["pilot"] == p]) for p in pilots}
        names = list(next(iter(per_pilot.values())).keys())
        rows = [[name] + [figure_text(per_pilot[p][name]) for p in pilots] for name in names]
        blocks.append((level, pilots, rows))
    return blocks


PAGE_STYLE = """body{font-family:sans-serif;margin:2em;max-width:1200px}table{border-collapse:collapse;margin:1em 0}
td,th{border:1px solid #ccc;padding:4px 8px;text-align:right}td:first-child{text-align:left}
figure{margin:1em 0}code{font-size:90%;background:#f4f4f4;padding:1px 3px}.beyond{font-weight:bold;color:#a00}"""


def page(title, body):
    return f"""<!doctype html>
<html><head><meta charset="utf-8"><title>{html.escape(title)}</title><style>{PAGE_STYLE}</style></head><body>
<h1>{html.escape(title)}</h1>
{body}</body></html>
"""


def write_report(folder, rounds, images):
    pilots = ", ".join(pilots_of(rounds))
    seeds = f"{min(r['seed'] for r in rounds)}-{max(r['seed'] for r in rounds)}"
    body = (f"<p>{len(rounds)} rounds, seeds {seeds}, pilots: {html.escape(pilots)}. Bands over time are the median "
            f"and inter-quartile range of the rounds still running at that moment, drawn while at least "
            f"{MIN_RUNNING} of them (and {round(100 * MIN_RUNNING_SHARE)} % of the level's) are; the count runs "
            "under each plot. The idle pilot, where the run has it, is the baseline: it taps to start and then "
            "stands still.</p>\n")
    body += table_html(("level", "pilot", "rounds", "blue wins", "losses", "stalemates", "blue win rate (95 %)",
                        "median s", "p90 s"), summary_rows(rounds))
    for level, pilots, rows in figure_rows(rounds):
        body += f"<h2>Level {level}</h2>\n" + table_html(["figure"] + pilots, rows)
    body += "".join(f'<figure><img src="{name}" alt="{html.escape(caption)}"><figcaption>{html.escape(caption)}'
                    "</figcaption></figure>\n" for name, caption in images)
    body += "<h2>Rounds worth watching</h2>\n<p>Each plays again exactly with the first command (headless, traced) " \
            "and is filmed with the second.</p>\n<ul>\n"
    for what, r in outliers(rounds):
        body += (f"<li>Level {r['level']}, {html.escape(r['pilot'])}, {html.escape(what)}: seed {r['seed']}, "
                 f"{html.escape(r['outcome'])} after {r['matchSeconds']:.1f} s, cores blue "
                 f"{fmt(r['cores']['blue'], 0)} / green {fmt(r['cores']['green'], 0)}<br>"
                 f"<code>{html.escape(replay_command(r))}</code><br><code>{html.escape(film_command(r))}</code></li>\n")
    body += "</ul>\n"
    with open(os.path.join(folder, "report.html"), "w", encoding="utf-8") as f:
        f.write(page("Brick Siege balance report", body))


def report(folder):
    rounds = load(folder)
    if rounds is None:
        return 1
    images = [
        ("win_rate.png", "Blue win rate per level and pilot with its 95 % interval"),
        ("round_lengths.png", "Round lengths by outcome"),
        ("core_life.png", "Both cores' life over match time, and the rounds still running"),
        ("live_soldiers.png", "Live soldiers per team over match time, and the rounds still running"),
        ("core_hits.png", "When each core is first hit, and how long a fallen core lasted after it"),
        ("soldiers.png", "Soldiers spawned a round by team and kind"),
    ]
    plot_win_rate(rounds, os.path.join(folder, images[0][0]))
    plot_lengths(rounds, os.path.join(folder, images[1][0]))
    plot_bands(rounds, os.path.join(folder, images[2][0]), "blueCore", "greenCore", "core life", "core life")
    plot_bands(rounds, os.path.join(folder, images[3][0]), "blueSoldiers", "greenSoldiers", "live soldiers",
               "live soldiers")
    plot_core_hits(rounds, os.path.join(folder, images[4][0]))
    plot_soldiers(rounds, os.path.join(folder, images[5][0]))
    write_report(folder, rounds, images)
    print(f"wrote {os.path.join(folder, 'report.html')}")
    return 0


# --- two runs side by side -------------------------------------------------------------------

def compare_figure(a, b):
    """Both values, the difference, its 95 % interval and whether it leaves out zero."""
    if a["kind"] == "share":
        if a["n"] == 0 or b["n"] == 0:
            return None
        pa, pb = a["k"] / a["n"], b["k"] / b["n"]
        lo, hi = newcombe(a["k"], a["n"], b["k"], b["n"])
        return (f"{100 * pa:.1f} %", f"{100 * pb:.1f} %", f"{100 * (pb - pa):+.1f} pts",
                f"{100 * lo:+.1f} to {100 * hi:+.1f}", lo > 0 or hi < 0)
    if not a["values"] or not b["values"]:
        return None
    ma, mb = quantile(a["values"], 0.5), quantile(b["values"], 0.5)
    lo, hi = bootstrap_median_difference(a["values"], b["values"])
    return (f"{ma:.1f}", f"{mb:.1f}", f"{mb - ma:+.1f} s", f"{lo:+.1f} to {hi:+.1f}", lo > 0 or hi < 0)


def comparison(base, new):
    rows = []
    for level in sorted(set(levels_of(base)) & set(levels_of(new))):
        for pilot in [p for p in pilots_of(new) if p in pilots_of(base)]:
            a = [r for r in of_level(base, level) if r["pilot"] == pilot]
            b = [r for r in of_level(new, level) if r["pilot"] == pilot]
            if not a or not b:
                continue
            fa, fb = figures(a), figures(b)
            for name in fa:
                cell = compare_figure(fa[name], fb[name])
                if cell:
                    rows.append((level, pilot, name) + cell)
    return rows


def compare(base_folder, new_folder):
    base, new = load(base_folder), load(new_folder)
    if base is None or new is None:
        return 1
    rows = comparison(base, new)
    if not rows:
        print("balance_report: the two runs share no level and pilot to compare", file=sys.stderr)
        return 1
    heads = ("level", "pilot", "figure", "base", "new", "difference", "95 % interval", "beyond noise")
    widths = [max(len(str(x)) for x in col) for col in zip(heads, *[r[:7] + ("yes" if r[7] else "",) for r in rows])]
    line = lambda cells: "  ".join(str(c).ljust(w) for c, w in zip(cells, widths)).rstrip()  # noqa: E731
    print(line(heads))
    for r in rows:
        print(line(r[:7] + ("yes" if r[7] else "",)))
    beyond = sum(r[7] for r in rows)
    print(f"{beyond} of {len(rows)} differences beyond noise (95 % interval of the difference leaves out zero)")
    body = (f"<p>Base: {html.escape(base_folder)} ({len(base)} rounds). New: {html.escape(new_folder)} "
            f"({len(new)} rounds). A difference is beyond noise when its 95 % interval leaves out zero "
            "(Newcombe's interval for shares, a seeded bootstrap of 2,000 resamples for medians); "
            f"{beyond} of {len(rows)} are.</p>\n<table>\n<tr>"
            + "".join(f"<th>{html.escape(h)}</th>" for h in heads) + "</tr>\n")
    for r in rows:
        cls = ' class="beyond"' if r[7] else ""
        body += f"<tr{cls}>" + "".join(f"<td>{html.escape(str(c))}</td>" for c in r[:7]) + \
            f"<td>{'yes' if r[7] else ''}</td></tr>\n"
    body += "</table>\n"
    out = os.path.join(new_folder, "compare.html")
    with open(out, "w", encoding="utf-8") as f:
        f.write(page("Brick Siege balance: two runs compared", body))
    print(f"wrote {out}")
    return 0


def load(folder):
    """The rounds of a run, or None after one line saying why there are none."""
    path = os.path.join(folder, "matches.jsonl")
    try:
        rounds = read_rounds(folder)
    except (OSError, ValueError, KeyError) as e:
        print(f"balance_report: cannot read {path}: {e}", file=sys.stderr)
        return None
    if not rounds:
        print(f"balance_report: no rounds in {path}", file=sys.stderr)
        return None
    return rounds


def main(argv):
    if len(argv) == 2:
        return report(argv[1])
    if len(argv) == 3:
        return compare(argv[1], argv[2])
    print("usage: balance_report.py DIR | balance_report.py BASE NEW", file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
