#include "WmfObjectTable.h"

#include "CodecError.h"
#include "WmfFormat.h"

#include <string>

namespace pxcodec {

void WmfObjectTable::add(WmfObject object) {
  while (lowestFree_ < slots_.size() && !std::holds_alternative<std::monostate>(slots_[lowestFree_]))
    ++lowestFree_;
  if (lowestFree_ == slots_.size()) {
    if (slots_.size() >= kMaxObjects)
      Fail(PXCODEC_ERROR_LIMIT, "the metafile holds more than " + std::to_string(kMaxObjects) + " objects at once");
    slots_.emplace_back();
  }
  slots_[lowestFree_] = std::move(object);
  ++lowestFree_;
}

const WmfObject *WmfObjectTable::find(uint16_t index) const {
  if (index >= slots_.size() || std::holds_alternative<std::monostate>(slots_[index]))
    return nullptr;
  return &slots_[index];
}

void WmfObjectTable::remove(uint16_t index) {
  if (index >= slots_.size())
    return;
  slots_[index] = std::monostate{};
  lowestFree_ = std::min<size_t>(lowestFree_, index);
}

} // namespace pxcodec
