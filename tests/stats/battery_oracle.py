"""Independent computation of the overfitting battery with NumPy and SciPy, from the raw inputs.

Reads a JSON document on stdin:
  {"moments": [...] a return series,
   "closed": [{"sharpe", "benchmark", "days", "skewness", "kurtosis", "trials", "variance"}],
   "pbo": {"returns": [[...] per configuration], "blocks": S},
   "bootstrap": {"observed": [K], "replicates": [[B] per configuration], "days": n, "alpha"}}
and writes the figures as JSON on stdout. The PBO is computed from each half's days directly,
not from block sums; the bootstrap tests from the formulas of their papers.
"""
import itertools
import json
import math
import sys

import numpy as np
from scipy import stats

doc = json.load(sys.stdin)
out = {}

x = np.array(doc["moments"], dtype=float)
out["moments"] = {"sharpe": float(np.mean(x) / np.std(x, ddof=1)),
                  "skewness": float(stats.skew(x, bias=True)),
                  "kurtosis": float(stats.kurtosis(x, fisher=False, bias=True))}

closed = []
for c in doc["closed"]:
    n = c["trials"]
    g = np.euler_gamma
    emax = (1 - g) * stats.norm.ppf(1 - 1 / n) + g * stats.norm.ppf(1 - 1 / (n * math.e))
    sr0 = math.sqrt(c["variance"]) * emax
    sr, g3, g4 = c["sharpe"], c["skewness"], c["kurtosis"]
    bracket = 1 - g3 * sr + (g4 - 1) / 4 * sr ** 2
    psr = stats.norm.cdf((sr - c["benchmark"]) * math.sqrt(c["days"] - 1) / math.sqrt(bracket))
    dsr = stats.norm.cdf((sr - sr0) * math.sqrt(c["days"] - 1) / math.sqrt(bracket))
    mintrl = 1 + bracket * (stats.norm.ppf(0.95) / (sr - sr0)) ** 2
    closed.append({"emax": float(emax), "sr0": float(sr0), "psr": float(psr), "dsr": float(dsr),
                   "mintrl": float(mintrl)})
out["closed"] = closed

# CSCV: blocks of floor(T / S) days, the last taking the rest; halves in lexicographic order.
r = np.array(doc["pbo"]["returns"], dtype=float)
k, t = r.shape
s = doc["pbo"]["blocks"]
q = t // s
bounds = [b * q for b in range(s)] + [t]
days_of = [np.arange(bounds[b], bounds[b + 1]) for b in range(s)]


def sharpes(cols):
    part = r[:, cols]
    sd = np.std(part, axis=1, ddof=1)
    mean = np.mean(part, axis=1)
    return np.where(sd > 0, mean / np.where(sd > 0, sd, 1), 0.0)


logits = []
for chosen in itertools.combinations(range(s), s // 2):
    ins = np.concatenate([days_of[b] for b in chosen])
    outs = np.concatenate([days_of[b] for b in range(s) if b not in chosen])
    best = int(np.argmax(sharpes(ins)))  # the first of equal maxima
    rank = stats.rankdata(sharpes(outs), method="average")[best]
    w = rank / (k + 1)
    logits.append(float(math.log(w / (1 - w))))
out["pbo"] = {"logits": logits, "pbo": float(np.mean(np.array(logits) <= 0))}

bs = doc["bootstrap"]
f = np.array(bs["observed"], dtype=float)
fb = np.array(bs["replicates"], dtype=float)  # K x B
n = bs["days"]
nb = fb.shape[1]


def p_upper(null, observed):
    return float((1 + np.sum(null >= observed)) / (len(null) + 1))


rc_null = np.max(math.sqrt(n) * (fb - f[:, None]), axis=0)
out["reality_check"] = p_upper(rc_null, math.sqrt(n) * np.max(f))

omega = np.std(math.sqrt(n) * fb, axis=1, ddof=0)
use = omega > 0
tstat = max(0.0, float(np.max(math.sqrt(n) * f[use] / omega[use])))
threshold = -np.sqrt(omega ** 2 / n * 2 * math.log(math.log(n)))
spa = {}
for name, mu in (("lower", np.maximum(f, 0)), ("consistent", np.where(f >= threshold, f, 0.0)), ("upper", f)):
    z = math.sqrt(n) * (fb - mu[:, None]) / np.where(use, omega, 1)[:, None]
    null = np.maximum(0.0, np.max(z[use], axis=0))
    spa[name] = p_upper(null, tstat)
out["spa"] = spa

# Romano-Wolf step-down on the same studentized statistics.
alpha = bs["alpha"]
active = [i for i in range(len(f)) if use[i]]
rejected = []
while active:
    m = np.max(math.sqrt(n) * (fb[active] - f[active, None]) / omega[active, None], axis=0)
    now = [i for i in active if f[i] > 0 and p_upper(m, math.sqrt(n) * f[i] / omega[i]) <= alpha]
    if not now:
        break
    rejected += now
    active = [i for i in active if i not in now]
out["stepm"] = sorted(rejected)

json.dump(out, sys.stdout)
