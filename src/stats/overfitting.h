#pragma once
// How much of a backtest's best result the number of configurations tried explains: the
// expected maximum Sharpe ratio of N tries, the probabilistic and deflated Sharpe ratios, the
// minimum backtest length, and the probability of backtest overfitting by combinatorially
// symmetric cross-validation.
//
// Units: returns are daily simple returns; every Sharpe ratio here is daily (mean over standard
// deviation of daily returns, no annualization); lengths are trading days unless a name says
// years (252 trading days each). A figure that does not exist for its input (a series of fewer
// than two days, a constant series, a square root of a negative number) is NaN. Arguments out of
// their documented range throw std::invalid_argument: callers check user input before.
//
// References:
//   Bailey, D. H. and M. López de Prado (2012), "The Sharpe ratio efficient frontier", Journal
//     of Risk 15(2): the probabilistic Sharpe ratio and the minimum track record length.
//   Bailey, D. H. and M. López de Prado (2014), "The deflated Sharpe ratio: correcting for
//     selection bias, backtest overfitting and non-normality", Journal of Portfolio Management
//     40(5): the expected maximum of N Sharpe estimates, SR0 and the deflated Sharpe ratio, with
//     the worked example these functions are tested on.
//   Bailey, D. H., J. M. Borwein, M. López de Prado and Q. J. Zhu (2017), "The probability of
//     backtest overfitting", Journal of Computational Finance 20(4): CSCV and PBO.
#include <cstdint>
#include <limits>
#include <vector>

