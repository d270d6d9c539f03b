// The colour chunks of PNG files through the bitmap and back: a profile (iCCP) is kept and written
// compressed where the colour type can take it, an sRGB chunk stays one, gAMA and cHRM travel only
// without either, and an untagged picture stays untagged with its pixels as they were.
#include "BitmapReader.h"
#include "PngTestFiles.h"
#include "Pictures.h"
#include "TestFiles.h"
#include "pxcodec.h"

#include <gtest/gtest.h>

#include <QColorSpace>
#include <QImage>

#include <zlib.h>

namespace {

std::string Profile() { return ReadFile(TestDataFolder() + "icc/display-p3.icc"); }

std::string Inflated(const std::string &zlib) {
  std::string out(1 << 20, '\0');
  uLongf size = out.size();
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(zlib.data()),
                       zlib.size()),
            Z_OK);
  out.resize(size);
  return out;
}

std::string ProfileChunk(const std::string &profile) {
  return PngChunk("iCCP", std::string("P3\0\0", 4) + ZlibStream(profile));
}

// A 4x2 truecolour picture of varied colours, with the chunks given before its image data.
std::string Picture(const std::string &chunks) {
  std::string rows;
  for (int y = 0; y < 2; ++y) {
    rows += '\0';
    for (int x = 0; x < 4; ++x)
      rows += {char(x * 60), char(y * 200), char(x * y * 40)};
  }
  return PngFile(4, 2, 8, 2, rows, chunks);
}

// Converts the PNG through a bitmap into a new PNG and returns the new one's chunks.
PngInfo ThroughBitmap(const TemporaryFolder &folder, const std::string &png) {
  WriteFile(folder / "in.png", png);
  EXPECT_EQ(PNGFileToBitmap((folder / "in.png").c_str(), (folder / "in.bmp").c_str()), PXCODEC_OK) << PxCodecLastError();
  EXPECT_EQ(BitmapFileToPNG((folder / "in.bmp").c_str(), (folder / "out.png").c_str()), PXCODEC_OK)
      << PxCodecLastError();
  EXPECT_EQ(FirstDifference(LoadWithQt(folder / "in.png"), LoadWithQt(folder / "out.png")), "");
  return ReadPngInfo(ReadFile(folder / "out.png"));
}

TEST(PngMetadata, KeepsTheProfileCompressed) {
  TemporaryFolder folder;
  PngInfo out = ThroughBitmap(folder, Picture(ProfileChunk(Profile())));
  ASSERT_TRUE(out.has("iCCP"));
  std::string chunk = out.chunk("iCCP");
  size_t name = chunk.find('\0');
  ASSERT_NE(name, std::string::npos);
  EXPECT_EQ(chunk[name + 1], '\0'); // deflate
  EXPECT_EQ(Inflated(chunk.substr(name + 2)), Profile());
  EXPECT_FALSE(out.has("sRGB"));
  EXPECT_TRUE(LoadWithQt(folder / "out.png").width == 4);
}

TEST(PngMetadata, KeepsTheColourChunksAsTheSourceDeclaredThem) {
  const std::string gamma = PngChunk("gAMA", std::string("\0\0\xB1\x8F", 4));
  const std::string chromaticities = PngChunk("cHRM", std::string(32, '\x01'));
  struct Case {
    const char *what;
    std::string chunks;
    std::vector<std::string> kept, absent;
  };
  const Case cases[] = {
      {"untagged", "", {}, {"iCCP", "sRGB", "gAMA", "cHRM"}},
      {"sRGB", PngChunk("sRGB", std::string(1, '\x01')) + gamma, {"sRGB"}, {"iCCP", "gAMA"}},
      {"gamma and chromaticities", gamma + chromaticities, {"gAMA", "cHRM"}, {"iCCP", "sRGB"}},
      {"a profile over gamma", gamma + ProfileChunk(Profile()), {"iCCP"}, {"gAMA", "sRGB"}},
  };
  const PngInfo source = ReadPngInfo(Picture(gamma + chromaticities + PngChunk("sRGB", std::string(1, '\x01'))));
  for (const Case &test : cases) {
    SCOPED_TRACE(test.what);
    TemporaryFolder folder;
    PngInfo out = ThroughBitmap(folder, Picture(test.chunks));
    for (const std::string &type : test.kept) {
      EXPECT_TRUE(out.has(type)) << type;
      if (type != "iCCP") {
        EXPECT_EQ(out.chunk(type), source.chunk(type)) << type;
      }
    }
    for (const std::string &type : test.absent)
      EXPECT_FALSE(out.has(type)) << type;
  }
}

TEST(PngMetadata, AProfileAlsoReachesAJpeg) {
  TemporaryFolder folder;
  WriteFile(folder / "in.png", Picture(ProfileChunk(Profile())));
  ASSERT_EQ(PNGFileToBitmap((folder / "in.png").c_str(), (folder / "in.bmp").c_str()), PXCODEC_OK);
  ASSERT_EQ(BitmapToJPEG((folder / "in.bmp").c_str(), (folder / "out.jpg").c_str()), PXCODEC_OK);
  ASSERT_EQ(JPEGToBitmap((folder / "out.jpg").c_str(), (folder / "back.bmp").c_str()), PXCODEC_OK);
  std::vector<uint8_t> profile = pxcodec::BitmapReader((folder / "back.bmp").c_str(), {}).format().metadata.iccProfile;
  EXPECT_EQ(std::string(profile.begin(), profile.end()), Profile());
}

