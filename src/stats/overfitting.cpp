#include "stats/overfitting.h"

#include <boost/math/constants/constants.hpp>
#include <boost/math/distributions/normal.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace sd::stats {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double NormalQuantile(double p) { return boost::math::quantile(boost::math::normal_distribution<double>(), p); }
double NormalCdf(double z) { return boost::math::cdf(boost::math::normal_distribution<double>(), z); }

// The variance of the Sharpe ratio's estimator, in units of 1 / (T - 1): the bracket shared by
// PSR and MinTRL.
double SharpeEstimatorBracket(double sharpe, double skewness, double kurtosis) {
  return 1 - skewness * sharpe + (kurtosis - 1) / 4 * sharpe * sharpe;
}

// The Sharpe ratio of a half from its count, sum and sum of squares; 0 where it does not vary.
double HalfSharpe(double n, double sum, double squares) {
  if (n < 2) return 0;
  const double mean = sum / n;
  const double variance = (squares - sum * mean) / (n - 1);
  return variance > 0 ? mean / std::sqrt(variance) : 0;
}

// The configurations' block summaries laid out block by block, so that adding a block to a half
// runs along the configurations.
class BlockTable {
 public:
  explicit BlockTable(const std::vector<std::vector<BlockMoment>>& configurations)
      : configurations_(configurations.size()), blocks_(configurations[0].size()) {
    for (const auto& c : configurations)
      if (c.size() != blocks_) throw std::invalid_argument("configurations summarized in different numbers of blocks");
    count_.assign(blocks_, std::vector<double>(configurations_));
    sum_ = squares_ = count_;
    for (size_t k = 0; k < configurations_; ++k)
      for (size_t b = 0; b < blocks_; ++b) {
        count_[b][k] = static_cast<double>(configurations[k][b].Count);
        sum_[b][k] = configurations[k][b].Sum;
        squares_[b][k] = configurations[k][b].SumSquares;
      }
  }
  int Blocks() const { return static_cast<int>(blocks_); }

  // Each configuration's Sharpe ratio over the blocks whose bit in `mask` is `in`, the blocks
  // added in their order.
  void HalfSharpes(uint32_t mask, bool in, std::vector<double>& sharpes) const {
    std::vector<double> n(configurations_), sum(configurations_), squares(configurations_);
    for (size_t b = 0; b < blocks_; ++b) {
      if (((mask >> b) & 1u) != static_cast<uint32_t>(in)) continue;
      for (size_t k = 0; k < configurations_; ++k) {
        n[k] += count_[b][k];
        sum[k] += sum_[b][k];
        squares[k] += squares_[b][k];
      }
    }
    sharpes.resize(configurations_);
    for (size_t k = 0; k < configurations_; ++k) sharpes[k] = HalfSharpe(n[k], sum[k], squares[k]);
  }

 private:
  size_t configurations_, blocks_;
  std::vector<std::vector<double>> count_, sum_, squares_;  // [block][configuration]
};

// ln(w / (1 - w)) of configuration `chosen`'s relative rank w = rank / (N + 1) among `sharpes`,
// ranks 1..N from the lowest, ties sharing the average of their ranks.
double RelativeRankLogit(const std::vector<double>& sharpes, size_t chosen) {
  const double x = sharpes[chosen];
  int64_t below = 0, equal = 0;
  for (double s : sharpes) {
    below += s < x;
    equal += s == x;
  }
  // Tied values hold ranks below + 1 .. below + equal.
  const double rank = static_cast<double>(below) + 0.5 * static_cast<double>(equal + 1);
  const double w = rank / static_cast<double>(sharpes.size() + 1);
  return std::log(w / (1 - w));
}
}  // namespace

ReturnMoments MomentsOf(const std::vector<double>& returns) {
  ReturnMoments m;
  m.Days = static_cast<int64_t>(returns.size());
  if (returns.empty()) return m;
  const double n = static_cast<double>(returns.size());
  double sum = 0;
  for (double r : returns) sum += r;
  m.Mean = sum / n;
  // Central moments from a second pass: the mean of daily returns is small beside their spread,
  // and raw power sums would lose the third and fourth moments to cancellation.
  double m2 = 0, m3 = 0, m4 = 0;
  for (double r : returns) {
    const double d = r - m.Mean;
    const double d2 = d * d;
    m2 += d2;
    m3 += d2 * d;
    m4 += d2 * d2;
  }
  if (returns.size() >= 2) {
    m.Sd = std::sqrt(m2 / (n - 1));
    if (m.Sd > 0) m.Sharpe = m.Mean / m.Sd;
  }
  m2 /= n;
  m3 /= n;
  m4 /= n;
  if (m2 > 0) {
    m.Skewness = m3 / std::pow(m2, 1.5);
    m.Kurtosis = m4 / (m2 * m2);
  }
  return m;
}

double SharpeVariance(const std::vector<double>& sharpes) {
  const double sd = MomentsOf(sharpes).Sd;
  return sd * sd;
}

double ExpectedMaxOfNormals(int64_t trials) {
  if (trials < 1) throw std::invalid_argument("expected maximum of " + std::to_string(trials) + " draws");
  if (trials == 1) return 0;
  const double gamma = boost::math::constants::euler<double>();
  const double n = static_cast<double>(trials);
  return (1 - gamma) * NormalQuantile(1 - 1 / n) + gamma * NormalQuantile(1 - 1 / (n * std::exp(1.0)));
}

