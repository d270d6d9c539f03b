// A set of at most 256 colours, each with the index of its first insertion: counts the colours of a
// picture until there are too many for a palette, then maps pixels to palette entries.
#pragma once

#include "Picture.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <vector>

namespace pxcodec {

inline uint32_t PackRgba(const Rgba &colour) {
  return uint32_t{colour.r} | uint32_t{colour.g} << 8 | uint32_t{colour.b} << 16 | uint32_t{colour.a} << 24;
}

class PngColourIndex {
public:
  static constexpr size_t kCapacity = 256;

  // Adds a colour unless present; false when the set is full and the colour is not in it.
  bool insert(const Rgba &colour);
  std::optional<uint8_t> find(const Rgba &colour) const;
  const std::vector<Rgba> &colours() const { return colours_; }

private:
  static constexpr size_t kSlots = 1024; // a power of two, four times the capacity, so probes stay short
  size_t slotOf(uint32_t key) const;

  std::array<uint32_t, kSlots> keys_{};
  std::array<uint8_t, kSlots> indexes_{};
  std::bitset<kSlots> used_;
  std::vector<Rgba> colours_;
};

} // namespace pxcodec
