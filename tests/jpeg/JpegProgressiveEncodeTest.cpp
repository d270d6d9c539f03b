// The progressive encoder: the file it writes decodes, by libjpeg, to exactly the blocks its
// quantiser made, whatever the picture's shape, the strips, the threads and the memory budget;
// its scans pack no larger than libjpeg's own optimised coding of the same blocks; and a failing
// work file leaves the output as it was.
#include "BitmapReader.h"
#include "BitmapToJpeg.h"
#include "CodecError.h"
#include "JpegBitmapRows.h"
#include "JpegErrors.h"
#include "JpegFirstLook.h"
#include "JpegProgressiveEncoder.h"
#include "JpegQuantTables.h"
#include "JpegSpillStore.h"
#include "JpegStripLayout.h"
#include "JpegStripQuantiser.h"
#include "JpegTestSupport.h"
#include "OutputFile.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using pxcodec::JpegStripLayout;
using pxcodec::PictureFormat;
using pxcodec::PixelLayout;

// Few pixels a strip, so that a small picture has many strips and the restart markers wrap.
constexpr uint64_t kSmallStrips = 3000;

PictureFormat Format(PixelLayout layout, uint32_t width, uint32_t height) {
  PictureFormat format;
  format.width = width;
  format.height = height;
  format.layout = layout;
  if (layout == PixelLayout::Indexed8)
    format.palette = GreyPalette();
  return format;
}

// A photograph-like bitmap, or a grey one with the same texture in its palette indexes.
void WriteTexture(const std::string &path, PixelLayout layout, uint32_t width, uint32_t height) {
  PictureFormat format = Format(layout, width, height);
  PictureFormat colour = Format(PixelLayout::Rgb24, width, height);
  std::vector<uint8_t> pixels = NaturalTexture(colour);
  if (layout == PixelLayout::Indexed8) {
    for (size_t i = 0; i < size_t{width} * height; ++i)
      pixels[i] = pixels[3 * i + 1];
    pixels.resize(size_t{width} * height);
  }
  WriteBitmap(path, format, pixels);
}

// A JPEG's coefficients as libjpeg reads them; every warning of damaged data fails.
class CoefficientReader {
public:
  explicit CoefficientReader(const std::string &jpeg) : bytes_(jpeg) {
    info_.err = pxcodec::PrepareJpegErrors(errors_);
    pxcodec::CallJpeg(errors_, [&] {
      jpeg_create_decompress(&info_);
      jpeg_mem_src(&info_, reinterpret_cast<const unsigned char *>(bytes_.data()), bytes_.size());
      jpeg_read_header(&info_, TRUE);
      arrays_ = jpeg_read_coefficients(&info_);
    });
  }
  ~CoefficientReader() { jpeg_destroy_decompress(&info_); }

  jpeg_decompress_struct &info() { return info_; }
  jvirt_barray_ptr *arrays() { return arrays_; }
  const JCOEF *block(int component, uint32_t row, uint32_t column) {
    JBLOCKARRAY rows = nullptr;
    pxcodec::CallJpeg(errors_, [&] {
      rows = info_.mem->access_virt_barray(reinterpret_cast<j_common_ptr>(&info_), arrays_[component], row, 1, FALSE);
    });
    return rows[0][column];
  }

private:
  std::string bytes_;
  pxcodec::JpegErrorManager errors_;
  jpeg_decompress_struct info_{};
  jvirt_barray_ptr *arrays_ = nullptr;
};

struct Shape {
  const char *what;
  PixelLayout layout;
  uint32_t width, height;
  bool fullChroma;
};

