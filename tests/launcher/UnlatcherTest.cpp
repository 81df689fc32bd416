// Unlatcher.exe under Wine with code page 936: the real program is started in a folder holding a copy
// of the shipped MINI folder, driven through its controls, and judged by what it leaves behind:
// C:\xx.ini, its texts, and the lines the companion script appends to C:\xx.log.
#include <windows.h>
#include <ole2.h>

#include <gtest/gtest.h>

#include "resources/UnlatcherLayout.h"
#include "tests/launcher/FileDrag.h"
#include "tests/launcher/TestFiles.h"
#include "tests/launcher/UnlatcherApp.h"

namespace unlatcher_test {
namespace {

using unlatcher::kClearButtonId;
using unlatcher::kPathCaptionId;
using unlatcher::kPathEditId;
using unlatcher::kPromptLabelId;
using unlatcher::kUnlockButtonId;

// The prompt label shows one of these four texts at a time. kPrompt doubles as the "no error"
// state, so tests compare against it after a successful unlock or a clear.
const std::wstring kPrompt = L"请输入你要解锁的文件地址，或者把需要解锁的文件拖进来";
const std::wstring kPathError = L"请输入正确文件路径，不支持文件夹";
const std::wstring kPathNotInCodePage = L"路径中有系统编码无法表示的字符，不能解锁";
const std::wstring kSettingsNotWritten = L"无法写入设置文件 C:\\xx.ini，未能解锁";
// A script run shows up within a second or so, and is waited for as long as a loaded machine may
// take; a run that should not happen gets the second bound.
constexpr DWORD kScriptWaitMs = 60000;
// A test that expects no run asks WaitForLogLines for one line more than it should find and checks
// the size after this bound, so each such check costs the whole wait.
constexpr DWORD kNoScriptWaitMs = 2500;

// LogLine("MISSING", "nowhere.txt") gives MISSING "nowhere.txt". The quotes keep trailing blanks
// of a path visible in the comparison.
std::string LogLine(const std::string& outcome, const std::string& path) {
  return outcome + " \"" + path + "\"";
}

// All tests share the settings file and the log at fixed places on C:, so two of them must not run
// at once on the same drive.
class UnlatcherTest : public testing::Test {
 protected:
  // Runs once before the first test. The variable reaches the script by inheritance from this
  // process through the launcher, so it has to be set before a program is started.
  static void SetUpTestSuite() {
    // The script waits for a key at its end unless told not to.
    SetEnvironmentVariableW(L"UNLATCHER_NOPAUSE", L"1");
  }

  void SetUp() override {
    // RemoveTree rather than DeleteFileW, because UnwritableSettingsFileStartsNoScript puts a
    // folder in this place.
    RemoveTree(kSettingsFile);
    // Tests count log lines from 1, so a line left by an earlier test would shift each expected
    // number.
    DeleteFileW(kScriptLog);
    ASSERT_TRUE(CopyFolder(std::wstring(TEST_UNLATCHER_DIR) + L"\\MINI", home_ / L"MINI"));
  }

  void TearDown() override {
    // The program is ended before its files are removed, so that it cannot write them again.
    // ClosingTheWindowEndsTheProgram arrives here with the window already closed, so Close() must
    // accept that.
    app_.Close();
    RemoveTree(kSettingsFile);
    DeleteFileW(kScriptLog);
  }

  // The current directory matters: the program finds the settings template and the script in the
  // MINI folder beneath it, while the settings file has a fixed place.
  void StartAtHome() { ASSERT_TRUE(app_.Start(home_.path())); }

  // A file to unlock, in code page 936 as the launcher takes it.
  std::string MakeFile(const std::wstring& name) { return Gbk(MakeWideFile(name)); }
  std::wstring MakeWideFile(const std::wstring& name) {
    std::wstring path = files_ / name;
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value.
    // ScriptReportsWhatItCouldDo compares this content again after an unlock.
    EXPECT_TRUE(WriteBytes(path, "locked data\r\n"));
    return path;
  }

