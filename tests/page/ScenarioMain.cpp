// The main() of a test program whose scenarios run in processes of their own.
#include <gtest/gtest.h>

#include <string>

#include "tests/page/SuiteLayout.h"

namespace pagetest {

int RunTestsAndScenarios(int argc, char** argv, const char* scenarios) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!IsScenarioChild()) {
    std::string& filter = ::testing::GTEST_FLAG(filter);
    filter += filter.find('-') == std::string::npos ? '-' : ':';
    filter += scenarios;
  }
  return RUN_ALL_TESTS();
}

}  // namespace pagetest
