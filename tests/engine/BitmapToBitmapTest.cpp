// A bitmap converted into a bitmap, by a copy in each stage: only a whole bitmap that holds still is copied.
#include "ConvertImageFile.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::string Le32(uint32_t value) {
  std::string bytes;
  for (int i = 0; i < 4; ++i)
    bytes += static_cast<char>(value >> (8 * i));
  return bytes;
}

// SmallBitmap with the four bytes at offset replaced.
std::string WithField(size_t offset, uint32_t value) { return SmallBitmap().replace(offset, 4, Le32(value)); }

struct RefusedCase {
  const char *name;
  std::string bytes;
  const char *reason;
};

void PrintTo(const RefusedCase &c, std::ostream *out) { *out << c.name; }

class RefusedBitmapTest : public testing::TestWithParam<RefusedCase> {};

// These used to be copied and reported as converted, and --delete-source then removed the source.
TEST_P(RefusedBitmapTest, IsNotCopiedAndTheReasonSaysWhy) {
  TemporaryFolder folder, work;
  WriteFile(folder / "source.bmp", GetParam().bytes);
  ConversionResult result = ConvertImageFile(folder / "source.bmp", folder / "copy.bmp", work.name());
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.reason.find(GetParam().reason), std::string::npos) << result.reason;
  EXPECT_FALSE(PathExists(folder / "copy.bmp"));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.name()), fs::directory_iterator()), 1) << "only the source";
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedBitmapTest,
    testing::Values(RefusedCase{"Empty", "", "is not a BMP file"},
                    RefusedCase{"RandomBytes", std::string("\x8f\x13\xd2\x00\x41\x7e\x99", 7), "is not a BMP file"},
                    RefusedCase{"SignatureAlone", "BM", "has no valid BMP header"},
                    RefusedCase{"HeaderOfNoKnownSize", WithField(14, 7), "has no valid BMP header"},
                    RefusedCase{"NoPixels", WithField(18, 0), "has no valid BMP header"},
                    // A file still being written: its header already says how long it will be.
                    RefusedCase{"CutShort", SmallBitmap().substr(0, 600), "holds 600 of the 1086 bytes"},
                    // Without a file size, the rows the header declares must be there.
                    RefusedCase{"RowsMissing", WithField(2, 0).substr(0, 600), "holds 600 of the 1086 bytes"},
                    RefusedCase{"FarMoreRowsThanTheFileHolds", WithField(22, 1u << 30), "bytes its header declares"}),
    [](const testing::TestParamInfo<RefusedCase> &info) { return info.param.name; });

TEST(BitmapToBitmapTest, EveryKindOfBitmapIsCopiedByteForByte) {
  TemporaryFolder folder, work;
  size_t copied = 0;
  for (const fs::directory_entry &entry : fs::directory_iterator(TestDataFolder() + "bmp")) {
    if (entry.path().extension() != ".bmp")
      continue;
    std::string copy = folder / entry.path().filename().string();
    ConversionResult result = ConvertImageFile(entry.path(), copy, work.name());
    ASSERT_TRUE(result.ok) << result.reason;
    EXPECT_EQ(ReadFile(copy), ReadFile(entry.path())) << entry.path();
    ++copied;
  }
  EXPECT_GE(copied, 10u);
}

// Copies a whole bitmap with room behind it while another thread appends to it, as a writer might
// leave it at any moment.
ConversionResult CopyWhileAppending(const std::string &source, const std::string &dest, const std::string &work) {
  WriteFile(source, SmallBitmap() + std::string(16 << 20, '\0'));
  std::atomic<bool> copying{true};
  std::atomic<int> appended{0};
  std::jthread writer([&] {
    std::ofstream out(source, std::ios::binary | std::ios::app);
    while (copying) {
      out << std::string(4096, 'x') << std::flush;
      ++appended;
    }
  });
  while (appended == 0)
    std::this_thread::yield();
  ConversionResult result = ConvertImageFile(source, dest, work);
  copying = false;
  return result;
}

TEST(BitmapToBitmapTest, SourceThatGrowsWhileItIsCopiedIsNotCopied) {
  TemporaryFolder folder, work;
  // The writer must run while the copy does, which a busy machine may not grant every time; a copy that
  // never looks for changes succeeds on every try.
  ConversionResult result;
  for (int attempt = 0; attempt < 5; ++attempt) {
    fs::remove(folder / "copy.bmp");
    result = CopyWhileAppending(folder / "growing.bmp", folder / "copy.bmp", work.name());
    if (!result.ok)
      break;
  }
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.reason.find("changed while it was copied"), std::string::npos) << result.reason;
  EXPECT_FALSE(PathExists(folder / "copy.bmp"));
}

TEST(BitmapToBitmapTest, ReplacedFileKeepsItsPermissionsAndAnExistingOneStaysUnlessReplacing) {
  TemporaryFolder folder, work;
  WriteFile(folder / "source.bmp", SmallBitmap());
  WriteFile(folder / "private.bmp", "old");
  ASSERT_EQ(::chmod((folder / "private.bmp").c_str(), 0600), 0);
  ConversionResult kept = ConvertImageFile(folder / "source.bmp", folder / "private.bmp", work.name());
  EXPECT_FALSE(kept.ok);
  EXPECT_NE(kept.reason.find("already exists"), std::string::npos) << kept.reason;
  EXPECT_EQ(ReadFile(folder / "private.bmp"), "old");

  ConversionResult replaced =
      ConvertImageFile(folder / "source.bmp", folder / "private.bmp", work.name(), ExistingDest::ReplaceAll);
  ASSERT_TRUE(replaced.ok) << replaced.reason;
  EXPECT_EQ(ReadFile(folder / "private.bmp"), SmallBitmap());
  struct stat status {};
  ASSERT_EQ(::stat((folder / "private.bmp").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
}

} // namespace