// Neither side a multiple of 16 and an odd number of luminance blocks each way, so that 4:2:0 MCUs
// have blocks no scan of the luminance alone codes.
const Shape kShapes[] = {
    {"4:2:0", PixelLayout::Rgb24, 197, 151, false},
    {"4:4:4", PixelLayout::Rgb24, 197, 151, true},
    {"grey", PixelLayout::Indexed8, 197, 151, false},
    {"one pixel", PixelLayout::Rgb24, 1, 1, false},
    {"one grey pixel", PixelLayout::Indexed8, 1, 1, false},
    {"one block row", PixelLayout::Rgb24, 300, 5, false},
};

pxcodec::JpegProgressiveSettings Settings(uint64_t memoryBudget, unsigned threads) {
  pxcodec::JpegProgressiveSettings settings;
  settings.trellis.steps = pxcodec::TrellisQuantSteps(85, {});
  settings.stripPixels = kSmallStrips;
  settings.memoryBudget = memoryBudget;
  settings.threads = threads;
  return settings;
}

void Encode(const std::string &bitmap, const std::string &jpeg, bool fullChroma,
            const pxcodec::JpegProgressiveSettings &settings) {
  pxcodec::BitmapReader reader(bitmap.c_str(), {});
  pxcodec::JpegBitmapRows rows(reader);
  rows.keepFullChroma(fullChroma);
  pxcodec::OutputFile file(jpeg.c_str());
  pxcodec::EncodeProgressiveJpeg(rows, {}, settings, file);
  file.commit();
}

// The quantised blocks of each strip, as the encoder's own parts make them; rounded, every
// coefficient to its nearest step.
std::vector<pxcodec::JpegStripComponents> QuantisedStrips(const std::string &bitmap, bool fullChroma,
                                                          const pxcodec::JpegProgressiveSettings &settings,
                                                          bool rounded = false) {
  pxcodec::BitmapReader reader(bitmap.c_str(), {});
  pxcodec::JpegBitmapRows rows(reader);
  rows.keepFullChroma(fullChroma);
  JpegStripLayout layout(rows.picture(), settings.stripPixels);
  const pxcodec::JpegQuantSteps &steps = settings.trellis.steps;
  pxcodec::JpegFirstLook look = pxcodec::LookAtPicture(rows, layout, steps, 1);
  auto costs = std::make_unique<std::array<pxcodec::JpegBitCosts, 2>>();
  for (size_t table = 0; table < 2; ++table)
    (*costs)[table] = pxcodec::MakeBitCosts(look.lengths[table], settings.trellis.lambda);
  const pxcodec::JpegBitCosts *luminanceCosts = rounded ? nullptr : &(*costs)[0];
  const pxcodec::JpegBitCosts *chromaCosts = rounded ? nullptr : &(*costs)[1];
  pxcodec::JpegComponentQuantisers quantisers{pxcodec::JpegQuantiser{steps.luminance.data(), luminanceCosts},
                                              pxcodec::JpegQuantiser{steps.chroma.data(), chromaCosts},
                                              pxcodec::JpegQuantiser{steps.chroma.data(), chromaCosts}};
  rows.rewind();
  pxcodec::JpegStripQuantiser quantiser;
  std::vector<pxcodec::JpegStripComponents> strips;
  for (uint32_t strip = 0; strip < layout.strips(); ++strip) {
    uint32_t count = layout.pictureRowsOf(strip);
    std::vector<uint8_t> bytes(rows.picture().rowBytes() * count);
    for (uint32_t y = 0; y < count; ++y)
      rows.read(bytes.data() + y * rows.picture().rowBytes());
    strips.push_back(quantiser.quantise(rows.picture(), layout, bytes.data(), count, quantisers, {look.typicalMasking}));
  }
  return strips;
}

// The values of a sparse block in natural order.
std::array<int, DCTSIZE2> Dense(const pxcodec::JpegComponentBlocks &blocks, size_t block) {
  std::array<int, DCTSIZE2> values{};
  values[0] = blocks.dc(block);
  for (const pxcodec::JpegAcValue *at = blocks.acBegin(block); at != blocks.acEnd(block); ++at)
    values[size_t(pxcodec::kZigzagToNatural[at->position])] = at->value;
  return values;
}