  // The edit box's text once it ends with `ending` (bounded wait): posted characters are taken in
  // order, so the rest has arrived by then.
  std::wstring WaitForPathEnding(const std::wstring& ending) {
    // The unsigned difference of two tick counts stays right when the counter wraps to 0. When
    // time runs out the text is returned as far as it got, and the caller's comparison fails.
    DWORD start = GetTickCount();
    std::wstring text = app_.WideText(kPathEditId);
    while (!text.ends_with(ending) && GetTickCount() - start < kScriptWaitMs) {
      Sleep(50);
      text = app_.WideText(kPathEditId);
    }
    return text;
  }

  // Reads the file's own bytes instead of asking the profile API, which would strip a pair of
  // quotes around the value.
  std::string StoredValue() {
    std::string value;
    EXPECT_TRUE(RawProfileValue(ReadBytes(kSettingsFile), "filelist", "0", &value));
    return value;
  }

  // What the platform's private-profile write stores for `text` (Wine drops leading blanks of a
  // value; Windows keeps them).
  std::string StoredByPlatform(const std::string& text) {
    // A full path, because the profile functions look for a bare file name in the Windows folder.
    // The file is deleted again below, so each call starts without one.
    std::wstring scratch = files_ / L"scratch.ini";
    WritePrivateProfileStringA("filelist", "0", text.c_str(), Gbk(scratch).c_str());
    std::string value;
    EXPECT_TRUE(RawProfileValue(ReadBytes(scratch), "filelist", "0", &value));
    DeleteFileW(scratch.c_str());
    return value;
  }

  // Types `text`, presses unlock, and waits for the script's line number `line` (from 1).
  std::string UnlockAndWait(const std::string& text, size_t line) {
    // `line` counts runs over the whole test, not since the last press, so callers raise it before
    // each call. Too few lines give an empty string, which equals no LogLine(); too many fail the
    // size check.
    EXPECT_TRUE(app_.SetPath(text));
    EXPECT_TRUE(app_.Click(kUnlockButtonId));
    std::vector<std::string> lines = WaitForLogLines(line, kScriptWaitMs);
    EXPECT_EQ(lines.size(), line) << "script runs seen";
    return lines.size() >= line ? lines[line - 1] : std::string();
  }

