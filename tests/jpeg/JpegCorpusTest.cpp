// The shared corpus of JPEG files from other projects, each held to what its MANIFEST expects:
// valid files decode as Qt shows them, invalid ones fail cleanly, questionable ones do either.
#include "JpegTestSupport.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace {

struct CorpusFile {
  std::string name; // relative to the corpus folder
  std::string expected;
};

std::vector<CorpusFile> JpegCorpus() {
  std::vector<CorpusFile> files;
  std::ifstream manifest(CorpusFolder() + "MANIFEST.tsv");
  for (std::string line; std::getline(manifest, line);) {
    std::vector<std::string> columns;
    std::istringstream fields(line);
    for (std::string column; std::getline(fields, column, '\t');)
      columns.push_back(column);
    const std::string &name = columns.empty() ? line : columns[0];
    if (columns.size() > 5 && name.starts_with("jpeg/") && (name.ends_with(".jpg") || name.ends_with(".jpeg")))
      files.push_back({name, columns[5]});
  }
  return files;
}

#define SKIP_WITHOUT_CORPUS()                                                                                          \
  if (CorpusFolder().empty())                                                                                          \
  GTEST_SKIP() << "the shared corpus is not beside the project"

void ExpectCleanFailure(const CodecResult &result, const std::string &output) {
  EXPECT_NE(result.status, 0);
  EXPECT_TRUE(result.status == PXCODEC_ERROR_FORMAT || result.status == PXCODEC_ERROR_MALFORMED ||
              result.status == PXCODEC_ERROR_TRUNCATED || result.status == PXCODEC_ERROR_UNSUPPORTED ||
              result.status == PXCODEC_ERROR_LIMIT)
      << result.status;
  EXPECT_FALSE(result.message.empty());
  EXPECT_FALSE(std::filesystem::exists(output));
}

// CMYK pictures with a colour profile, which the decoder converts through it; Qt shows their inks
// without it, so it is no reference for them.
bool IsProfiledCmyk(const std::string &jpeg) { return jpeg.ends_with("jpeg-decoder/ycck.jpg"); }

void ExpectDecodesAsQtShowsIt(const std::string &jpeg, const std::string &output) {
  CodecResult result = DecodeJpeg(jpeg, output);
  ASSERT_EQ(result.status, 0) << result.message;
  if (IsProfiledCmyk(jpeg))
    return;
  TestPicture ours = LoadWithQt(output);
  TestPicture qt = LoadUprightWithQt(jpeg);
  EXPECT_GE(Psnr(ours, qt), 45) << FirstDifference(ours, qt);
}

// Runs check on each corpus file whose manifest expects expected, with the file's full name and an
// output name in a fresh folder.
template <typename Check> void ForEachCorpusFile(const std::string &expected, const Check &check) {
  TemporaryFolder folder;
  for (const CorpusFile &file : JpegCorpus())
    if (file.expected == expected) {
      SCOPED_TRACE(file.name);
      std::remove((folder / "out.bmp").c_str());
      check(CorpusFolder() + file.name, folder / "out.bmp");
    }
}

TEST(JpegCorpus, ValidFilesDecodeAsQtShowsThem) {
  SKIP_WITHOUT_CORPUS();
  ForEachCorpusFile("valid", ExpectDecodesAsQtShowsIt);
}

TEST(JpegCorpus, InvalidFilesFailCleanly) {
  SKIP_WITHOUT_CORPUS();
  ForEachCorpusFile("invalid-must-fail-cleanly", [](const std::string &jpeg, const std::string &output) {
    ExpectCleanFailure(DecodeJpeg(jpeg, output), output);
  });
}

TEST(JpegCorpus, QuestionableFilesDecodeOrFailCleanly) {
  SKIP_WITHOUT_CORPUS();
  ForEachCorpusFile("questionable", [](const std::string &jpeg, const std::string &output) {
    CodecResult result = DecodeJpeg(jpeg, output);
    if (result.status != 0)
      ExpectCleanFailure(result, output);
    else
      EXPECT_FALSE(LoadWithQt(output).empty());
  });
}

