#pragma once
// A suite of its own for one scenario: a temporary folder with the built suite's modules (or some
// of them left out, or the fake detection engine in place of the stand-in), the scenario's engine
// data and customisation file, its own module manifest, and this test program as the host. The
// scenario then runs in a process of its own there, because the page starts its engine once per
// process and finds everything beside the host executable.
#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace pagetest {

enum class Engine { kStandIn, kFake, kNone };

struct LayoutSpec {
  std::wstring suite;  // the built suite to copy; empty: the test build's own (TEST_SUITE_DIR)
  bool kit = true;
  Engine engine = Engine::kStandIn;
  std::string data;            // the stand-in engine's data file (UTF-8); empty: the sample plug-ins
  std::wstring customisation;  // "Config\TessalyCustomize.xml" beside the host; empty: no such file
  // Replacements made in the copied "Brambix.xml".
  std::vector<std::pair<std::wstring, std::wstring>> configEdits;
  // Last changes to the folder, made before its module manifest is written; false fails the layout.
  std::function<bool(const std::wstring& folder)> prepare;
};

class SuiteLayout {
 public:
  explicit SuiteLayout(const LayoutSpec& spec);
  ~SuiteLayout();
  SuiteLayout(const SuiteLayout&) = delete;
  SuiteLayout& operator=(const SuiteLayout&) = delete;

  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }
  const std::wstring& folder() const { return folder_; }
  std::wstring host() const;
  std::wstring dataFile() const;

 private:
  bool Build(const LayoutSpec& spec);
  bool Fail(const std::string& why);

  std::wstring folder_;
  bool ok_ = false;
  bool standIn_ = false;
  std::string error_;
};

struct ChildRun {
  bool ended = false;
  DWORD exitCode = 0;
  std::string output;
};

// Runs this program, copied into `layout`, as its host with `arguments`, waiting at most
// `timeoutMs`; a child that overstays is ended.
ChildRun RunHost(const SuiteLayout& layout, const std::wstring& arguments, DWORD timeoutMs);
// Runs the one test `name` ("Suite.Test") of this program as the host of `layout`.
ChildRun RunInLayout(const SuiteLayout& layout, const std::string& name, DWORD timeoutMs);

// True in a program started by RunHost.
bool IsScenarioChild();
// main() of a program with scenarios: runs its tests, leaving out those matching `scenarios` (a
// gtest pattern such as "InPage.*") except in a process started for one of them.
int RunTestsAndScenarios(int argc, char** argv, const char* scenarios);

// Writes text as UTF-16 with a byte-order mark, or as UTF-8 bytes.
bool WriteUtf16(const std::wstring& path, const std::wstring& text);
bool WriteBytes(const std::wstring& path, const std::string& bytes);
std::string ReadBytes(const std::wstring& path);
void RemoveTree(const std::wstring& path);

}  // namespace pagetest
