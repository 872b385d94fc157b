// Every *.scn file under tests/scenarios is one test: it runs through the scenario driver,
// must exit 0, and must meet each of its `#> PATH OP VALUE` expectations.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/scenario.h"

namespace fs = std::filesystem;

namespace {

// Set by main: run just these files (ctest runs one file per test), or all when empty.
std::vector<fs::path> g_chosen;

std::vector<fs::path> scenarioFiles() {
  if (!g_chosen.empty()) return g_chosen;
  std::vector<fs::path> files;
  const fs::path root = SORORI_SCENARIO_DIR;
  if (!fs::exists(root)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file() && entry.path().extension() == ".scn") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

class Scenario : public ::testing::TestWithParam<fs::path> {};

TEST_P(Scenario, MeetsItsExpectations) {
  std::ifstream file(GetParam());
  ASSERT_TRUE(file) << GetParam();
  std::stringstream text;
  text << file.rdbuf();
  const std::string script = text.str();
  ASSERT_NE(script.find("#>"), std::string::npos) << "a scenario must check something";
  const auto result = sorori::test::runScenario(script);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  for (const std::string& failure : sorori::test::checkExpectations(script, result)) ADD_FAILURE() << failure;
}

std::string testName(const ::testing::TestParamInfo<fs::path>& info) {
  std::string name = fs::relative(info.param, SORORI_SCENARIO_DIR).replace_extension().string();
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Files, Scenario, ::testing::ValuesIn(scenarioFiles()), testName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Scenario);

int main(int argc, char** argv) {
  // The file list must be known before GoogleTest instantiates the parameterised suite.
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]).rfind("--", 0) != 0) g_chosen.emplace_back(argv[i]);
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
