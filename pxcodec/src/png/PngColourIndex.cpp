#include "PngColourIndex.h"

namespace pxcodec {

size_t PngColourIndex::slotOf(uint32_t key) const {
  size_t slot = (key * 0x9E3779B1u) >> 22; // the top ten bits of a multiplicative hash
  while (used_[slot] && keys_[slot] != key)
    slot = (slot + 1) & (kSlots - 1);
  return slot;
}

bool PngColourIndex::insert(const Rgba &colour) {
  uint32_t key = PackRgba(colour);
  size_t slot = slotOf(key);
  if (used_[slot])
    return true;
  if (colours_.size() == kCapacity)
    return false;
  used_[slot] = true;
  keys_[slot] = key;
  indexes_[slot] = static_cast<uint8_t>(colours_.size());
  colours_.push_back(colour);
  return true;
}

std::optional<uint8_t> PngColourIndex::find(const Rgba &colour) const {
  size_t slot = slotOf(PackRgba(colour));
  if (!used_[slot])
    return std::nullopt;
  return indexes_[slot];
}

} // namespace pxcodec
