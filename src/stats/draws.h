#pragma once
// Seeded draws shared by the nulls of evaluate, fit and the study: each use of the run's seed gets
// a stream of its own, so that what one part draws does not depend on how much another drew.
#include <cstdint>
#include <vector>

#include "astro/moment.h"

namespace sd::stats {

// One 64-bit seed per use of the run's seed: splitmix64 over (stream, index), so that, for
// example, the shifts of one horizon do not depend on how many horizons or charts were asked for.
uint64_t SubSeed(uint64_t seed, uint64_t stream, uint64_t index);

// The streams in use; a new use takes a new number.
inline constexpr uint64_t kShiftStream = 1;
inline constexpr uint64_t kNatalStream = 2;

// K moments drawn uniformly within 50 years either side of the natal moment, from the seed: the
// random natal charts of a security's null keep its place and differ only in their moment.
std::vector<astro::ChartMoment> DrawNatalMoments(astro::ChartMoment natal, int k, uint64_t seed);

}  // namespace sd::stats
