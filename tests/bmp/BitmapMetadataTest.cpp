// What a bitmap carries besides its pixels: the colour profile in the BITMAPV5HEADER's place for it,
// and EXIF, XMP and PNG chunks in the block after everything else, read back whole or not at all.
#include "BitmapPictures.h"
#include "BitmapReader.h"
#include "BitmapWriter.h"
#include "LittleEndian.h"
#include "Pictures.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

namespace {

using pxcodec::PictureFormat;
using pxcodec::PixelLayout;

std::vector<uint8_t> Bytes(const std::string &text) { return {text.begin(), text.end()}; }

PictureFormat TaggedFormat(PixelLayout layout) {
  PictureFormat format;
  format.width = 3;
  format.height = 2;
  format.layout = layout;
  if (layout == PixelLayout::Indexed8)
    format.palette = {{10, 20, 30}, {200, 100, 0}};
  format.metadata.iccProfile = Bytes(ReadFile(TestDataFolder() + "icc/display-p3.icc"));
  format.metadata.exif = Bytes("MM\0*\0\0\0\x08\0\0");
  format.metadata.xmp = Bytes("<x:xmpmeta xmlns:x='adobe:ns:meta/'/>");
  format.metadata.pngChunks.push_back({{'t', 'E', 'X', 't'}, Bytes(std::string("Title\0Cups", 10))});
  return format;
}

void WritePicture(const std::string &name, const PictureFormat &format) {
  pxcodec::BitmapWriter writer(name.c_str(), format);
  std::vector<uint8_t> row(format.rowBytes(), 1);
  for (uint32_t y = 0; y < format.height; ++y)
    writer.writeRow(y, row.data());
  writer.commit();
}

class BitmapMetadataTest : public testing::TestWithParam<PixelLayout> {
protected:
  TemporaryFolder folder;
};

TEST_P(BitmapMetadataTest, TravelsThroughTheBitmapAndLeavesItReadable) {
  PictureFormat format = TaggedFormat(GetParam());
  std::string file = folder / "tagged.bmp";
  WritePicture(file, format);

  pxcodec::BitmapReader reader(file.c_str(), {});
  const pxcodec::PictureMetadata &read = reader.format().metadata;
  EXPECT_EQ(read.iccProfile, format.metadata.iccProfile);
  EXPECT_EQ(read.exif, format.metadata.exif);
  EXPECT_EQ(read.xmp, format.metadata.xmp);
  ASSERT_EQ(read.pngChunks.size(), 1u);
  EXPECT_TRUE(read.pngChunks[0].is("tEXt"));
  EXPECT_EQ(read.pngChunks[0].data, format.metadata.pngChunks[0].data);

  // A BITMAPV5HEADER with PROFILE_EMBEDDED and the profile right after the pixels, which end the file
  // as its header gives its size; other readers show the picture.
  std::string bytes = ReadFile(file);
  const auto *info = reinterpret_cast<const uint8_t *>(bytes.data()) + 14;
  EXPECT_EQ(pxcodec::ReadU32(info), 124u);
  EXPECT_EQ(pxcodec::ReadU32(info + 56), 0x4D424544u);
  uint32_t pixelEnd = pxcodec::ReadU32(info - 4) + pxcodec::ReadU32(info + 20);
  EXPECT_EQ(pxcodec::ReadU32(info + 112) + 14, pixelEnd);
  EXPECT_EQ(pxcodec::ReadU32(info + 116), format.metadata.iccProfile.size());
  EXPECT_EQ(pxcodec::ReadU32(info - 12), pixelEnd + format.metadata.iccProfile.size());
  EXPECT_EQ(LoadWithQt(file).width, 3);
}

INSTANTIATE_TEST_SUITE_P(Layouts, BitmapMetadataTest,
                         testing::Values(PixelLayout::Indexed8, PixelLayout::Rgb24, PixelLayout::Rgba32));

TEST(BitmapMetadata, AnUntaggedOpaquePictureKeepsThePlainHeader) {
  TemporaryFolder folder;
  PictureFormat format;
  format.width = 2;
  format.height = 2;
  WritePicture(folder / "plain.bmp", format);
  std::string bytes = ReadFile(folder / "plain.bmp");
  EXPECT_EQ(bytes.size(), 14u + 40 + 2 * 8);
  pxcodec::BitmapReader reader((folder / "plain.bmp").c_str(), {});
  EXPECT_TRUE(reader.format().metadata.empty());
}

TEST(BitmapMetadata, DropsWhatIsDamagedAndKeepsThePicture) {
  TemporaryFolder folder;
  std::string file = folder / "tagged.bmp";
  WritePicture(file, TaggedFormat(PixelLayout::Rgb24));
  const std::string bytes = ReadFile(file);
  struct Case {
    const char *what;
    std::string bytes;
    bool profileKept;
  };
  std::string longRecord = bytes, hugeBlock = bytes, farProfile = bytes;
  size_t footer = bytes.size() - 12;
  longRecord[footer - 11] = '\x7F'; // the last record's length runs past the block
  hugeBlock[footer + 3] = '\x7F';   // the block is longer than the file
  farProfile[14 + 112 + 3] = '\x7F'; // the profile lies outside the file
  const Case cases[] = {
      {"a record longer than its block", longRecord, true},
      {"a block longer than the file", hugeBlock, true},
      {"the signature cut off", bytes.substr(0, bytes.size() - 1), true},
      {"a profile outside the file", farProfile, false},
  };
  for (const Case &test : cases) {
    SCOPED_TRACE(test.what);
    WriteFile(folder / "damaged.bmp", test.bytes);
    pxcodec::BitmapReader reader((folder / "damaged.bmp").c_str(), {});
    const pxcodec::PictureMetadata &read = reader.format().metadata;
    EXPECT_EQ(read.iccProfile.empty(), !test.profileKept);
    EXPECT_EQ(read.exif.empty() && read.xmp.empty() && read.pngChunks.empty(), test.profileKept);
    EXPECT_EQ(StatusOfReading(folder / "damaged.bmp"), PXCODEC_OK);
  }
}

} // namespace
