#!/usr/bin/env python3
"""Recomputes a backtest's figures from its --details file alone and compares them with its JSON.

usage: backtest_recompute.py DOCUMENT.json DETAILS.csv

For each configuration, from the words of the definitions: its days are its rows of the details;
net = gross - cost on each; the daily Sharpe ratio is the mean net return over its sample
standard deviation (n - 1), the annual one that times sqrt(252); equity is the running product of
1 + net from 1, the maximum drawdown the largest 1 - equity / running peak, dated by the day of
that peak and the day of the trough; turnover a year is the sum of |position - previous position|
(the position before the first day is 0) over the days, times 252; exposure the share of days
with a position. Exits 1 naming the first figure that differs from the document by more than
1e-12 (relative to the figure's size, at least 1).
"""
import csv
import json
import math
import sys

TOLERANCE = 1e-12


def fail(what):
    print("differs: " + what)
    sys.exit(1)


def agrees(a, b):
    if a is None or b is None:
        return a is None and b is None
    return abs(a - b) <= TOLERANCE * max(1.0, abs(a), abs(b))


def figures(rows):
    dates = [r[0] for r in rows]
    position = [r[1] for r in rows]
    net = [r[4] for r in rows]
    n = len(net)
    total = 0.0
    for x in net:
        total += x
    mean = total / n
    ss = 0.0
    for x in net:
        ss += (x - mean) ** 2
    sd = math.sqrt(ss / (n - 1)) if n > 1 else 0.0
    sharpe = mean / sd if sd > 0 else None
    equity, peak, peak_day, drawdown, dd_peak, dd_trough = 1.0, 1.0, 0, 0.0, dates[0], dates[0]
    turnover, previous, in_market = 0.0, 0.0, 0
    for t in range(n):
        equity *= 1 + net[t]
        if equity > peak:
            peak, peak_day = equity, t
        if 1 - equity / peak > drawdown:
            drawdown, dd_peak, dd_trough = 1 - equity / peak, dates[peak_day], dates[t]
        turnover += abs(position[t] - previous)
        previous = position[t]
        in_market += position[t] != 0
    return {
        "days": n,
        "sharpe": sharpe,
        "sharpe_annual": sharpe * math.sqrt(252) if sharpe is not None else None,
        "max_drawdown": drawdown,
        "drawdown_peak": dd_peak,
        "drawdown_trough": dd_trough,
        "turnover_annual": turnover / n * 252,
        "exposure": in_market / n,
    }


def main():
    doc = json.load(open(sys.argv[1]))
    rows = {}
    with open(sys.argv[2], newline="") as f:
        reader = csv.reader(f)
        if next(reader) != ["config", "date", "position", "gross_return", "cost", "net_return"]:
            fail("the details header")
        for config, date, position, gross, cost, net in reader:
            g, c, r = float(gross), float(cost), float(net)
            if not agrees(g - c, r):
                fail("%s %s: net %r is not gross %r less cost %r" % (config, date, r, g, c))
            rows.setdefault(config, []).append((date, float(position), g, c, r))
    if doc["trials"] != len(doc["configurations"]) or set(rows) != {c["id"] for c in doc["configurations"]}:
        fail("trials: %d in the document, %d configurations in the details" % (doc["trials"], len(rows)))
    for c in doc["configurations"]:
        mine = figures(rows[c["id"]])
        for name, value in mine.items():
            theirs = c[name]
            same = value == theirs if isinstance(value, (str, int)) else agrees(value, theirs)
            if not same:
                fail("%s: %s is %r in the document, %r recomputed" % (c["id"], name, theirs, value))
        print("%s: agrees" % c["id"])


if __name__ == "__main__":
    main()
