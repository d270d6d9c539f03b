#include "WmfMapping.h"

#include "WmfFormat.h"

#include <algorithm>
#include <cmath>

namespace pxcodec {
double PhysicalUnitPixels(uint16_t mapMode) {
  switch (mapMode) {
  case kMapLoMetric: return kPixelsPerInch / 254.0;
  case kMapHiMetric: return kPixelsPerInch / 2540.0;
  case kMapLoEnglish: return kPixelsPerInch / 100.0;
  case kMapHiEnglish: return kPixelsPerInch / 1000.0;
  case kMapTwips: return kPixelsPerInch / 1440.0;
  }
  return 0;
}

Scale MappingScale(const DeviceContext &dc) {
  if (dc.mapMode == kMapText)
    return {1, 1};
  if (dc.mapMode != kMapIsotropic && dc.mapMode != kMapAnisotropic) {
    double scale = PhysicalUnitPixels(dc.mapMode);
    return {scale, -scale};
  }
  Scale scale{double(dc.viewportExt.x) / dc.windowExt.x, double(dc.viewportExt.y) / dc.windowExt.y};
  if (dc.mapMode == kMapIsotropic) {
    double common = std::min(std::abs(scale.x), std::abs(scale.y));
    scale.x = std::copysign(common, scale.x);
    scale.y = std::copysign(common, scale.y);
  }
  return scale;
}

QPointF ToDevice(const DeviceContext &dc, double x, double y) {
  Scale scale = MappingScale(dc);
  return {(x - dc.windowOrg.x()) * scale.x + dc.viewportOrg.x(), (y - dc.windowOrg.y()) * scale.y + dc.viewportOrg.y()};
}

} // namespace pxcodec