// Every block's DC, and the AC of the blocks the component's own scans code (the others' are 0).
void ExpectBlocks(CoefficientReader &file, const JpegStripLayout &layout,
                  const std::vector<pxcodec::JpegStripComponents> &strips) {
  for (int c = 0; c < layout.components(); ++c)
    for (uint32_t strip = 0; strip < layout.strips(); ++strip) {
      const pxcodec::JpegComponentBlocks &blocks = strips[strip][size_t(c)];
      uint32_t top = layout.firstMcuRow(strip) * layout.sampling(c);
      for (size_t block = 0; block < blocks.count(); ++block) {
        uint32_t row = static_cast<uint32_t>(block / blocks.across()), column = static_cast<uint32_t>(block % blocks.across());
        bool scanned = column < layout.scanBlocksAcross(c) && row < layout.scanBlockRowsOf(c, strip);
        std::array<int, DCTSIZE2> wanted = Dense(blocks, block);
        const JCOEF *decoded = file.block(c, top + row, column);
        ASSERT_EQ(decoded[0], wanted[0]) << "component " << c << " block " << top + row << "," << column;
        for (int k = 1; k < DCTSIZE2; ++k)
          ASSERT_EQ(decoded[k], scanned ? wanted[size_t(k)] : 0)
              << "component " << c << " block " << top + row << "," << column << " coefficient " << k;
      }
    }
}

TEST(JpegProgressiveEncode, DecodesToTheQuantisedBlocks) {
  for (const Shape &shape : kShapes) {
    SCOPED_TRACE(shape.what);
    TemporaryFolder folder;
    WriteTexture(folder / "in.bmp", shape.layout, shape.width, shape.height);
    pxcodec::JpegProgressiveSettings settings = Settings(0, 3);
    Encode(folder / "in.bmp", folder / "out.jpg", shape.fullChroma, settings);

    CoefficientReader file(ReadFile(folder / "out.jpg"));
    jpeg_decompress_struct &info = file.info();
    EXPECT_TRUE(info.progressive_mode);
    EXPECT_EQ(info.err->num_warnings, 0);
    ASSERT_EQ(info.image_width, shape.width);
    ASSERT_EQ(info.image_height, shape.height);
    bool grey = shape.layout == PixelLayout::Indexed8;
    ASSERT_EQ(info.num_components, grey ? 1 : 3);
    EXPECT_EQ(info.comp_info[0].h_samp_factor, grey || shape.fullChroma ? 1 : 2);
    for (int k = 0; k < DCTSIZE2; ++k)
      ASSERT_EQ(info.quant_tbl_ptrs[0]->quantval[k], settings.trellis.steps.luminance[size_t(k)]);

    pxcodec::JpegPicture picture;
    picture.width = shape.width;
    picture.height = shape.height;
    picture.rowComponents = grey ? 1 : 3;
    picture.fullChroma = shape.fullChroma;
    ExpectBlocks(file, JpegStripLayout(picture, kSmallStrips),
                 QuantisedStrips(folder / "in.bmp", shape.fullChroma, settings));
  }
}

