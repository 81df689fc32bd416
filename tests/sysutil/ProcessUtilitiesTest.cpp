// Privileges of another process, the rescue-tool start and the version test under a per-program
// Windows version: each starts a helper program.
#include <windows.h>

#include <bcrypt.h>
#include <gtest/gtest.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "framework/Handles.h"
#include "sysutil/Privileges.h"
#include "sysutil/RescueTool.h"
#include "tests/sysutil/Processes.h"

namespace {

std::wstring HelperPath(const wchar_t* name) {
  return testproc::TestDirectory() + L"\\sysutil-helpers\\" + name;
}

// "<hex digest>  <name>" as the suite's manifest lists a file.
std::string ManifestLine(const std::wstring& path, const char* name) {
  // Hashes the whole file with SHA-256 and returns the line with its newline. An empty string
  // means that the file couldn't be opened or a hashing step failed, so callers have to check for
  // it.
  fw::FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
  if (!file) return {};
  std::string content(GetFileSize(file.get(), nullptr), '\0');
  DWORD read = 0;
  ReadFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &read, nullptr);
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0) return {};
  UCHAR digest[32] = {};
  BCRYPT_HASH_HANDLE hash = nullptr;
  NTSTATUS status = BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0);
  // Each step runs only if the one before succeeded, while the hash and the algorithm handle are
  // released on either path before status decides the result.
  if (status == 0) {
    status = BCryptHashData(hash, reinterpret_cast<PUCHAR>(content.data()), read, 0);
    if (status == 0) status = BCryptFinishHash(hash, digest, sizeof(digest), 0);
    BCryptDestroyHash(hash);
  }
  BCryptCloseAlgorithmProvider(algorithm, 0);
  if (status != 0) return {};
  std::string line;
  // Room for two digits and the terminator; "%02x" keeps the leading zero, so byte 10 becomes "0a"
  // and the digest has 64 digits.
  char hex[3];
  for (UCHAR byte : digest) {
    snprintf(hex, sizeof(hex), "%02x", byte);
    line += hex;
  }
  return line + "  " + name + "\n";
}

// Asks the process's token whether the privilege is enabled now, not merely held. A failing call
// also gives false, so false alone doesn't prove that the privilege is disabled.
bool PrivilegeEnabledIn(HANDLE process, const wchar_t* name) {
  fw::Handle token;
  if (!OpenProcessToken(process, TOKEN_QUERY, token.put())) return false;
  LUID luid;
  if (!LookupPrivilegeValueW(nullptr, name, &luid)) return false;
  PRIVILEGE_SET set{1, PRIVILEGE_SET_ALL_NECESSARY, {{luid, 0}}};
  BOOL enabled = FALSE;
  return PrivilegeCheck(token.get(), &set, &enabled) && enabled;
}

}  // namespace

TEST(PrivilegesOfAnotherProcess, EnableAndDisable) {
  std::deque<testproc::Child> children;
  // Runs on every exit from the test, including a failed ASSERT. It is declared after children and
  // so destroyed before it, while the deque it refers to still exists.
  fw::ScopeExit endChildren([&] { testproc::EndAll(children); });
  children.push_back(testproc::Start(HelperPath(L"iebrowser.exe")));
  testproc::Child& child = children.back();
  // An open window shows that the helper is past its start-up before its token is changed.
  ASSERT_NE(testproc::WaitForWindow(L"IEFrame", child.id), nullptr);
  fw::Handle process(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, child.id));
  ASSERT_TRUE(process);

  // Disabling comes first so that the later enabled state must come from the second call and not
  // from the token's initial state.
  EXPECT_TRUE(sysutil::EnablePrivilege(child.id, L"SeDebugPrivilege", false));
  EXPECT_FALSE(PrivilegeEnabledIn(process.get(), L"SeDebugPrivilege"));
  EXPECT_TRUE(sysutil::EnablePrivilege(child.id, L"SeDebugPrivilege", true));
  EXPECT_TRUE(PrivilegeEnabledIn(process.get(), L"SeDebugPrivilege"));

}

