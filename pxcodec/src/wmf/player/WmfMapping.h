// How logical coordinates map to device pixels, as the Windows graphics interface maps them for each
// map mode: device = (logical - window origin) * scale + viewport origin, where the scale is the
// viewport extent over the window extent (equal on both axes in MM_ISOTROPIC), or fixed by the
// physical unit of the other modes at 96 pixels per inch, with y growing upwards.
#pragma once

#include "WmfDeviceContext.h"

#include <QPointF>
#include <QRectF>

namespace pxcodec {

struct Scale {
  double x = 1, y = 1;
};

Scale MappingScale(const DeviceContext &dc);
// Pixels per logical unit of a map mode with a physical unit; 0 for MM_TEXT and the scalable modes.
double PhysicalUnitPixels(uint16_t mapMode);
QPointF ToDevice(const DeviceContext &dc, double x, double y);

} // namespace pxcodec