// Each strip costs a restart marker, the padding of its last byte and DC values that start afresh.
TEST(JpegProgressiveEncode, PacksNoLargerThanLibjpegsOptimisedCodingOfTheSameBlocks) {
  TemporaryFolder folder;
  WriteTexture(folder / "in.bmp", PixelLayout::Rgb24, 640, 480);
  pxcodec::JpegProgressiveSettings settings = Settings(pxcodec::kJpegMemoryBudget, 2);
  settings.stripPixels = pxcodec::kJpegStripPixels;
  Encode(folder / "in.bmp", folder / "ours.jpg", false, settings);
  std::string ours = ReadFile(folder / "ours.jpg");

  CoefficientReader file(ours);
  pxcodec::JpegErrorManager errors;
  jpeg_compress_struct info{};
  info.err = pxcodec::PrepareJpegErrors(errors);
  unsigned char *buffer = nullptr;
  unsigned long size = 0;
  // The DC of every component, then each component's AC in one band.
  const jpeg_scan_info scans[] = {{3, {0, 1, 2}, 0, 0, 0, 0}, {1, {0}, 1, 63, 0, 0}, {1, {1}, 1, 63, 0, 0},
                                  {1, {2}, 1, 63, 0, 0}};
  pxcodec::CallJpeg(errors, [&] {
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    jpeg_copy_critical_parameters(&file.info(), &info);
    info.optimize_coding = TRUE;
    info.scan_info = scans;
    info.num_scans = 4;
    jpeg_write_coefficients(&info, file.arrays());
    jpeg_finish_compress(&info);
  });
  jpeg_destroy_compress(&info);
  std::free(buffer);
  uint32_t strips = JpegStripLayout(pxcodec::JpegPicture{640, 480}, settings.stripPixels).strips();
  ASSERT_GT(strips, 1u);
  constexpr size_t kRestartSegments = 4 * 6, kMostBytesPerStripAndScan = 6;
  EXPECT_LE(ours.size(), size + kRestartSegments + strips * 4 * kMostBytesPerStripAndScan);
}

// Blocks kept in memory or in the work file, coded on one thread or several: the same file.
TEST(JpegProgressiveEncode, FileIsTheSameForAnyMemoryBudgetAndNumberOfThreads) {
  TemporaryFolder folder;
  WriteTexture(folder / "in.bmp", PixelLayout::Rgb24, 203, 157);
  struct Case {
    uint64_t memoryBudget;
    unsigned threads;
  };
  const Case cases[] = {{pxcodec::kJpegMemoryBudget, 1}, {0, 1}, {0, 5}, {20000, 2}};
  std::string first;
  for (const Case &test : cases) {
    SCOPED_TRACE(std::to_string(test.memoryBudget) + " bytes, " + std::to_string(test.threads) + " threads");
    pxcodec::JpegEncoderSettings settings;
    settings.stripPixels = kSmallStrips;
    settings.memoryBudget = test.memoryBudget;
    settings.threads = test.threads;
    pxcodec::EncodeBitmapAsJpeg((folder / "in.bmp").c_str(), (folder / "out.jpg").c_str(), {}, settings);
    std::string file = ReadFile(folder / "out.jpg");
    if (first.empty())
      first = file;
    EXPECT_EQ(file, first);
  }
}

// The top quality trades nothing for bytes: every step is 1 and every coefficient rounded.
TEST(JpegProgressiveEncode, TopQualityRoundsEveryCoefficient) {
  TemporaryFolder folder;
  WriteTexture(folder / "in.bmp", PixelLayout::Rgb24, 203, 157);
  pxcodec::JpegEncoderSettings encoder;
  encoder.stripPixels = kSmallStrips;
  encoder.quality = 100;
  pxcodec::EncodeBitmapAsJpeg((folder / "in.bmp").c_str(), (folder / "out.jpg").c_str(), {}, encoder);

  CoefficientReader file(ReadFile(folder / "out.jpg"));
  pxcodec::JpegProgressiveSettings settings = Settings(0, 1);
  settings.trellis.steps.luminance.fill(1);
  settings.trellis.steps.chroma.fill(1);
  pxcodec::JpegPicture picture;
  picture.width = 203;
  picture.height = 157;
  picture.rowComponents = 3;
  ExpectBlocks(file, JpegStripLayout(picture, kSmallStrips),
               QuantisedStrips(folder / "in.bmp", false, settings, true));
}

