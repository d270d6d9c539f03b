#include "PlayMetafile.h"

#include "TestFiles.h"
#include "pxcodec.h"

#include <algorithm>

Played PlayMetafile(const std::string &metafile) {
  TemporaryFolder folder;
  WriteFile(folder / "in.wmf", metafile);
  Played played;
  played.status = WMFToBitmap((folder / "in.wmf").c_str(), (folder / "out.bmp").c_str());
  played.error = PxCodecLastError();
  if (played.status == 0) {
    std::string bitmap = ReadFile(folder / "out.bmp");
    played.bitsPerPixel = bitmap.size() > 30 ? uint8_t(bitmap[28]) : 0;
    played.picture = LoadWithQt(folder / "out.bmp");
  }
  return played;
}

Box InkOf(const TestPicture &picture) {
  Box box;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      if ((picture.at(x, y) >> 24) > 128) {
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y);
      }
  return box;
}
