// A run's own work folder, and the sweep of those that dead runs left.
#include "PrivateWorkFolder.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Makes the folder look as old as a dead run's, beyond the seconds a new run has to lock it.
void AgeFolder(const std::string &folder) {
  timespec hourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, folder.c_str(), hourAgo, 0), 0);
}

// A folder as a run that was killed leaves it: made by mkdtemp, with its work files.
std::string DeadRunsFolder(const std::string &parent, const char *name) {
  std::string folder = parent + name;
  EXPECT_EQ(::mkdir(folder.c_str(), 0700), 0);
  for (const char *file : {"/temp~.bmp", "/dest~.png", "/work~.lock", "/.out.png.abcd1234.part"})
    WriteFile(folder + file, "x");
  AgeFolder(folder);
  return folder;
}

TEST(PrivateWorkFolderTest, IsTheUsersAloneAndGoesWithItsWorkFiles) {
  TemporaryFolder parent;
  std::string name;
  {
    PrivateWorkFolder folder(parent.name());
    name = folder.name();
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(name.rfind(parent / "pixadoro-", 0), 0u) << name;
    struct stat status {};
    ASSERT_EQ(::stat(name.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    WriteFile(name + "temp~.bmp", "x");
    WriteFile(name + "work~.lock", "");
  }
  EXPECT_FALSE(PathExists(name));
}

// Killed runs used to leave their folders, each with an intermediate bitmap, for ever.
TEST(SweepDeadWorkFoldersTest, RemovesOnlyTheFoldersOfDeadRunsAndOnlyTheFilesInThem) {
  TemporaryFolder parent;
  std::string dead = DeadRunsFolder(parent.name(), "pixadoro-dead01");
  std::string withFolder = DeadRunsFolder(parent.name(), "pixadoro-dead02");
  ASSERT_EQ(::mkdir((withFolder + "/inside").c_str(), 0700), 0);
  AgeFolder(withFolder);
  std::string young = parent / "pixadoro-young1";
  ASSERT_EQ(::mkdir(young.c_str(), 0700), 0);
  std::string foreign = DeadRunsFolder(parent.name(), "pixadoro-test-folder");
  std::string open = DeadRunsFolder(parent.name(), "pixadoro-open01");
  ASSERT_EQ(::chmod(open.c_str(), 0755), 0);
  PrivateWorkFolder live(parent.name());
  WriteFile(live.name() + "temp~.bmp", "in use");
  AgeFolder(live.name());

  SweepDeadWorkFolders(parent.name());

  EXPECT_FALSE(PathExists(dead));
  EXPECT_TRUE(PathExists(withFolder + "/inside")) << "no run of ours makes folders there";
  EXPECT_FALSE(PathExists(withFolder + "/temp~.bmp"));
  EXPECT_TRUE(PathExists(young)) << "a run may not have locked its new folder yet";
  EXPECT_TRUE(PathExists(foreign + "/temp~.bmp")) << "not a name of ours";
  EXPECT_TRUE(PathExists(open + "/temp~.bmp")) << "not made by mkdtemp";
  EXPECT_EQ(ReadFile(live.name() + "temp~.bmp"), "in use");
}

} // namespace