TEST(JpegSpillStore, PiecesReadBackFromMemoryAndFromTheFile) {
  TemporaryFolder folder;
  pxcodec::JpegSpillStore store(folder / "", 10);
  const std::vector<uint8_t> pieces[] = {{1, 2, 3, 4, 5, 6}, {}, {7, 8, 9, 10, 11}, {12}, {13, 14}};
  for (size_t i = 0; i < std::size(pieces); ++i)
    ASSERT_EQ(store.add(std::vector<uint8_t>(pieces[i])), i);
  EXPECT_TRUE(store.spilled());
  for (size_t i = std::size(pieces); i-- > 0;)
    EXPECT_EQ(store.read(i), pieces[i]) << "piece " << i;
  EXPECT_EQ(store.read(0, 2), (std::vector<uint8_t>{1, 2})) << "the start of a piece in memory";
  EXPECT_EQ(store.read(2, 3), (std::vector<uint8_t>{7, 8, 9})) << "the start of a piece in the file";
  EXPECT_TRUE(std::filesystem::is_empty(folder / "")) << "the work file has no name";
}

// Files may grow no larger than a few blocks, so that the work file cannot be written.
class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }

private:
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
};

TEST(JpegProgressiveEncode, AWorkFileThatCannotBeWrittenFailsAndLeavesTheOutputAsItWas) {
  TemporaryFolder folder;
  WriteTexture(folder / "in.bmp", PixelLayout::Rgb24, 640, 480);
  WriteFile(folder / "out.jpg", "before");
  pxcodec::JpegEncoderSettings settings;
  settings.memoryBudget = 0;
  try {
    FileSizeLimit limit(4096);
    pxcodec::EncodeBitmapAsJpeg((folder / "in.bmp").c_str(), (folder / "out.jpg").c_str(), {}, settings);
    ADD_FAILURE() << "the encoder succeeded";
  } catch (const pxcodec::CodecError &error) {
    EXPECT_EQ(error.status(), PXCODEC_ERROR_OUTPUT);
    EXPECT_NE(std::string(error.what()).find("work file"), std::string::npos) << error.what();
  }
  EXPECT_EQ(ReadFile(folder / "out.jpg"), "before");
}

TEST(JpegStripLayout, StripsAreWholeMcuRowsWithinOneRestartInterval) {
  struct Case {
    uint32_t width, height;
    int components;
    bool fullChroma;
    uint64_t stripPixels;
    uint32_t strips, dcInterval, lumaInterval, lumaAcross, lastLumaRows;
  };
  const Case cases[] = {
      {197, 151, 3, false, kSmallStrips, 10, 13, 50, 25, 1},  // one MCU row a strip
      {197, 151, 3, true, kSmallStrips, 19, 25, 25, 25, 1},   // a row of 8 x 8 MCUs a strip
      {197, 151, 1, false, kSmallStrips, 19, 25, 25, 25, 1},
      {65500, 100, 3, false, 1 << 17, 7, 4094, 16376, 8188, 1}, // an MCU row holds more than a strip's pixels
      {160, 65500, 1, false, uint64_t{1} << 40, 3, 65520, 65520, 20, 1636}, // as many rows as an interval holds
      {100, 10, 3, false, 1 << 17, 1, 7, 26, 13, 2},             // the whole picture in one strip
  };
  for (const Case &test : cases) {
    SCOPED_TRACE(std::to_string(test.width) + "x" + std::to_string(test.height));
    pxcodec::JpegPicture picture;
    picture.width = test.width;
    picture.height = test.height;
    picture.rowComponents = test.components;
    picture.fullChroma = test.fullChroma;
    JpegStripLayout layout(picture, test.stripPixels);
    EXPECT_EQ(layout.strips(), test.strips);
    EXPECT_EQ(layout.dcRestartInterval(), test.dcInterval);
    EXPECT_EQ(layout.acRestartInterval(0), test.lumaInterval);
    EXPECT_EQ(layout.scanBlocksAcross(0), test.lumaAcross);
    EXPECT_EQ(layout.scanBlockRowsOf(0, layout.strips() - 1), test.lastLumaRows);
  }
}

} // namespace