namespace sd::stats {

inline constexpr double kTradingDaysPerYear = 252;

// The moments of one series of daily returns.
//   Days      n
//   Mean      sum / n
//   Sd        sample standard deviation, divisor n - 1
//   Sharpe    Mean / Sd (daily); NaN when Sd is 0 or n < 2
//   Skewness  m3 / m2^(3/2), with the central moments m_k = sum (x - Mean)^k / n (the moment
//             estimator, SciPy's skew with bias=True); NaN when m2 is 0
//   Kurtosis  m4 / m2^2, not excess (a normal series gives about 3); NaN when m2 is 0
struct ReturnMoments {
  int64_t Days = 0;
  double Mean = std::numeric_limits<double>::quiet_NaN();
  double Sd = std::numeric_limits<double>::quiet_NaN();
  double Sharpe = std::numeric_limits<double>::quiet_NaN();
  double Skewness = std::numeric_limits<double>::quiet_NaN();
  double Kurtosis = std::numeric_limits<double>::quiet_NaN();
};
ReturnMoments MomentsOf(const std::vector<double>& returns);

// V: the sample variance (divisor N - 1) of the N configurations' daily Sharpe ratios; NaN for
// fewer than two, and NaN when one of them is (a configuration never in the market has no
// Sharpe ratio: the caller decides whether it counts as 0 or is left out).
double SharpeVariance(const std::vector<double>& sharpes);

// The expected maximum of N independent standard normal draws, as the deflated Sharpe ratio
// approximates it (Bailey and López de Prado 2014, after the extreme value distribution of the
// maximum):
//   E[max] ~ (1 - g) Phi^-1(1 - 1/N) + g Phi^-1(1 - 1/(N e)),
// g = 0.5772... Euler-Mascheroni's constant, Phi^-1 the standard normal quantile.
// 1.5746, 2.5306 and 3.2551 for N = 10, 100 and 1000. N = 1 gives 0 (one try selects nothing;
// the formula itself would give minus infinity). Throws for N < 1.
double ExpectedMaxOfNormals(int64_t trials);

// SR0 = sqrt(V) E[max of N]: the daily Sharpe ratio the best of N configurations reaches by
// chance when none has skill, V the variance of their daily Sharpe ratios (SharpeVariance).
// NaN when V is negative or NaN.
double ExpectedMaxSharpe(double sharpe_variance, int64_t trials);

// The probabilistic Sharpe ratio: the probability that the true daily Sharpe ratio exceeds
// `benchmark`, given the observed daily `sharpe` over `days` daily returns of that skewness and
// kurtosis (not excess):
//   PSR(SR*) = Phi( (SR - SR*) sqrt(T - 1) / sqrt(1 - g3 SR + (g4 - 1)/4 SR^2) ).
// NaN when T < 2, an input is NaN, or the term under the square root is not positive (a
// skewness so large against the Sharpe ratio that the estimator's variance formula breaks).
double ProbabilisticSharpe(double sharpe, double benchmark, double days, double skewness, double kurtosis);

// The deflated Sharpe ratio: PSR against SR0 = ExpectedMaxSharpe(V, N), with the best
// configuration's own daily Sharpe, length, skewness and kurtosis.
double DeflatedSharpe(double sharpe, double sharpe_variance, int64_t trials, double days, double skewness,
                      double kurtosis);

// The minimum track record length at which a daily Sharpe ratio `sharpe` would be significantly
// above `benchmark` at one-sided level `confidence` (Bailey and López de Prado 2012):
//   MinTRL = 1 + (1 - g3 SR + (g4 - 1)/4 SR^2) (Phi^-1(confidence) / (SR - SR*))^2   days.
// Against SR0 with confidence 0.95 it is the minimum backtest length at which the best of N
// configurations would be significant after deflation. +infinity when SR <= SR* (no length
// makes it significant); NaN when an input is NaN or the bracket is not positive. Throws for a
// confidence outside (0, 1).
double MinTrackRecordDays(double sharpe, double benchmark, double skewness, double kurtosis,
                          double confidence = 0.95);
inline double DaysToYears(double days) { return days / kTradingDaysPerYear; }

// ---- Probability of backtest overfitting (CSCV) ----
//
// The T days are cut into S blocks of consecutive days: block b (0-based) holds days
// [b q, (b + 1) q) with q = floor(T / S), except the last, which holds [(S - 1) q, T) and so
// takes the remainder (up to S - 1 days more than the others). Every choice of S/2 blocks is an
// in-sample half, the other S/2 blocks its out-of-sample half: C(S, S/2) splits (12,870 for
// S = 16), taken in the lexicographic order of the chosen blocks' indices.
//
// Per split: the configuration with the highest in-sample daily Sharpe ratio (ties: the lowest
// index); its out-of-sample Sharpe ratio's rank among the N configurations' (1 the lowest, ties
// the average of their ranks); the relative rank w = rank / (N + 1), which lies in (0, 1); the
// logit L = ln(w / (1 - w)). PBO = the share of splits with L <= 0: how often the configuration
// that looked best did no better than the median out of sample.
//
// The Sharpe ratio of a half is computed from its days' count, sum and sum of squares (divisor
// n - 1). A configuration whose returns do not vary over a half (a flat position) counts there
// as Sharpe 0: it earned nothing at no risk.
//
// The work is split so that configurations can be summarized apart (on different shards) and
// reduced in one place: BlockMomentsOf needs one configuration's returns only, and
// ProbabilityOfOverfitting reads the summaries in configuration order, whatever computed them.

// The first day of each block, and T after the last: S + 1 bounds. Throws unless S is even and
// at least 2 and T >= S.
std::vector<int64_t> BlockBounds(int64_t days, int blocks);

// One block's summary of one configuration's daily returns.
struct BlockMoment {
  int64_t Count = 0;
  double Sum = 0;
  double SumSquares = 0;
};
// A configuration's S block summaries, each summed in day order.
std::vector<BlockMoment> BlockMomentsOf(const std::vector<double>& returns, int blocks);

// The in-sample halves: for each split, bit b set when block b is in sample.
std::vector<uint32_t> CscvSplits(int blocks);

struct OverfittingResult {
  double Pbo = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> Logits;  // L of each split, in split order
  std::vector<int> Chosen;     // the configuration best in sample, per split
};
// `configurations[k]` holds configuration k's block summaries (all with the same number of
// blocks, which must be even and at most 30). Fewer than two configurations select nothing:
// NaN PBO and no splits.
OverfittingResult ProbabilityOfOverfitting(const std::vector<std::vector<BlockMoment>>& configurations);

}  // namespace sd::stats
