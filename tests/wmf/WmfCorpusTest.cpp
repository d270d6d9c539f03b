// Every metafile of the shared corpus: the real ones play at the size their headers give (without a
// placeable header, the window extent shrunk to 1024 pixels on its longer side) into a
// picture that is neither blank nor solid black; the damaged ones fail with a reason, or play
// where the file's fault is one the Windows graphics interface passes over.
#include "Pictures.h"
#include "TestFiles.h"
#include "pxcodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

std::string WmfCorpus() {
  std::string corpus = CorpusFolder();
  return corpus.empty() ? corpus : corpus + "wmf/";
}

struct Entry {
  std::string file, category, size; // size as WxH units: pixels, or the window extent without a placeable header
  bool placeable = false;
};

std::vector<Entry> ReadManifest(const std::string &folder) {
  std::ifstream in(folder + "MANIFEST.tsv");
  std::string line;
  std::getline(in, line);
  std::vector<std::string> names;
  std::istringstream header(line);
  for (std::string name; std::getline(header, name, '\t');)
    names.push_back(name);
  std::vector<Entry> entries;
  while (std::getline(in, line)) {
    std::map<std::string, std::string> fields;
    std::istringstream row(line);
    std::string value;
    for (size_t i = 0; std::getline(row, value, '\t') && i < names.size(); ++i)
      fields[names[i]] = value;
    std::string size = fields["placeable"] == "yes" ? fields["px_at_96dpi"] : fields["window_ext"];
    std::replace(size.begin(), size.end(), ',', 'x');
    size.erase(std::remove(size.begin(), size.end(), '-'), size.end());
    entries.push_back({fields["file"], fields["category"], size, fields["placeable"] == "yes"});
  }
  return entries;
}

// Damaged files whose fault the player passes over as Windows does; the others must fail.
const std::set<std::string> kDamagedButPlayable = {
    "malformed/no-eof-record.wmf",            // the picture drawn before the end stands
    "malformed/placeable-bad-checksum.wmf",   // Windows does not check it
    "malformed/placeable-inch-zero.wmf",      // 0 units per inch is taken as 1440
    "malformed/placeable-negative-bbox.wmf",  // corners given the other way round
    "malformed/restoredc-unbalanced.wmf",     // out-of-range levels leave the state alone
    "malformed/selectobject-bad-index.wmf",   // objects never made select nothing
    "malformed/window-ext-zero.wmf",          // a zero extent is refused, the old one kept
    "malformed/escape-bytecount-overflow.wmf", // escapes draw nothing and are skipped whole
    "malformed/header-size-huge.wmf",         // the header's file size is not relied on
    // A damaged record size runs past the end of the file: what comes before it is drawn.
    "malformed/bytes-flipped-fulltest.wmf",
    "malformed/bytes-flipped-mathtype.wmf",
    "malformed/bytes-flipped-thumbnail.wmf",
};

TEST(Corpus, RealMetafilesPlayAtTheirSize) {
  std::string folder = WmfCorpus();
  if (folder.empty())
    GTEST_SKIP() << "the shared corpus is not there";
  TemporaryFolder out;
  for (const Entry &entry : ReadManifest(folder)) {
    if (entry.file.starts_with("malformed/"))
      continue;
    // A real file cut short (the one "malformed" among them) draws what comes before the cut.
    int status = WMFToBitmap((folder + entry.file).c_str(), (out / "out.bmp").c_str());
    ASSERT_EQ(status, 0) << entry.file << ": " << PxCodecLastError();
    TestPicture picture = LoadWithQt(out / "out.bmp");
    ASSERT_FALSE(picture.empty()) << entry.file;
    if (!entry.size.empty()) {
      int width = std::stoi(entry.size), height = std::stoi(entry.size.substr(entry.size.find('x') + 1));
      if (!entry.placeable && std::max(width, height) > 1024) { // none of them has a physical map mode
        double scale = 1024.0 / std::max(width, height);
        width = int(std::lround(width * scale));
        height = int(std::lround(height * scale));
      }
      EXPECT_NEAR(picture.width, width, 1) << entry.file;
      EXPECT_NEAR(picture.height, height, 1) << entry.file;
    }
    bool varied = false, allBlack = true;
    for (uint32_t pixel : picture.pixels) {
      varied |= pixel != picture.pixels[0];
      allBlack &= pixel == 0xFF000000;
    }
    EXPECT_TRUE(varied) << entry.file << " is blank";
    EXPECT_FALSE(allBlack) << entry.file << " is solid black";
  }
}

TEST(Corpus, DamagedMetafilesFailWithAReason) {
  std::string folder = WmfCorpus();
  if (folder.empty())
    GTEST_SKIP() << "the shared corpus is not there";
  TemporaryFolder out;
  for (const auto &file : std::filesystem::directory_iterator(folder + "malformed")) {
    std::string name = "malformed/" + file.path().filename().string();
    int status = WMFToBitmap(file.path().c_str(), (out / "out.bmp").c_str());
    if (kDamagedButPlayable.contains(name)) {
      EXPECT_EQ(status, 0) << name << ": " << PxCodecLastError();
      std::filesystem::remove(out / "out.bmp");
      continue;
    }
    EXPECT_NE(status, 0) << name;
    EXPECT_NE(std::string(PxCodecLastError()), "") << name;
    EXPECT_FALSE(PathExists(out / "out.bmp")) << name;
  }
}

} // namespace