// Text chunks before and after the image data, EXIF and XMP come through as stored.
TEST(PngMetadata, KeepsTextExifAndXmp) {
  const std::string text = std::string("Title\0Cups", 10);
  const std::string compressed = std::string("Comment\0\0", 9) + ZlibStream("a long comment");
  const std::string exif("MM\0*\0\0\0\x08\0\0\0\0\0\0", 14);
  const std::string xmpPacket = "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>";
  const std::string xmp = std::string("XML:com.adobe.xmp\0\0\0\0\0", 22) + xmpPacket;
  const std::string late = std::string("Software\0hand", 13);
  std::string png = Picture(PngChunk("tEXt", text) + PngChunk("zTXt", compressed) + PngChunk("eXIf", exif) +
                            PngChunk("iTXt", xmp));
  png.insert(png.size() - 12, PngChunk("tEXt", late)); // after the image data, before IEND
  TemporaryFolder folder;
  PngInfo out = ThroughBitmap(folder, png);
  std::vector<std::string> texts;
  for (const PngChunkInfo &chunk : out.chunks)
    if (chunk.type == "tEXt" || chunk.type == "zTXt")
      texts.push_back(chunk.data);
  EXPECT_EQ(texts, (std::vector<std::string>{text, compressed, late}));
  EXPECT_EQ(out.chunk("eXIf"), exif);
  EXPECT_EQ(out.chunk("iTXt"), xmp);
}

// The largest difference of any channel between the two pictures.
int LargestDifference(const TestPicture &a, const TestPicture &b) {
  int largest = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i)
    for (int shift : {0, 8, 16})
      largest = std::max(largest, std::abs(int((a.pixels[i] >> shift) & 0xFF) - int((b.pixels[i] >> shift) & 0xFF)));
  return largest;
}

// A metafile holds no profile, so its pixels are converted to sRGB: as Qt's own colour management
// shows the source, within rounding. An untagged picture keeps its pixels.
TEST(PngMetadata, AMetafileGetsThePixelsInSrgb) {
  for (bool tagged : {true, false}) {
    SCOPED_TRACE(tagged ? "Display P3" : "untagged");
    TemporaryFolder folder;
    WriteFile(folder / "in.png", Picture(tagged ? ProfileChunk(Profile()) : ""));
    ASSERT_EQ(PNGFileToBitmap((folder / "in.png").c_str(), (folder / "in.bmp").c_str()), PXCODEC_OK);
    ASSERT_EQ(BitmapToWMF((folder / "in.bmp").c_str(), (folder / "out.wmf").c_str()), PXCODEC_OK);
    ASSERT_EQ(WMFToBitmap((folder / "out.wmf").c_str(), (folder / "back.bmp").c_str()), PXCODEC_OK);
    QImage source(QString::fromStdString(folder / "in.png"));
    ASSERT_EQ(source.colorSpace().isValid(), tagged);
    if (tagged)
      source.convertToColorSpace(QColorSpace::SRgb);
    TestPicture expected = PictureOfImage(source), shown = LoadWithQt(folder / "back.bmp");
    ASSERT_EQ(shown.width, expected.width);
    EXPECT_LE(LargestDifference(shown, expected), tagged ? 2 : 0);
    EXPECT_GT(LargestDifference(shown, LoadWithQt(folder / "in.png")), tagged ? 10 : -1);
  }
}

// What a caller chooses to keep: everything, the colour profile only, or nothing, the pixels then
// in sRGB as Qt's colour management shows the source.
TEST(PngMetadata, KeepsWhatTheCallerChose) {
  const std::string png = Picture(ProfileChunk(Profile()) + PngChunk("tEXt", std::string("Title\0Cups", 10)) +
                                  PngChunk("eXIf", std::string("MM\0*\0\0\0\x08\0\0\0\0\0\0", 14)));
  struct Case {
    int kept;
    bool profile, text;
  };
  for (Case c : {Case{PXCODEC_KEEP_ALL_METADATA, true, true}, Case{PXCODEC_KEEP_COLOUR_PROFILE, true, false},
                 Case{PXCODEC_KEEP_NO_METADATA, false, false}}) {
    SCOPED_TRACE(c.kept);
    TemporaryFolder folder;
    WriteFile(folder / "in.png", png);
    PxCodecSetMetadata(c.kept);
    ASSERT_EQ(PNGFileToBitmap((folder / "in.png").c_str(), (folder / "in.bmp").c_str()), PXCODEC_OK);
    ASSERT_EQ(BitmapFileToPNG((folder / "in.bmp").c_str(), (folder / "out.png").c_str()), PXCODEC_OK);
    PxCodecSetMetadata(PXCODEC_KEEP_ALL_METADATA);
    PngInfo out = ReadPngInfo(ReadFile(folder / "out.png"));
    EXPECT_EQ(out.has("iCCP"), c.profile);
    EXPECT_EQ(out.has("tEXt"), c.text);
    EXPECT_EQ(out.has("eXIf"), c.text);
    EXPECT_LE(LargestDifference(LoadInSrgbWithQt(folder / "out.png"), LoadInSrgbWithQt(folder / "in.png")), 2);
    // Keeping nothing converts already in the bitmap, which a BMP destination is a copy of.
    EXPECT_EQ(pxcodec::BitmapReader((folder / "in.bmp").c_str(), {}).format().metadata.empty(),
              c.kept == PXCODEC_KEEP_NO_METADATA);
    if (c.kept == PXCODEC_KEEP_NO_METADATA) {
      EXPECT_LE(LargestDifference(LoadWithQt(folder / "in.bmp"), LoadInSrgbWithQt(folder / "in.png")), 2);
    }
  }
}

} // namespace