// Runs StartRescueTool with callbacks that record what they receive instead of uploading or
// verifying anything. Tests read the records after Start returns, and markers in folder_ tell
// whether the host really ran.
class RescueToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = testproc::TestDirectory() + L"\\sysutil-helpers";
    host_ = folder_ + L"\\rescuehost.exe";
    // A marker left by an earlier run would be taken for a host started by this test.
    testproc::RemoveMarkers(folder_, L"rescuehost");
  }
  void TearDown() override { testproc::RemoveMarkers(folder_, L"rescuehost"); }

  // The value of accept becomes the integrity check's verdict, which decides whether the host may
  // start. Both callbacks write to the fixture's vectors.
  bool Start(bool accept) {
    sysutil::UsageUpload upload = [this](const char* text, int length) {
      // Copies exactly the given number of characters, so a wrong length shows in the text as well
      // as in lengths_.
      uploads_.emplace_back(text, length);
      lengths_.push_back(length);
    };
    sysutil::IntegrityCheck check = [this, accept](const wchar_t* path) {
      checked_.push_back(path);
      return accept;
    };
    return sysutil::StartRescueTool(upload, host_.c_str(), check);
  }
  // Holds for accepted and refused hosts alike: one upload and one check per start.
  void ExpectOneUsageReport() {
    ASSERT_EQ(uploads_.size(), 1u);
    EXPECT_EQ(uploads_[0], "/custom.html?utf8=1&type=2");
    // The length leaves out the terminator: 12 for "/custom.html", 1 for "?", 6 for "utf8=1", 1
    // for "&" and 6 for "type=2" make 26.
    EXPECT_EQ(lengths_[0], 26);
    ASSERT_EQ(checked_.size(), 1u);
    EXPECT_TRUE(checked_[0] == host_) << "the check looked at another file";
  }

  std::wstring folder_;
  std::wstring host_;
  std::vector<std::string> uploads_;
  std::vector<int> lengths_;
  std::vector<std::wstring> checked_;
};

TEST_F(RescueToolTest, AcceptedHostStartsWithTheRescueSwitch) {
  EXPECT_TRUE(Start(true));
  ExpectOneUsageReport();
  std::optional<testproc::Marker> marker = testproc::WaitForMarker(folder_, L"rescuehost");
  ASSERT_TRUE(marker) << "the host was not started";
  std::string commandLine = (*marker)["cmdline"];
  const std::string tail = " /FunName=Mendra";
  // Guards the subtraction below, which would wrap around for a command line shorter than the
  // tail.
  ASSERT_GE(commandLine.size(), tail.size());
  EXPECT_EQ(commandLine.substr(commandLine.size() - tail.size()), tail) << commandLine;
  // The program sees exactly one argument.
  int argc = 0;
  std::wstring wide = testproc::FromUtf8(commandLine);
  // CommandLineToArgvW returns the pointer array and its strings as one block to be freed with
  // LocalFree, hence the single local-memory owner.
  fw::Local argv(reinterpret_cast<HLOCAL>(CommandLineToArgvW(wide.c_str(), &argc)));
  // The count includes the program itself, so 2 means one argument, found at index 1.
  ASSERT_EQ(argc, 2) << commandLine;
  EXPECT_STREQ(reinterpret_cast<wchar_t**>(argv.get())[1], L"/FunName=Mendra");
}

TEST_F(RescueToolTest, RefusedHostIsNotStarted) {
  EXPECT_FALSE(Start(false));
  ExpectOneUsageReport();
  // A host started by the call would run by the time it returned: once none runs, its marker
  // would be there.
  ASSERT_TRUE(testproc::NoneRuns(host_));
  // A timeout of 0 looks once; waiting longer is pointless when no host is left to write a marker.
  EXPECT_FALSE(testproc::WaitForMarker(folder_, L"rescuehost", 0)) << "the host was started";
}