double ExpectedMaxSharpe(double sharpe_variance, int64_t trials) {
  if (!(sharpe_variance >= 0)) return kNaN;
  return std::sqrt(sharpe_variance) * ExpectedMaxOfNormals(trials);
}

double ProbabilisticSharpe(double sharpe, double benchmark, double days, double skewness, double kurtosis) {
  if (!(days >= 2)) return kNaN;
  const double bracket = SharpeEstimatorBracket(sharpe, skewness, kurtosis);
  if (!(bracket > 0) || std::isnan(benchmark)) return kNaN;
  return NormalCdf((sharpe - benchmark) * std::sqrt(days - 1) / std::sqrt(bracket));
}

double DeflatedSharpe(double sharpe, double sharpe_variance, int64_t trials, double days, double skewness,
                      double kurtosis) {
  return ProbabilisticSharpe(sharpe, ExpectedMaxSharpe(sharpe_variance, trials), days, skewness, kurtosis);
}

double MinTrackRecordDays(double sharpe, double benchmark, double skewness, double kurtosis, double confidence) {
  if (!(confidence > 0 && confidence < 1))
    throw std::invalid_argument("confidence " + std::to_string(confidence) + " outside (0, 1)");
  const double bracket = SharpeEstimatorBracket(sharpe, skewness, kurtosis);
  if (!(bracket > 0) || std::isnan(benchmark)) return kNaN;
  if (sharpe <= benchmark) return std::numeric_limits<double>::infinity();
  const double z = NormalQuantile(confidence) / (sharpe - benchmark);
  return 1 + bracket * z * z;
}

std::vector<int64_t> BlockBounds(int64_t days, int blocks) {
  if (blocks < 2 || blocks % 2 != 0)
    throw std::invalid_argument("CSCV needs an even number of blocks, not " + std::to_string(blocks));
  if (days < blocks)
    throw std::invalid_argument(std::to_string(days) + " days cannot be cut into " + std::to_string(blocks) +
                                " blocks");
  const int64_t q = days / blocks;
  std::vector<int64_t> bounds(static_cast<size_t>(blocks) + 1);
  for (int b = 0; b < blocks; ++b) bounds[static_cast<size_t>(b)] = b * q;
  bounds.back() = days;
  return bounds;
}

std::vector<BlockMoment> BlockMomentsOf(const std::vector<double>& returns, int blocks) {
  const std::vector<int64_t> bounds = BlockBounds(static_cast<int64_t>(returns.size()), blocks);
  std::vector<BlockMoment> out(static_cast<size_t>(blocks));
  for (int b = 0; b < blocks; ++b) {
    BlockMoment& m = out[static_cast<size_t>(b)];
    for (int64_t t = bounds[static_cast<size_t>(b)]; t < bounds[static_cast<size_t>(b) + 1]; ++t) {
      const double r = returns[static_cast<size_t>(t)];
      ++m.Count;
      m.Sum += r;
      m.SumSquares += r * r;
    }
  }
  return out;
}

std::vector<uint32_t> CscvSplits(int blocks) {
  if (blocks < 2 || blocks % 2 != 0 || blocks > 30)
    throw std::invalid_argument("CSCV needs an even number of blocks up to 30, not " + std::to_string(blocks));
  const int half = blocks / 2;
  std::vector<int> chosen(static_cast<size_t>(half));
  for (int i = 0; i < half; ++i) chosen[static_cast<size_t>(i)] = i;
  std::vector<uint32_t> splits;
  while (true) {
    uint32_t mask = 0;
    for (int b : chosen) mask |= 1u << b;
    splits.push_back(mask);
    // The next choice in lexicographic order: raise the last index that can still rise and put
    // the ones after it right behind it.
    int i = half - 1;
    while (i >= 0 && chosen[static_cast<size_t>(i)] == blocks - half + i) --i;
    if (i < 0) break;
    ++chosen[static_cast<size_t>(i)];
    for (int j = i + 1; j < half; ++j) chosen[static_cast<size_t>(j)] = chosen[static_cast<size_t>(j) - 1] + 1;
  }
  return splits;
}

OverfittingResult ProbabilityOfOverfitting(const std::vector<std::vector<BlockMoment>>& configurations) {
  OverfittingResult out;
  if (configurations.size() < 2) return out;
  const BlockTable table(configurations);
  const std::vector<uint32_t> splits = CscvSplits(table.Blocks());
  out.Logits.reserve(splits.size());
  out.Chosen.reserve(splits.size());
  std::vector<double> sharpes;
  int64_t overfit = 0;
  for (uint32_t mask : splits) {
    table.HalfSharpes(mask, true, sharpes);
    const size_t best = static_cast<size_t>(std::max_element(sharpes.begin(), sharpes.end()) - sharpes.begin());
    table.HalfSharpes(mask, false, sharpes);
    const double logit = RelativeRankLogit(sharpes, best);
    out.Logits.push_back(logit);
    out.Chosen.push_back(static_cast<int>(best));
    overfit += logit <= 0;
  }
  out.Pbo = static_cast<double>(overfit) / static_cast<double>(splits.size());
  return out;
}

}  // namespace sd::stats
