// Small helpers for tests that work with real files.
#pragma once

#include <string>

// A fresh folder under the temporary folder, removed with everything in it when the object goes.
class TemporaryFolder {
public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder &) = delete;
  TemporaryFolder &operator=(const TemporaryFolder &) = delete;

  // Ends in '/'.
  const std::string &name() const { return name_; }
  std::string operator/(const std::string &entry) const { return name_ + entry; }

private:
  std::string name_;
};

std::string ReadFile(const std::string &name);
void WriteFile(const std::string &name, const std::string &bytes);
bool PathExists(const std::string &name);

// Sets or clears the immutable attribute, which stops even the owner of a file or folder, root
// included, from changing it or its entries. False where the file system or the user's rights do not
// allow it.
bool SetImmutable(const std::string &name, bool immutable);

// The folder of the project's own test pictures, ending in '/'.
std::string TestDataFolder();
// The bytes of a small whole bitmap file, for tests that copy bitmaps or follow bytes through a stand-in
// codec: what follows them in a file does not change the picture.
std::string SmallBitmap();
// Writes a bitmap of 6000x6000 pixels, all black, whose conversion takes most of a second. The file is
// sparse, so it costs no time to make.
void WriteLargeBitmap(const std::string &name);
// The shared corpus beside the project, ending in '/'; empty when it is not there.
std::string CorpusFolder();
