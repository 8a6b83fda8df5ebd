#include "stats/draws.h"

#include <random>

namespace sd::stats {

namespace {
constexpr double kHalfNatalSpan = 0.5;  // fifty years, in centuries
}  // namespace

uint64_t SubSeed(uint64_t seed, uint64_t stream, uint64_t index) {
  uint64_t z = seed;
  for (uint64_t part : {stream, index}) {
    z += 0x9E3779B97F4A7C15ull + part;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
  }
  return z;
}

std::vector<astro::ChartMoment> DrawNatalMoments(astro::ChartMoment natal, int k, uint64_t seed) {
  std::mt19937_64 gen(SubSeed(seed, kNatalStream, 0));
  std::uniform_real_distribution<double> offset(-kHalfNatalSpan, kHalfNatalSpan);
  std::vector<astro::ChartMoment> out;
  for (int i = 0; i < k; ++i) out.push_back(natal + offset(gen));
  return out;
}

}  // namespace sd::stats
