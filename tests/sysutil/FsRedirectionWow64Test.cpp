// WOW64 file-system redirection, run as a 32-bit process in the 64-bit prefix: with redirection on
// "C:\windows\system32" is the 32-bit folder, with it off the real 64-bit one.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "framework/Handles.h"
#include "sysutil/FsRedirection.h"

namespace {

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

class FsRedirectionWow64 : public ::testing::Test {
 protected:
  void SetUp() override {
    BOOL wow64 = FALSE;
    ASSERT_TRUE(IsWow64Process(GetCurrentProcess(), &wow64));
    ASSERT_EQ(wow64, SYSUTIL_EXPECT_WOW64) << "this test belongs in the 64-bit prefix";
  }
  // Whatever a test leaves behind, redirection ends up on again for the next one.
  void TearDown() override { sysutil::SetFsRedirection(false); }
};

// A file that only the 64-bit system folder holds, made through redirection that is off while it
// exists (so the made file cannot land in the 32-bit folder).
class SystemFile {
 public:
  SystemFile()
      : path_(L"C:\\windows\\system32\\sysutil_x64_" + std::to_wstring(GetCurrentProcessId()) +
              L".txt") {
    PVOID old = nullptr;
    if (!Wow64DisableWow64FsRedirection(&old)) return;
    fw::FileHandle file(CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    made_ = static_cast<bool>(file);
    Wow64RevertWow64FsRedirection(old);
  }
  ~SystemFile() {
    PVOID old = nullptr;
    if (!made_ || !Wow64DisableWow64FsRedirection(&old)) return;
    DeleteFileW(path_.c_str());
    Wow64RevertWow64FsRedirection(old);
  }
  const std::wstring& path() const { return path_; }
  bool made() const { return made_; }

 private:
  std::wstring path_;
  bool made_ = false;
};

}  // namespace

TEST_F(FsRedirectionWow64, DisableTwiceThenRestore) {
  SystemFile file;
  ASSERT_TRUE(file.made());
  ASSERT_FALSE(Exists(file.path())) << "redirection should hide the 64-bit folder";

  EXPECT_FALSE(sysutil::SetFsRedirection(true));  // was on
  EXPECT_TRUE(Exists(file.path()));
  EXPECT_TRUE(sysutil::SetFsRedirection(true));  // already off: nothing changes
  EXPECT_TRUE(Exists(file.path()));

  EXPECT_TRUE(sysutil::SetFsRedirection(false));  // was off; now on again
  EXPECT_FALSE(Exists(file.path()));
  EXPECT_FALSE(sysutil::SetFsRedirection(false));  // already on
  EXPECT_FALSE(Exists(file.path()));
}

// How the detail dialog looks at a "[x64]" file: switch off, look, pass the result back.
TEST_F(FsRedirectionWow64, CallerRestoresThePreviousState) {
  SystemFile file;
  ASSERT_TRUE(file.made());
  for (bool alreadyOff : {false, true}) {
    if (alreadyOff) sysutil::SetFsRedirection(true);
    bool previous = sysutil::SetFsRedirection(true);
    EXPECT_EQ(previous, alreadyOff);
    DWORD attributes = GetFileAttributesW(file.path().c_str());
    sysutil::SetFsRedirection(previous);
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(attributes & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(Exists(file.path()), alreadyOff) << "state before the look is back";
    sysutil::SetFsRedirection(false);
  }
}

TEST_F(FsRedirectionWow64, SwitchOfItsOwnKeepsItsOwnFlag) {
  sysutil::FsRedirection local;
  EXPECT_FALSE(local.Set(true));
  EXPECT_TRUE(local.Set(true));
  EXPECT_TRUE(local.Set(false));
  EXPECT_FALSE(local.Set(false));
}