// The rescue command as the host process runs it: the host's own executable, the suite's real
// integrity check (a manifest beside the host that lists the executable's digest, or none).
TEST_F(RescueToolTest, HostRunsTheCommandThroughTheIntegrityCheck) {
  const std::wstring manifest = folder_ + L"\\modules.sha256";
  // Removes the manifest even when an ASSERT leaves the test early, so that it can't influence
  // another test.
  fw::ScopeExit removeManifest([&] { DeleteFileW(manifest.c_str()); });
  for (bool listed : {false, true}) {
    SCOPED_TRACE(listed ? "listed in the manifest" : "no manifest");
    // Each pass starts without a manifest, and only the listed pass writes one, with the digest of
    // the host as it is on disk.
    DeleteFileW(manifest.c_str());
    if (listed) {
      std::string line = ManifestLine(host_, "rescuehost.exe");
      ASSERT_FALSE(line.empty());
      fw::FileHandle file(CreateFileW(manifest.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
      DWORD written = 0;
      ASSERT_TRUE(WriteFile(file.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr));
    }
    // Without this the second pass could pick up the report written in the first.
    testproc::RemoveMarkers(folder_, L"rescuehost");
    testproc::Child opener = testproc::Start(host_, L"/open");
    ASSERT_TRUE(testproc::HasEnded(opener, testproc::kStartTimeoutMs));
    EXPECT_EQ(testproc::ExitCodeOf(opener), 0u);
    // Several markers can share the base name, so the predicate picks the one with an "opener"
    // key, whichever order the files are found in.
    std::optional<testproc::Marker> report = testproc::WaitForMarker(
        folder_, L"rescuehost", [](const testproc::Marker& m) { return m.count("opener") > 0; });
    ASSERT_TRUE(report);
    EXPECT_EQ((*report)["upload"], "/custom.html?utf8=1&type=2");
    EXPECT_EQ((*report)["length"], "26");

    // Recognises the rescue start by the switch in its recorded command line, which tells it from
    // the opener started with "/open".
    auto isRescueStart = [](const testproc::Marker& m) {
      auto commandLine = m.find("cmdline");
      return commandLine != m.end() && commandLine->second.find("/FunName=Mendra") != std::string::npos;
    };
    // The opener has ended, so the host it may have started runs already or has written its marker.
    if (!listed) ASSERT_TRUE(testproc::NoneRuns(host_));
    // The listed pass waits for the host to write its marker. The other pass has just seen that no
    // host runs, so a single look is enough to prove absence.
    std::optional<testproc::Marker> started =
        testproc::WaitForMarker(folder_, L"rescuehost", isRescueStart, listed ? testproc::kStartTimeoutMs : 0);
    EXPECT_EQ(started.has_value(), listed);
  }
}

// The version test as a program sees it when Wine reports another Windows version for it.
TEST(Version, PerProgramWindowsVersion) {
  const std::wstring key = L"Software\\Wine\\AppDefaults\\sysutil_versionprobe.exe";
  struct Case {
    const wchar_t* version;  // null: no per-program setting
    DWORD expected;          // the probe's exit code: IsNotVersion52
  } cases[] = {{L"win2003", 0}, {L"winxp64", 0}, {L"winxp", 1}, {L"win7", 1}, {nullptr, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version ? testproc::ToUtf8(c.version) : "default");
    // Clears the setting of the previous case; for the null case this alone produces the default.
    RegDeleteKeyW(HKEY_CURRENT_USER, key.c_str());
    if (c.version) {
      fw::RegKey settings;
      ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                                nullptr, settings.put(), nullptr),
                ERROR_SUCCESS);
      // The size of a REG_SZ value is in bytes and includes the terminator: "winxp" takes (5 + 1)
      // * 2 = 12 bytes.
      ASSERT_EQ(RegSetValueExW(settings.get(), L"Version", 0, REG_SZ,
                               reinterpret_cast<const BYTE*>(c.version),
                               static_cast<DWORD>((wcslen(c.version) + 1) * sizeof(wchar_t))),
                ERROR_SUCCESS);
    }
    // The setting is written before the probe starts, so that it is in place when the new process
    // asks for its version.
    testproc::Child probe = testproc::Start(HelperPath(L"sysutil_versionprobe.exe"));
    ASSERT_TRUE(testproc::HasEnded(probe, testproc::kStartTimeoutMs));
    EXPECT_EQ(testproc::ExitCodeOf(probe), c.expected);
  }
  // Leaves no per-program version behind for later starts of the probe.
  RegDeleteKeyW(HKEY_CURRENT_USER, key.c_str());
}
