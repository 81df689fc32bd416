/*
 * Builds a throwaway suite folder and runs this test program inside it as a child process. The
 * SuiteLayout constructor copies the suite through a filter, adds the host program, engine, data
 * and configuration the spec asks for, and writes the digest manifest last. RunHost then starts
 * the copied host with its output sent to a file, and marks the child through an environment
 * variable that IsScenarioChild reads. The layout has to outlive the run, because its destructor
 * normally deletes the folder.
 */
#include "tests/page/SuiteLayout.h"

#include <cwctype>

#include "framework/Handles.h"
#include "integrity/Sha256.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/page/PageHarness.h"

#ifndef TEST_SUITE_DIR
// With this empty default, Build fails unless the spec names a suite folder itself.
#define TEST_SUITE_DIR L""
#endif

namespace pagetest {
namespace {

constexpr wchar_t kChildVariable[] = L"BRAMBIX_PAGE_CHILD";
// Numbers the layouts of this process, so that several can exist side by side.
int g_layouts = 0;

std::wstring Lower(std::wstring s) {
  for (auto& c : s) c = static_cast<wchar_t>(std::towlower(c));
  return s;
}

bool EndsWith(const std::wstring& s, const std::wstring& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// What of the built suite folder is not part of an installed suite, or is made per scenario.
bool LeftOut(const std::wstring& relative, bool directory, const LayoutSpec& spec) {
  // For a top-level name find_last_of gives npos, and npos + 1 wraps to 0, so the whole string is
  // taken.
  const std::wstring name = Lower(relative.substr(relative.find_last_of(L'\\') + 1));
  const bool top = relative.find(L'\\') == std::wstring::npos;
  // "cmakefiles" is dropped at any depth, "sorvane" and "config" only directly under the root:
  // "lang\config" must stay, because Build edits the Brambix.xml in it.
  if (directory) return name == L"cmakefiles" || (top && (name == L"sorvane" || name == L"config"));
  if (EndsWith(name, L".exe") || EndsWith(name, L".cmake") || EndsWith(name, L".log") || EndsWith(name, L".state"))
    return true;
  if (name == L"makefile" || name == L"modules.sha256") return true;
  if (!top) return false;
  if (name == L"skivra.dll") return !spec.kit;
  // Left out for kFake as well as kNone; Build puts the fake engine in its place for kFake.
  if (name == L"sorvane.dll") return spec.engine != Engine::kStandIn;
  return false;
}

// Recurses with the path relative to the root rather than a full path, because LeftOut has to tell
// top-level entries from nested ones. One failed copy makes the result false, but the remaining
// entries are still tried.
bool CopyTree(const std::wstring& from, const std::wstring& to, const std::wstring& relative, const LayoutSpec& spec) {
  WIN32_FIND_DATAW data;
  const std::wstring source = relative.empty() ? from : from + L"\\" + relative;
  const std::wstring target = relative.empty() ? to : to + L"\\" + relative;
  ::CreateDirectoryW(target.c_str(), nullptr);
  HANDLE find = ::FindFirstFileW((source + L"\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  do {
    const std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    const std::wstring child = relative.empty() ? name : relative + L"\\" + name;
    const bool directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (LeftOut(child, directory, spec)) continue;
    if (directory)
      ok = CopyTree(from, to, child, spec) && ok;
    else
      ok = ::CopyFileW((from + L"\\" + child).c_str(), (to + L"\\" + child).c_str(), FALSE) && ok;
  } while (::FindNextFileW(find, &data));
  ::FindClose(find);
  return ok;
}

// Collects paths relative to the root, the form in which the manifest names them. A folder that
// cannot be listed adds nothing and reports nothing.
void ListModules(const std::wstring& root, const std::wstring& relative, std::vector<std::wstring>* out) {
  WIN32_FIND_DATAW data;
  HANDLE find = ::FindFirstFileW((root + (relative.empty() ? L"" : L"\\" + relative) + L"\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    const std::wstring child = relative.empty() ? name : relative + L"\\" + name;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      ListModules(root, child, out);
    else if (EndsWith(Lower(name), L".dll") || EndsWith(Lower(name), L".exe"))
      out->push_back(child);
  } while (::FindNextFileW(find, &data));
  ::FindClose(find);
}

// Appends lower-case hex, two spaces, the relative path and a newline; a byte 0xA7 becomes "a7".
// On failure the line is left as it was, since nothing is appended before the digest is complete.
bool DigestLine(const std::wstring& root, const std::wstring& relative, std::string* line) {
  fw::FileHandle file(::CreateFileW((root + L"\\" + relative).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
  integrity::Digest digest{};
  if (!file || !integrity::Sha256OfFile(file.get(), &digest)) return false;
  static const char kHex[] = "0123456789abcdef";
  for (auto b : digest) {
    *line += kHex[b >> 4];
    *line += kHex[b & 15];
  }
  *line += "  " + Utf8(relative) + "\n";
  return true;
}

// Drops a leading FF FE mark if there is one, and an odd last byte: 7 bytes with a mark give (7 -
// 2) / 2 = 2 characters. Relies on the two-byte wchar_t of Windows.
std::wstring FromUtf16Bytes(const std::string& bytes) {
  size_t skip = bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
                        static_cast<unsigned char>(bytes[1]) == 0xFE
                    ? 2
                    : 0;
  std::wstring text((bytes.size() - skip) / 2, L'\0');
  if (!text.empty()) memcpy(text.data(), bytes.data() + skip, text.size() * 2);
  return text;
}

}  // namespace

bool WriteBytes(const std::wstring& path, const std::string& bytes) { return enginetest::WriteBytes(path, bytes); }
std::string ReadBytes(const std::wstring& path) { return enginetest::ReadBytes(path); }
void RemoveTree(const std::wstring& path) { enginetest::RemoveTree(path); }

bool WriteUtf16(const std::wstring& path, const std::wstring& text) {
  std::string bytes("\xFF\xFE", 2);
  bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * 2);
  return WriteBytes(path, bytes);
}

SuiteLayout::SuiteLayout(const LayoutSpec& spec) {
  wchar_t temp[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, temp);
  folder_ = temp;
  if (!folder_.empty() && folder_.back() == L'\\') folder_.pop_back();
  // The process id keeps test programs running at the same time apart, the counter the layouts
  // within one. Ids are reused, so a folder left by an earlier process is removed before building.
  folder_ += L"\\pagetest-" + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(++g_layouts);
  RemoveTree(folder_);
  ok_ = Build(spec);
}

SuiteLayout::~SuiteLayout() {
  // Setting this variable to any text keeps the folder for inspection.
  if (Environment(L"BRAMBIX_KEEP_LAYOUTS").empty()) RemoveTree(folder_);
}

std::wstring SuiteLayout::host() const {
  wchar_t self[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  const std::wstring path = self;
  // The substring starts at the backslash itself, so the host keeps this program's file name and
  // needs no separator.
  return folder_ + path.substr(path.find_last_of(L'\\'));
}
std::wstring SuiteLayout::dataFile() const { return standIn_ ? folder_ + L"\\data\\plugins.txt" : L""; }

bool SuiteLayout::Fail(const std::string& why) {
  error_ = why;
  return false;
}

// The order matters: the manifest comes after every other change, including the prepare callback,
// so that its digests match the files the child will find. The first failing step stops the build
// and leaves its reason in error_.
bool SuiteLayout::Build(const LayoutSpec& spec) {
  const std::wstring suite = spec.suite.empty() ? std::wstring(TEST_SUITE_DIR) : spec.suite;
  if (suite.empty()) return Fail("no suite folder to copy");
  if (!CopyTree(suite, folder_, L"", spec)) return Fail("copying the suite from " + Utf8(suite));
  wchar_t self[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  // Copied separately because LeftOut skips every .exe of the suite.
  if (!::CopyFileW(self, host().c_str(), FALSE)) return Fail("copying the host program");

  // Has to be set before dataFile() is called below, which otherwise answers an empty path.
  standIn_ = spec.engine == Engine::kStandIn;
  if (standIn_) {
    ::CreateDirectoryW((folder_ + L"\\data").c_str(), nullptr);
    // The sample is read from the source suite, since the top-level "sorvane" folder is not
    // copied.
    std::string data = spec.data.empty() ? ReadBytes(suite + L"\\sorvane\\plugins.txt") : spec.data;
    if (data.empty() || !WriteBytes(dataFile(), data)) return Fail("writing the engine's data file");
  } else if (spec.engine == Engine::kFake) {
    if (!::CopyFileW(enginetest::FakeModule(L"fake_sorvane.dll").c_str(), (folder_ + L"\\Sorvane.dll").c_str(), FALSE))
      return Fail("copying the fake detection engine");
  }

  if (!spec.customisation.empty()) {
    ::CreateDirectoryW((folder_ + L"\\Config").c_str(), nullptr);
    if (!WriteUtf16(folder_ + L"\\Config\\TessalyCustomize.xml", spec.customisation))
      return Fail("writing the customisation file");
  }

  if (!spec.configEdits.empty()) {
    const std::wstring config = folder_ + L"\\lang\\config\\Brambix.xml";
    std::wstring text = FromUtf16Bytes(ReadBytes(config));
    for (const auto& [from, to] : spec.configEdits) {
      // Replaces the first occurrence only. Edits apply in order, so a later one sees the text an
      // earlier one left; a missing text fails the layout rather than letting the scenario run
      // unedited.
      size_t at = text.find(from);
      if (at == std::wstring::npos) return Fail("Brambix.xml has no " + Utf8(from));
      text.replace(at, from.size(), to);
    }
    if (!WriteUtf16(config, text)) return Fail("writing Brambix.xml");
  }

  if (spec.prepare && !spec.prepare(folder_)) return Fail("preparing the folder");

  std::vector<std::wstring> modules;
  ListModules(folder_, L"", &modules);
  std::string manifest;
  for (const auto& m : modules)
    if (!DigestLine(folder_, m, &manifest)) return Fail("digest of " + Utf8(m));
  if (!WriteBytes(folder_ + L"\\modules.sha256", manifest)) return Fail("writing the manifest");
  return true;
}

ChildRun RunInLayout(const SuiteLayout& layout, const std::string& name, DWORD timeoutMs) {
  // Widens character by character and adds no quotes, so the name has to be plain ASCII without
  // spaces.
  return RunHost(layout, L"--gtest_color=no --gtest_filter=" + std::wstring(name.begin(), name.end()), timeoutMs);
}

ChildRun RunHost(const SuiteLayout& layout, const std::wstring& arguments, DWORD timeoutMs) {
  ChildRun run;
  const std::wstring outputPath = layout.folder() + L"\\child-output.txt";
  // The handle must be inheritable for the child to write to it as its standard output and error.
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  fw::FileHandle output(::CreateFileW(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                      CREATE_ALWAYS, 0, nullptr));
  if (!output) {
    run.output = "cannot create the child's output file";
    return run;
  }
  std::wstring command = L"\"" + layout.host() + L"\" " + arguments;
  ::SetEnvironmentVariableW(kChildVariable, L"1");
  // The child gets a copy of this process's environment, so both variables are set here just for
  // CreateProcessW and removed right after. They are process-wide, so calls must not overlap.
  const std::wstring data = layout.dataFile();
  ::SetEnvironmentVariableW(L"SORVANE_DATA", data.empty() ? nullptr : data.c_str());

  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = output.get();
  startup.hStdError = output.get();
  PROCESS_INFORMATION process{};
  // CreateProcessW may write to its command line, hence the mutable buffer.
  const BOOL started = ::CreateProcessW(layout.host().c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        layout.folder().c_str(), &startup, &process);
  ::SetEnvironmentVariableW(kChildVariable, nullptr);
  ::SetEnvironmentVariableW(L"SORVANE_DATA", nullptr);
  // Closes only this process's handle; the child holds its inherited one.
  output.reset();
  if (!started) {
    run.output = "CreateProcess failed: " + std::to_string(::GetLastError());
    return run;
  }
  fw::Handle processHandle(process.hProcess);
  fw::Handle threadHandle(process.hThread);
  // On a timeout the child is ended with code 99 and given up to 10 s to go, so that the exit code
  // and output are read after its end. `ended` stays false, which tells this from a child that
  // exited by itself.
  run.ended = ::WaitForSingleObject(processHandle.get(), timeoutMs) == WAIT_OBJECT_0;
  if (!run.ended) {
    ::TerminateProcess(processHandle.get(), 99);
    ::WaitForSingleObject(processHandle.get(), 10000);
  }
  ::GetExitCodeProcess(processHandle.get(), &run.exitCode);
  run.output = ReadBytes(outputPath);
  return run;
}

bool IsScenarioChild() { return !Environment(kChildVariable).empty(); }

}  // namespace pagetest
