// The metafile's object table: each record that creates a pen, brush, font, region or palette puts it
// in the lowest free slot; select and delete records name a slot. An index past the table or at an
// empty slot selects nothing, and deleting an empty slot does nothing.
#pragma once

#include "WmfDeviceContext.h"

#include <cstdint>
#include <vector>

namespace pxcodec {

class WmfObjectTable {
public:
  void add(WmfObject object);
  // The object in a slot, or nullptr for an empty slot or an index past the table.
  const WmfObject *find(uint16_t index) const;
  void remove(uint16_t index);

private:
  std::vector<WmfObject> slots_;
  size_t lowestFree_ = 0;
};

} // namespace pxcodec