// Questionable files whose picture is intact, which other viewers show: stray bytes between markers
// or before restart markers, a Huffman table left out for libjpeg to supply, broken metadata, and
// arithmetic coding.
TEST(JpegCorpus, QuestionableButIntactPicturesDecode) {
  SKIP_WITHOUT_CORPUS();
  TemporaryFolder folder;
  for (const char *name : {"jpeg/pillow/junk_jpeg_header.jpg", "jpeg/pillow/jpeg_ff00_header.jpg",
                           "jpeg/pillow/truncated_app14.jpg", "jpeg/crashtest/extraneous-bytes-after-sos.jpg",
                           "jpeg/jpeg-decoder/extraneous-data.jpg", "jpeg/jpeg-decoder/mjpeg.jpg",
                           "jpeg/pillow/exif-ifd-offset.jpg", "jpeg/pillow/sugarshack_bad_mpo_header.jpg",
                           "jpeg/jpeg-decoder/icc_icc_missing_chunk.jpeg", "jpeg/libjpeg-turbo/testimgari.jpg"}) {
    SCOPED_TRACE(name);
    ExpectDecodesAsQtShowsIt(CorpusFolder() + name, folder / "out.bmp");
  }
}

TEST(JpegCorpus, TwelveBitAndLosslessAreUnsupported) {
  SKIP_WITHOUT_CORPUS();
  TemporaryFolder folder;
  for (const char *name : {"jpeg/libjpeg-turbo/monkey12.jpg", "jpeg/jpeg-decoder/lossless_1_jpeg_lossless_sel1.jpg",
                           "jpeg/crashtest/invalid-prediction-shift.jpg"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(DecodeJpeg(CorpusFolder() + name, folder / "out.bmp").status, PXCODEC_ERROR_UNSUPPORTED);
  }
}

// Photos stored turned every way, each tagged so that it shows the same upright picture as the one
// stored upright. They were encoded one by one, so they agree only within the JPEG's loss (26 to 33 dB
// here); a picture left mirrored or flipped scores 8 to 13 dB.
TEST(JpegCorpus, ExifOrientationExamplesAllLookUpright) {
  SKIP_WITHOUT_CORPUS();
  std::map<std::string, std::vector<std::string>> turnedByUpright;
  for (const CorpusFile &file : JpegCorpus()) {
    for (const char *set : {"jpeg/exif-orientation/Landscape_", "jpeg/exif-orientation/Portrait_"})
      if (file.name.starts_with(set))
        turnedByUpright[std::string(set) + "1.jpg"].push_back(file.name);
    if (file.name.starts_with("jpeg/pillow/hopper_orientation_"))
      turnedByUpright["jpeg/pillow/hopper.jpg"].push_back(file.name);
  }
  ASSERT_EQ(turnedByUpright.size(), 3u);
  TemporaryFolder folder;
  for (const auto &[upright, turned] : turnedByUpright) {
    ASSERT_EQ(DecodeJpeg(CorpusFolder() + upright, folder / "upright.bmp").status, 0) << upright;
    TestPicture wanted = LoadWithQt(folder / "upright.bmp");
    for (const std::string &name : turned) {
      SCOPED_TRACE(name);
      ASSERT_EQ(DecodeJpeg(CorpusFolder() + name, folder / "turned.bmp").status, 0);
      EXPECT_GE(Psnr(LoadWithQt(folder / "turned.bmp"), wanted), 20);
    }
  }
}

// The same picture saved as YCCK (Adobe CMYK) and as YCbCr: 31 dB apart through the colour profile
// it was converted with, against 0 dB for the negative that reading the inks the other way gives.
TEST(JpegCorpus, AdobeCmykLooksLikeItsRgbTwin) {
  SKIP_WITHOUT_CORPUS();
  TemporaryFolder folder;
  ASSERT_EQ(DecodeJpeg(CorpusFolder() + "jpeg/pillow/pil_sample_cmyk.jpg", folder / "cmyk.bmp").status, 0);
  ASSERT_EQ(DecodeJpeg(CorpusFolder() + "jpeg/pillow/pil_sample_rgb.jpg", folder / "rgb.bmp").status, 0);
  EXPECT_GE(Psnr(LoadWithQt(folder / "cmyk.bmp"), LoadWithQt(folder / "rgb.bmp")), 25);
}

} // namespace
