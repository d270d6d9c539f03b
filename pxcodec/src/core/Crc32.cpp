// Where the processor multiplies without carries (PCLMULQDQ, every x86-64 since 2010), the bytes are
// folded 16 at a time in parallel lanes, then reduced to 32 bits (Gopal et al., "Fast CRC Computation
// for Generic Polynomials Using PCLMULQDQ Instruction", Intel, 2009): over ten times as fast as a
// table. A table takes what is left, and everything on other processors.
#include "Crc32.h"

#include <array>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace pxcodec {
namespace {

constexpr uint32_t kReflectedPolynomial = 0xEDB88320;

constexpr std::array<uint32_t, 256> MakeTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t byte = 0; byte < 256; ++byte) {
    uint32_t crc = byte;
    for (int bit = 0; bit < 8; ++bit)
      crc = crc & 1 ? crc >> 1 ^ kReflectedPolynomial : crc >> 1;
    table[byte] = crc;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kTable = MakeTable();

// On the register form of the checksum (inverted).
uint32_t UpdateByTable(uint32_t crc, const uint8_t *bytes, size_t size) {
  for (size_t i = 0; i < size; ++i)
    crc = kTable[(crc ^ bytes[i]) & 0xFF] ^ crc >> 8;
  return crc;
}

#if defined(__x86_64__)

constexpr size_t kLaneBytes = 16;
constexpr size_t kFoldBlockBytes = 4 * kLaneBytes;

__attribute__((target("pclmul,sse4.1"))) __m128i Fold(__m128i lane, __m128i constants, __m128i next) {
  __m128i low = _mm_clmulepi64_si128(lane, constants, 0x00);
  __m128i high = _mm_clmulepi64_si128(lane, constants, 0x11);
  return _mm_xor_si128(_mm_xor_si128(high, low), next);
}

__m128i Load(const uint8_t *at) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(at)); }

// Folds size bytes, at least 64 and a multiple of 16, into the register form of the checksum. Eight
// lanes, where there are enough bytes, keep the multiplier busy while each product is under way.
__attribute__((target("pclmul,sse4.1"))) uint32_t UpdateByFolding(uint32_t crc, const uint8_t *bytes, size_t size) {
  // Powers of x modulo P, bit-reflected and shifted by one: x^(n*128+32) and x^(n*128-32) fold a
  // lane n lanes on, x^64 folds 64 bits to 32; then P and floor(x^64 / P) for the Barrett reduction.
  const __m128i eightLanes = _mm_set_epi64x(0x014a7fe880, 0x01e88ef372);
  const __m128i fourLanes = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
  const __m128i oneLane = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
  const __m128i to32Bits = _mm_set_epi64x(0, 0x0163cd6124);
  const __m128i barrett = _mm_set_epi64x(0x01f7011641, 0x01db710641);
  const __m128i low32Bits = _mm_setr_epi32(-1, 0, -1, 0);

  __m128i lanes[8];
  lanes[0] = _mm_xor_si128(Load(bytes), _mm_cvtsi32_si128(int(crc)));
  for (int i = 1; i < 4; ++i)
    lanes[i] = Load(bytes + kLaneBytes * i);
  bytes += kFoldBlockBytes;
  size -= kFoldBlockBytes;
  if (size >= 2 * kFoldBlockBytes) {
    for (int i = 4; i < 8; ++i)
      lanes[i] = Load(bytes + kLaneBytes * (i - 4));
    bytes += kFoldBlockBytes;
    size -= kFoldBlockBytes;
    for (; size >= 2 * kFoldBlockBytes; bytes += 2 * kFoldBlockBytes, size -= 2 * kFoldBlockBytes)
      for (int i = 0; i < 8; ++i)
        lanes[i] = Fold(lanes[i], eightLanes, Load(bytes + kLaneBytes * i));
    for (int i = 0; i < 4; ++i)
      lanes[i] = Fold(lanes[i], fourLanes, lanes[i + 4]);
  }
  for (; size >= kFoldBlockBytes; bytes += kFoldBlockBytes, size -= kFoldBlockBytes)
    for (int i = 0; i < 4; ++i)
      lanes[i] = Fold(lanes[i], fourLanes, Load(bytes + kLaneBytes * i));
  __m128i folded = Fold(Fold(Fold(lanes[0], oneLane, lanes[1]), oneLane, lanes[2]), oneLane, lanes[3]);
  for (; size >= kLaneBytes; bytes += kLaneBytes, size -= kLaneBytes)
    folded = Fold(folded, oneLane, Load(bytes));

  // 128 bits to 64, then Barrett reduction to 32.
  __m128i product = _mm_clmulepi64_si128(folded, oneLane, 0x10);
  folded = _mm_xor_si128(_mm_srli_si128(folded, 8), product);
  product = _mm_srli_si128(folded, 4);
  folded = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(folded, low32Bits), to32Bits, 0x00), product);
  product = _mm_clmulepi64_si128(_mm_and_si128(folded, low32Bits), barrett, 0x10);
  product = _mm_clmulepi64_si128(_mm_and_si128(product, low32Bits), barrett, 0x00);
  return uint32_t(_mm_extract_epi32(_mm_xor_si128(folded, product), 1));
}

bool CanFold() {
  static const bool supported = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  return supported;
}

#endif

} // namespace

uint32_t Crc32(uint32_t crc, const uint8_t *bytes, size_t size) {
  crc = ~crc;
#if defined(__x86_64__)
  if (size >= kFoldBlockBytes && CanFold()) {
    size_t folded = size & ~(kLaneBytes - 1);
    crc = UpdateByFolding(crc, bytes, folded);
    bytes += folded;
    size -= folded;
  }
#endif
  return ~UpdateByTable(crc, bytes, size);
}

} // namespace pxcodec
