#pragma once
// FNV-1a (Fowler, Noll, Vo), the one hash of the program: entity tags of the API, the inputs of a
// study's fingerprint, the calendar's UIDs. Not for security: it tells versions of a file apart,
// not an adversary's file from ours. Offset bases and primes from the published definition.
#include <cstdint>
#include <string>
#include <string_view>

namespace sd::data {

inline constexpr uint64_t kFnv64Offset = 0xcbf29ce484222325ull;
inline constexpr uint32_t kFnv32Offset = 2166136261u;

// The 64-bit hash of `bytes`; hashing a file piece by piece passes each piece's result as the
// next piece's `h`.
constexpr uint64_t Fnv1a64(std::string_view bytes, uint64_t h = kFnv64Offset) {
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

constexpr uint32_t Fnv1a32(std::string_view bytes) {
  uint32_t h = kFnv32Offset;
  for (unsigned char c : bytes) h = (h ^ c) * 16777619u;
  return h;
}

// `v` as `digits` lower-case hex digits, leading zeros kept (16 for a 64-bit hash, 8 for 32).
inline std::string HexDigits(uint64_t v, int digits) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out(static_cast<size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, v >>= 4) out[static_cast<size_t>(i)] = kHex[v & 15];
  return out;
}

}  // namespace sd::data
