#!/usr/bin/env python3
"""Plots of a balance report: python3 scripts/plot-balance.py BALANCE.json OUT_DIR

Writes win-rate.png (the share of campaigns that won a level on the first try, and the mean tries to
win it) and gold.png (the mean gold before and after each level), one line per bot.
Needs matplotlib (Debian: python3-matplotlib).
"""
import json
import sys
from pathlib import Path

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    report = json.loads(Path(sys.argv[1]).read_text())
    out = Path(sys.argv[2])
    out.mkdir(parents=True, exist_ok=True)
    bots = report["bots"]
    rows = report["rows"]
    title = f'{report["runs"]} campaigns of {report["levels"]} levels, seeds from {report["seed"]}'

    fig, (rate, tries) = plt.subplots(2, 1, figsize=(9, 6.5), sharex=True)
    for bot in bots:
        mine = [r for r in rows if r["bot"] == bot and r["reached"] > 0]
        levels = [r["level"] for r in mine]
        rate.plot(levels, [100 * r["first_try_win_rate"] for r in mine], marker="o", label=bot)
        tries.plot(levels, [r["tries_to_win"] for r in mine], marker="o", label=bot)
    rate.set_ylabel("won on the first try (%)")
    rate.set_ylim(0, 105)
    rate.set_title(title)
    tries.set_ylabel("tries to win")
    tries.set_xlabel("level")
    tries.set_ylim(bottom=0)
    for ax in (rate, tries):
        ax.grid(alpha=0.3)
        ax.legend()
    fig.tight_layout()
    fig.savefig(out / "win-rate.png", dpi=100)
    plt.close(fig)

    fig, ax = plt.subplots(figsize=(9, 4.5))
    for bot in bots:
        mine = [r for r in rows if r["bot"] == bot and r["reached"] > 0]
        levels = [r["level"] for r in mine]
        ax.plot(levels, [r["gold_before"] for r in mine], marker="o", label=f"{bot}: gold before")
        ax.plot(levels, [r["gold_after"] for r in mine], marker=".", linestyle="--", label=f"{bot}: gold after")
    ax.set_xlabel("level")
    ax.set_ylabel("gold")
    ax.set_title(title)
    ax.grid(alpha=0.3)
    ax.legend()
    fig.tight_layout()
    fig.savefig(out / "gold.png", dpi=100)
    plt.close(fig)
    print(out / "win-rate.png")
    print(out / "gold.png")


if __name__ == "__main__":
    main()
