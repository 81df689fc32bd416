/*
 * Carries a fault case from the parent run to a child process and back. RunCase prepares the
 * folder, passes the case name through an environment variable set only around the child run, and
 * turns the child's exit code and output into gtest checks. CaseName reads that variable on the
 * child's side.
 */
#include "tests/reliability_faults/FaultCase.h"

#include <gtest/gtest.h>

#include "tests/page/PageHarness.h"

namespace reliability {
namespace {

// The child's own result lines, said differently: the parent's output is counted by its result
// lines, and a child's must not pass for one of them.
std::string Quoted(std::string output) {
  for (const char* mark : {"[  PASSED  ]", "[  FAILED  ]", "[       OK ]"}) {
    const std::string from = mark;
    std::string to = from;
    // Only the brackets change, so "[  PASSED  ]" becomes "(  PASSED  )".
    to.front() = '(';
    to.back() = ')';
    for (size_t at = 0; (at = output.find(from, at)) != std::string::npos; at += to.size()) output.replace(at, from.size(), to);
  }
  return output;
}

}  // namespace

std::wstring CaseName() { return pagetest::Environment(kCaseVariable); }

std::wstring ProgramFolder() { return pagetest::ExeFolder(); }

void RunCase(const pagetest::LayoutSpec& spec, const std::string& child, const std::wstring& caseName,
             const FolderStep& afterManifest, const FolderStep& afterRun) {
  pagetest::SuiteLayout layout(spec);
  ASSERT_TRUE(layout.ok()) << layout.error();
  if (afterManifest) {
    ASSERT_TRUE(afterManifest(layout.folder())) << "breaking the suite folder";
  }
  ::SetEnvironmentVariableW(kCaseVariable, caseName.c_str());
  const pagetest::ChildRun run = pagetest::RunInLayout(layout, child, kCaseMs);
  ::SetEnvironmentVariableW(kCaseVariable, nullptr);
  // Exit code 0 alone is not enough: gtest also returns it when the filter matches no test,
  // printing "0 tests".
  const bool passed = run.ended && run.exitCode == 0 && run.output.find("[  PASSED  ] 1 test") != std::string::npos;
  // EXPECT, not ASSERT, so afterRun still runs after a failed child; the log cases release their
  // file lock there.
  EXPECT_TRUE(passed) << (run.ended ? "" : "the host did not end in time (hung)\n") << "exit code " << run.exitCode
                      << "\n"
                      << Quoted(run.output);
  if (afterRun) {
    EXPECT_TRUE(afterRun(layout.folder()));
  }
}

}  // namespace reliability

int main(int argc, char** argv) {
  return pagetest::RunTestsAndScenarios(argc, argv, "Child*");
}
