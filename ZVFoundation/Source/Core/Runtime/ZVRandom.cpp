#include "ZVFoundation/Source/Core/Runtime/ZVRandom.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <utility>

namespace {

constexpr uint32_t kStateSize = 624;
constexpr uint32_t kShiftDistance = 397;
constexpr uint32_t kNeverSeeded = kStateSize + 1;

constexpr uint32_t kTwistMatrix = 0x9908B0DF;
constexpr uint32_t kUpperMask = 0x80000000;
constexpr uint32_t kTemperingMaskB = 0x9D2C5680;
constexpr uint32_t kTemperingMaskC = 0xEFC60000;

constexpr uint32_t kDefaultSeed = 5489;
constexpr uint32_t kSeedMultiplier = 1812433253;
constexpr uint32_t kArrayBaseSeed = 19650218;
constexpr uint32_t kKeyMultiplier = 1664525;
constexpr uint32_t kStirMultiplier = 1566083941;

constexpr double kTwoToThe32 = 4294967296.0;

constinit std::array<uint32_t, kStateSize> mt{};
constinit uint32_t mti = kNeverSeeded;

/// The word before `i`, with its highest bits folded into its lowest.
uint32_t foldedPredecessor(uint32_t i) { return mt[i - 1] ^ (mt[i - 1] >> 30); }

/// The index after `i` while seeding from a key, which goes round the state without index 0.
uint32_t nextSeedingIndex(uint32_t i) {
  if (i + 1 < kStateSize) return i + 1;
  mt.front() = mt.back();
  return 1;
}

void regenerate() {
  if (mti == kNeverSeeded) init_genrand(kDefaultSeed);
  for (uint32_t k = 0; k < kStateSize; ++k) {
    const uint32_t y = (mt[k] & kUpperMask) | (mt[(k + 1) % kStateSize] & ~kUpperMask);
    mt[k] = mt[(k + kShiftDistance) % kStateSize] ^ (y >> 1) ^ (y % 2 != 0 ? kTwistMatrix : 0);
  }
  mti = 0;
}

double drawAsDouble() { return static_cast<double>(genrand_int32()); }

}  // namespace

__attribute__((constructor)) void ZVFoundationInit() {
  static bool hasRun = false;
  if (!std::exchange(hasRun, true)) init_genrand(static_cast<uint64_t>(std::time(nullptr)));
}

void init_genrand(uint64_t seed) {
  mt[0] = static_cast<uint32_t>(seed);
  for (uint32_t i = 1; i < kStateSize; ++i) mt[i] = kSeedMultiplier * foldedPredecessor(i) + i;
  mti = kStateSize;
}

void init_by_array(const uint64_t* key, int length) {
  init_genrand(kArrayBaseSeed);
  const auto words = static_cast<uint32_t>(std::max(length, 1));
  uint32_t i = 1;
  for (uint32_t round = 0; round < std::max(kStateSize, words); ++round, i = nextSeedingIndex(i)) {
    const uint32_t j = round % words;
    mt[i] = (mt[i] ^ (foldedPredecessor(i) * kKeyMultiplier)) + static_cast<uint32_t>(key[j]) + j;
  }
  for (uint32_t round = 1; round < kStateSize; ++round, i = nextSeedingIndex(i)) {
    mt[i] = (mt[i] ^ (foldedPredecessor(i) * kStirMultiplier)) - i;
  }
  mt[0] = kUpperMask;  // The state is never all zero.
}

uint64_t genrand_int32() {
  if (mti >= kStateSize) regenerate();
  uint32_t y = mt[mti++];
  y ^= y >> 11;
  y ^= (y << 7) & kTemperingMaskB;
  y ^= (y << 15) & kTemperingMaskC;
  return y ^ (y >> 18);
}

int64_t genrand_int31() { return static_cast<int64_t>(genrand_int32() >> 1); }

double genrand_real1() { return drawAsDouble() * (1 / (kTwoToThe32 - 1)); }

double genrand_real2() { return drawAsDouble() / kTwoToThe32; }

double genrand_real3() { return (drawAsDouble() + 0.5) / kTwoToThe32; }

double genrand_res53() {
  const uint64_t high = genrand_int32() >> 5;
  const uint64_t low = genrand_int32() >> 6;
  return static_cast<double>(high << 26 | low) * 0x1p-53;
}
