#include "BatchPlan.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

std::vector<std::pair<std::string, std::string>> Destinations(const std::vector<PlannedConversion> &plan) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const PlannedConversion &conversion : plan)
    pairs.emplace_back(conversion.source, conversion.refusal.empty() ? conversion.dest : "refused");
  return pairs;
}

class BatchPlanTest : public testing::Test {
protected:
  void SetUp() override {
    std::filesystem::create_directories(folder / "pictures/2020");
    for (const char *name : {"pictures/b.png", "pictures/a.JPG", "pictures/notes.txt", "pictures/2020/c.wmf"})
      WriteFile(folder / name, "x");
  }
  TemporaryFolder folder;
};

TEST_F(BatchPlanTest, DestinationsTakeTheNewExtensionBesideTheirSources) {
  Options options;
  options.to = "png";
  std::string a = folder / "pictures/a.JPG", c = folder / "pictures/2020/c.wmf";
  EXPECT_EQ(Destinations(PlanBatch(options, {a, c})),
            (std::vector<std::pair<std::string, std::string>>{{a, folder / "pictures/a.png"},
                                                              {c, folder / "pictures/2020/c.png"}}));
}

TEST_F(BatchPlanTest, FoldersAreExpandedOnlyWhenRecursiveAndKeepTheirShapeInTheOutputFolder) {
  Options options;
  options.to = "bmp";
  std::string pictures = folder / "pictures";
  EXPECT_EQ(Destinations(PlanBatch(options, {pictures})),
            (std::vector<std::pair<std::string, std::string>>{{pictures, "refused"}}));

  options.recursive = true;
  options.outputDir = folder / "out";
  EXPECT_EQ(Destinations(PlanBatch(options, {pictures})),
            (std::vector<std::pair<std::string, std::string>>{
                {pictures + "/2020/c.wmf", folder / "out/2020/c.bmp"},
                {pictures + "/a.JPG", folder / "out/a.bmp"},
                {pictures + "/b.png", folder / "out/b.bmp"}}));
}

TEST_F(BatchPlanTest, SecondSourceWithTheSameDestinationIsRefused) {
  WriteFile(folder / "pictures/b.jpg", "x");
  Options options;
  options.to = "bmp";
  std::vector<PlannedConversion> plan =
      PlanBatch(options, {folder / "pictures/b.png", folder / "pictures/b.jpg", folder / "pictures/../pictures/b.png"});
  ASSERT_EQ(plan.size(), 3u);
  EXPECT_TRUE(plan[0].refusal.empty());
  EXPECT_NE(plan[1].refusal.find("same destination"), std::string::npos);
  EXPECT_NE(plan[2].refusal.find("same destination"), std::string::npos);
}

TEST_F(BatchPlanTest, OptimalSearchGetsTheNameWithoutExtensionAsItsBase) {
  Options options;
  options.optimal = true;
  options.outputDir = folder / "out";
  std::vector<PlannedConversion> plan = PlanBatch(options, {folder / "pictures/b.png"});
  ASSERT_EQ(plan.size(), 1u);
  EXPECT_EQ(plan[0].dest, folder / "out/b");
}

TEST_F(BatchPlanTest, OutputFolderInsideTheSourceIsNotEnteredAgain) {
  // What a first run wrote into pictures/converted must not become the sources of the next run.
  std::filesystem::create_directories(folder / "pictures/converted");
  WriteFile(folder / "pictures/converted/b.bmp", "x");
  Options options;
  options.to = "bmp";
  options.recursive = true;
  options.outputDir = folder / "pictures/./converted/";
  std::string pictures = folder / "pictures";
  EXPECT_EQ(Destinations(PlanBatch(options, {pictures})),
            (std::vector<std::pair<std::string, std::string>>{
                {pictures + "/2020/c.wmf", options.outputDir + "2020/c.bmp"},
                {pictures + "/a.JPG", options.outputDir + "a.bmp"},
                {pictures + "/b.png", options.outputDir + "b.bmp"}}));
}

TEST_F(BatchPlanTest, SeveralFoldersKeepTheirNamesBelowTheOutputFolder) {
  std::filesystem::create_directories(folder / "others");
  WriteFile(folder / "others/b.png", "x");
  Options options;
  options.to = "jpg";
  options.recursive = true;
  options.outputDir = folder / "out";
  EXPECT_EQ(Destinations(PlanBatch(options, {folder / "pictures/", folder / "others/../others", folder / "pictures/a.JPG"})),
            (std::vector<std::pair<std::string, std::string>>{
                {folder / "pictures/2020/c.wmf", folder / "out/pictures/2020/c.jpg"},
                {folder / "pictures/a.JPG", folder / "out/pictures/a.jpg"},
                {folder / "pictures/b.png", folder / "out/pictures/b.jpg"},
                {folder / "others/../others/b.png", folder / "out/others/b.jpg"},
                {folder / "pictures/a.JPG", folder / "out/a.jpg"}}));
}

} // namespace