  WorkFolder home_;   // the program's current directory, with MINI in it
  WorkFolder files_;  // files the user wants unlocked
  // Declared last so that it is destroyed first: the program has home_ as its current directory,
  // and Windows does not remove a folder that a process is using that way.
  UnlatcherApp app_;
};

TEST_F(UnlatcherTest, WindowAndControlsAsLaidOut) {
  StartAtHome();
  RECT window;
  GetWindowRect(app_.window(), &window);
  // GetWindowRect gives the outer frame in screen coordinates, so 380 by 182 includes the title
  // bar and borders, unlike the client rectangles below.
  EXPECT_EQ(window.left, 50);
  EXPECT_EQ(window.top, 50);
  EXPECT_EQ(window.right - window.left, 380);
  EXPECT_EQ(window.bottom - window.top, 182);
  char caption[64] = {};
  GetWindowTextA(app_.window(), caption, sizeof caption);
  EXPECT_EQ(std::string(caption), Gbk(L"Orv文件解锁"));

  struct Expected {
    int id;
    const char* className;
    RECT rect;  // in the window's client area
    std::wstring text;
  };
  // Each rectangle is written as x, y, x + width, y + height. The edit box at (72, 64), 256 by 24,
  // must therefore end at right 328 and bottom 88.
  const Expected controls[] = {
      {kPromptLabelId, "Static", {16, 16, 16 + 336, 16 + 24}, kPrompt},
      {kPathCaptionId, "Static", {32, 70, 32 + 32, 70 + 16}, L"路径:"},
      {kPathEditId, "Edit", {72, 64, 72 + 256, 64 + 24}, L""},
      {kClearButtonId, "Button", {208, 120, 208 + 72, 120 + 21}, L"清空"},
      {kUnlockButtonId, "Button", {288, 120, 288 + 72, 120 + 21}, L"解锁"},
  };
  for (const Expected& c : controls) {
    SCOPED_TRACE(c.id);
    HWND control = app_.Control(c.id);
    ASSERT_NE(control, nullptr);
    char className[32] = {};
    GetClassNameA(control, className, sizeof className);
    // Windows treats window class names without regard to case.
    EXPECT_STRCASEEQ(className, c.className);
    RECT r;
    GetWindowRect(control, &r);
    // The rectangle is converted as its two corner points, hence the count of 2; nullptr stands
    // for the screen.
    MapWindowPoints(nullptr, app_.window(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, c.rect.left);
    EXPECT_EQ(r.top, c.rect.top);
    EXPECT_EQ(r.right, c.rect.right);
    EXPECT_EQ(r.bottom, c.rect.bottom);
    EXPECT_TRUE(app_.WideText(c.id) == c.text);
    EXPECT_EQ(app_.Text(c.id), Gbk(c.text)) << "code page 936 bytes";
    EXPECT_TRUE(IsWindowVisible(control));
  }
}

TEST_F(UnlatcherTest, StartCopiesTemplateOverExistingSettings) {
  // The extra section and the old value show whether the template replaces the whole file or is
  // merged into it.
  ASSERT_TRUE(WriteBytes(kSettingsFile, "[filelist]\r\n0=left from before\r\n[other]\r\nkey=1\r\n"));
  std::string templateBytes = ReadBytes(home_ / L"MINI\\xx.ini");
  // Guards the comparison below: a template that could not be read would otherwise be compared as
  // empty bytes.
  ASSERT_NE(templateBytes.find("[filelist]"), std::string::npos);
  StartAtHome();
  EXPECT_EQ(ReadBytes(kSettingsFile), templateBytes);
}

TEST_F(UnlatcherTest, UnlockRecordsTextByteForByteAndRunsScript) {
  struct Case {
    const char* what;
    std::string text;
    std::string outcome;
  };
  // No text here starts with a blank, since Wine's profile write would drop it. The two MISSING
  // cases name files that are never made.
  const Case cases[] = {
      {"plain path", MakeFile(L"plain.txt"), "UNLOCKED"},
      {"Chinese name with blanks and &", MakeFile(L"锁定 & 文件.txt"), "UNLOCKED"},
      {"inner and trailing blanks", "no such  file.txt  ", "MISSING"},
      {"relative name", "nowhere.txt", "MISSING"},
      {"pinyin letter that code page 936 holds", MakeFile(L"\u0101.txt"), "UNLOCKED"},
  };
  StartAtHome();
  size_t line = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(UnlockAndWait(c.text, ++line), LogLine(c.outcome, c.text));
    EXPECT_EQ(StoredValue(), c.text);
    // Shows that the platform's own write leaves this text unchanged, so comparing the stored
    // value with the typed text is fair.
    EXPECT_EQ(StoredByPlatform(c.text), c.text);
    EXPECT_EQ(app_.Text(kPathEditId), c.text);
    EXPECT_TRUE(app_.WideText(kPromptLabelId) == kPrompt);
  }
}

TEST_F(UnlatcherTest, BlanksOnlyAreNotEmpty) {
  StartAtHome();
  const std::string blanks = "   ";
  // The expectation follows the platform: where leading blanks are dropped the line is EMPTY "",
  // where they are kept it is EMPTY "   ". Either way the launcher accepts the text and the script
  // judges it.
  EXPECT_EQ(UnlockAndWait(blanks, 1), LogLine("EMPTY", StoredByPlatform(blanks)));
  EXPECT_EQ(StoredValue(), StoredByPlatform(blanks));
  EXPECT_TRUE(app_.WideText(kPromptLabelId) == kPrompt);
}

TEST_F(UnlatcherTest, EmptyTextWritesNothingAndIsRefused) {
  StartAtHome();
  std::string path = MakeFile(L"first.txt");
  // A first successful run puts a real path into the settings file, so that a write by the refused
  // press would show.
  UnlockAndWait(path, 1);
  const std::string before = ReadBytes(kSettingsFile);
  ASSERT_EQ(StoredValue(), path);

  ASSERT_TRUE(app_.SetPath(""));
  ASSERT_TRUE(app_.Click(kUnlockButtonId));
  // Read without waiting, which relies on Click() returning only after the program has handled the
  // press.
  EXPECT_EQ(ReadBytes(kSettingsFile), before);
  EXPECT_TRUE(app_.WideText(kPromptLabelId) == kPathError);
  EXPECT_EQ(app_.Text(kPromptLabelId), Gbk(kPathError));
  EXPECT_EQ(WaitForLogLines(2, kNoScriptWaitMs).size(), 1u) << "no script for an empty text";
}

TEST_F(UnlatcherTest, ErrorTextGoesWithASuccessfulUnlockOrClear) {
  StartAtHome();
  ASSERT_TRUE(app_.Click(kUnlockButtonId));
  ASSERT_TRUE(app_.WideText(kPromptLabelId) == kPathError);

  std::string path = MakeFile(L"second.txt");
  EXPECT_EQ(UnlockAndWait(path, 1), LogLine("UNLOCKED", path));
  EXPECT_TRUE(app_.WideText(kPromptLabelId) == kPrompt);

  ASSERT_TRUE(app_.SetPath(""));
  ASSERT_TRUE(app_.Click(kUnlockButtonId));
  ASSERT_TRUE(app_.WideText(kPromptLabelId) == kPathError);
  ASSERT_TRUE(app_.Click(kClearButtonId));
  EXPECT_EQ(app_.Text(kPathEditId), "");
  EXPECT_TRUE(app_.WideText(kPromptLabelId) == kPrompt);
  EXPECT_EQ(StoredValue(), path) << "clearing leaves the settings file alone";
}

TEST_F(UnlatcherTest, UnwritableSettingsFileStartsNoScript) {
  // What an earlier run left in the settings file: a file this user has not named. Read-only, so
  // that a script run on it would show by clearing the attribute.
  const std::wstring earlier = MakeWideFile(L"上次的文件.txt");
  // The attribute acts as a tracer: the script clears it on a file it unlocks.
  SetFileAttributesW(earlier.c_str(), FILE_ATTRIBUTE_READONLY);
  const std::string stale = "[filelist]\r\n0=" + Gbk(earlier) + "\r\n";
  const std::string named = MakeFile(L"这次的文件.txt");

  struct Case {
    const char* what;
    bool asFolder;
  };
  // A read-only file would not do here: Wine running as root writes it all the same.
  const Case cases[] = {{"held open by another program", false}, {"a folder of that name", true}};
  size_t line = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The second case begins with the file that the first one left, which would stand in the way
    // of creating the folder.
    RemoveTree(kSettingsFile);
    HANDLE holder = INVALID_HANDLE_VALUE;
    if (c.asFolder) {
      ASSERT_TRUE(CreateDirectoryW(kSettingsFile, nullptr));
    } else {
      ASSERT_TRUE(WriteBytes(kSettingsFile, stale));
      // Others may read it, as the script does, but not write it.
      holder = CreateFileW(kSettingsFile, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
      ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    }
    // The settings file is blocked before the start, so the template copy fails as well and the
    // stale path stays in place. In the second round this also closes the first program.
    StartAtHome();
    ASSERT_TRUE(app_.SetPath(named));
    ASSERT_TRUE(app_.Click(kUnlockButtonId));
    EXPECT_TRUE(app_.WideText(kPromptLabelId) == kSettingsNotWritten);
    EXPECT_EQ(WaitForLogLines(line + 1, kNoScriptWaitMs).size(), line) << "no script without the path";
    EXPECT_NE(GetFileAttributesW(earlier.c_str()) & FILE_ATTRIBUTE_READONLY, 0u) << "the earlier file untouched";

    // Once the file can be written again, the same press records the path and starts the script.
    if (c.asFolder) {
      RemoveTree(kSettingsFile);
    } else {
      CloseHandle(holder);
      EXPECT_EQ(ReadBytes(kSettingsFile), stale) << "the earlier content stays as it was";
    }
    EXPECT_EQ(UnlockAndWait(named, ++line), LogLine("UNLOCKED", named));
    EXPECT_EQ(StoredValue(), named);
    EXPECT_TRUE(app_.WideText(kPromptLabelId) == kPrompt);
  }
}

TEST_F(UnlatcherTest, TypedChineseArrivesAsTyped) {
  StartAtHome();
  const std::wstring path = MakeWideFile(L"键入的文件.txt");
  const UINT messages[] = {WM_CHAR, WM_IME_CHAR};
  size_t line = 0;
  for (UINT message : messages) {
    SCOPED_TRACE(message);
    ASSERT_TRUE(app_.Click(kClearButtonId));
    ASSERT_TRUE(app_.PostChars(kPathEditId, message, path));
    // The characters are posted and the press must not overtake them, so the whole path has to be
    // in the box before the click.
    EXPECT_TRUE(WaitForPathEnding(L".txt") == path) << app_.Text(kPathEditId);
    ASSERT_TRUE(app_.Click(kUnlockButtonId));
    std::vector<std::string> lines = WaitForLogLines(++line, kScriptWaitMs);
    ASSERT_EQ(lines.size(), line);
    EXPECT_EQ(lines.back(), LogLine("UNLOCKED", Gbk(path)));
  }
}

TEST_F(UnlatcherTest, PathsTheScriptWouldMisreadAreRefused) {
  // A name a "?" would match: where a lost character became a wildcard, the script took this one.
  const std::wstring lookAlike = MakeWideFile(L"锁x.txt");
  SetFileAttributesW(lookAlike.c_str(), FILE_ATTRIBUTE_READONLY);
  StartAtHome();
  const std::string settings = ReadBytes(kSettingsFile);

  struct Case {
    const char* what;
    std::wstring name;
    bool wildcard;  // no file can have this name: the path is only typed, not made
    // A reference is enough, as the prompts are namespace constants that outlive the cases.
    const std::wstring& prompt;
  };
  const Case cases[] = {
      {"Thai letter", L"锁\u0e01.txt", false, kPathNotInCodePage},
      {"emoji beyond the basic plane", L"锁\U0001F600.txt", false, kPathNotInCodePage},
      {"question mark", L"锁?.txt", true, kPathError},
      {"star", L"锁*", true, kPathError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A wildcard name cannot be created, so the folder part is cut from the look-alike's path, up
    // to and including the last backslash, and the name is appended.
    const std::wstring path =
        c.wildcard ? lookAlike.substr(0, lookAlike.rfind(L'\\') + 1) + c.name : MakeWideFile(c.name);
    ASSERT_TRUE(app_.SetWidePath(path));
    ASSERT_TRUE(app_.Click(kUnlockButtonId));
    EXPECT_TRUE(app_.WideText(kPromptLabelId) == c.prompt);
    EXPECT_TRUE(app_.WideText(kPathEditId) == path) << "the text stays as typed";
    EXPECT_EQ(ReadBytes(kSettingsFile), settings) << "nothing written";
  }
  // One wait covers all four cases, because a run started by one of them would have left a line in
  // the same log.
  EXPECT_TRUE(WaitForLogLines(1, kNoScriptWaitMs).empty()) << "no script started";
  EXPECT_NE(GetFileAttributesW(lookAlike.c_str()) & FILE_ATTRIBUTE_READONLY, 0u) << "the look-alike untouched";

  // The same program then unlocks a name the code page can hold, so the refusals have no lasting
  // effect.
  const std::string held = MakeFile(L"锁定.txt");
  EXPECT_EQ(UnlockAndWait(held, 1), LogLine("UNLOCKED", held));
  EXPECT_TRUE(app_.WideText(kPromptLabelId) == kPrompt);
}

TEST_F(UnlatcherTest, EachPressStartsTheScriptAgain) {
  StartAtHome();
  std::string path = MakeFile(L"twice.txt");
  ASSERT_TRUE(app_.SetPath(path));
  ASSERT_TRUE(app_.Click(kUnlockButtonId));
  ASSERT_TRUE(app_.Click(kUnlockButtonId));
  std::vector<std::string> lines = WaitForLogLines(2, kScriptWaitMs);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(StoredValue(), path);
  // Both runs may overlap; the second may find the file renamed by the first for a moment.
  for (const std::string& l : lines) EXPECT_NE(l.find("\"" + path + "\""), std::string::npos) << l;
  EXPECT_EQ(WaitForLogLines(3, kNoScriptWaitMs).size(), 2u);
}

TEST_F(UnlatcherTest, AnotherCurrentDirectoryFailsSilently) {
  const std::string before = "[filelist]\r\n0=kept\r\n";
  ASSERT_TRUE(WriteBytes(kSettingsFile, before));
  // files_ has no MINI folder, so both the template copy and the script start find nothing.
  ASSERT_TRUE(app_.Start(files_.path()));
  EXPECT_EQ(ReadBytes(kSettingsFile), before) << "no template there to copy";

  std::string path = MakeFile(L"elsewhere.txt");
  ASSERT_TRUE(app_.SetPath(path));
  ASSERT_TRUE(app_.Click(kUnlockButtonId));
  // The press still records the path; just the script start fails, and the prompt checked below
  // stays unchanged.
  EXPECT_EQ(StoredValue(), path) << "the settings file has a fixed place";
  EXPECT_TRUE(WaitForLogLines(1, kNoScriptWaitMs).empty()) << "no script there to start";
  EXPECT_TRUE(app_.Running());
  EXPECT_EQ(app_.VisibleTopLevelWindows(), 1) << "nothing is reported";
  EXPECT_TRUE(app_.WideText(kPromptLabelId) == kPrompt);
}

TEST_F(UnlatcherTest, ClosingTheWindowEndsTheProgram) {
  StartAtHome();
  // Starts at a value other than the expected 0, so an exit code that is never filled in fails the
  // test.
  DWORD exitCode = 1;
  EXPECT_TRUE(app_.Close(&exitCode));
  EXPECT_EQ(exitCode, 0u);
}

POINT CenterOf(HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

TEST_F(UnlatcherTest, FileDroppedOnTheEditBoxBecomesThePath) {
  // OLE drag and drop needs this on the thread that performs the drag; OleUninitialize at the end
  // balances it.
  ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
  StartAtHome();
  std::string dropped = MakeFile(L"拖入的文件.txt");
  std::wstring second = files_ / L"second.txt";
  ASSERT_TRUE(app_.SetPath("typed before"));
  // Kept on top so that another window does not cover the drop point; its place, size and
  // activation stay as they are.
  SetWindowPos(app_.window(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // The program's window spans 50 to 430 across and 50 to 232 down, so this point lies clear of
  // it.
  const POINT outside{700, 500};
  auto dropOnEdit = [&](const std::vector<std::wstring>& files) {
    // The loop depends on a new DragOutcome starting with DROPEFFECT_NONE. It stops at the first
    // drop that is accepted.
    DragOutcome onEdit;
    // Windows of tests running beside this one may get in the way of the mouse once; not twice.
    for (int attempt = 0; attempt < 2 && onEdit.effect == DROPEFFECT_NONE; ++attempt)
      onEdit = DragFiles(files, outside, CenterOf(app_.Control(kPathEditId)));
    return onEdit;
  };

  DragOutcome onLabel = DragFiles({FromGbk(dropped), second}, outside, CenterOf(app_.Control(kPromptLabelId)));
  EXPECT_EQ(onLabel.effect, DWORD(DROPEFFECT_NONE)) << "only the edit box takes files";
  EXPECT_EQ(app_.Text(kPathEditId), "typed before");

  {
    SCOPED_TRACE("a name outside the code page");
    std::wstring thai = MakeWideFile(L"拖入\u0e01.txt");
    DragOutcome onEdit = dropOnEdit({thai});
    EXPECT_EQ(onEdit.effect, DWORD(DROPEFFECT_COPY));
    EXPECT_TRUE(app_.WideText(kPathEditId) == thai) << "the name as it is, no \"?\" in it";
    ASSERT_TRUE(app_.Click(kUnlockButtonId));
    EXPECT_TRUE(app_.WideText(kPromptLabelId) == kPathNotInCodePage);
  }

  DragOutcome onEdit = dropOnEdit({FromGbk(dropped), second});
  EXPECT_EQ(onEdit.result, DRAGDROP_S_DROP);
  EXPECT_EQ(onEdit.effect, DWORD(DROPEFFECT_COPY)) << "never a move: the original stays";
  EXPECT_EQ(app_.Text(kPathEditId), dropped) << "the first of the dropped files";

  ASSERT_TRUE(app_.Click(kUnlockButtonId));
  std::vector<std::string> lines = WaitForLogLines(1, kScriptWaitMs);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], LogLine("UNLOCKED", dropped));
  EXPECT_TRUE(app_.WideText(kPromptLabelId) == kPrompt);
  OleUninitialize();
}

TEST_F(UnlatcherTest, ScriptReportsWhatItCouldDo) {
  StartAtHome();
  size_t line = 0;
  {
    SCOPED_TRACE("held open by another program");
    std::string held = MakeFile(L"held.txt");
    // Sharing for reading alone keeps others from writing, renaming or deleting the file while the
    // handle is open.
    HANDLE holder = CreateFileW(FromGbk(held).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    EXPECT_EQ(UnlockAndWait(held, ++line), LogLine("LOCKED", held));
    CloseHandle(holder);
    EXPECT_NE(GetFileAttributesW(FromGbk(held).c_str()), INVALID_FILE_ATTRIBUTES) << "left where it was";
  }
  {
    SCOPED_TRACE("read-only, hidden and system");
    std::wstring flagged = FromGbk(MakeFile(L"只读.txt"));
    SetFileAttributesW(flagged.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    EXPECT_EQ(UnlockAndWait(Gbk(flagged), ++line), LogLine("UNLOCKED", Gbk(flagged)));
    DWORD attributes = GetFileAttributesW(flagged.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, so a vanished file is told apart here from one
    // that kept its flags.
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM), 0u);
    EXPECT_EQ(ReadBytes(flagged), "locked data\r\n");
    // The script renames the file for a moment; no file with this suffix may remain beside it.
    EXPECT_EQ(GetFileAttributesW((flagged + L".unlatch").c_str()), INVALID_FILE_ATTRIBUTES);
  }
  {
    SCOPED_TRACE("quoted path, as the shell copies it");
    std::string quoted = MakeFile(L"quoted.txt");
    // The typed quotes are not part of the path: the log line shows one pair around it, not two.
    EXPECT_EQ(UnlockAndWait("\"" + quoted + "\"", ++line), LogLine("UNLOCKED", quoted));
  }
  {
    SCOPED_TRACE("a folder");
    // The launcher lets a folder through and starts the script, which is what reports FOLDER.
    EXPECT_EQ(UnlockAndWait(Gbk(files_.path()), ++line), LogLine("FOLDER", Gbk(files_.path())));
  }
}

}  // namespace
}  // namespace unlatcher_test
