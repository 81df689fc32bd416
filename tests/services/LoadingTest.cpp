// Where the page module finds the suite's modules and what its first-use initialisation makes of
// them, with real DLLs placed in temporary folders: a host program in one folder loads the probe
// module (a stand-in page module) from another, beside fake kit, localisation and common-services
// modules, and the manifest beside the host says which of them are intact.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "integrity/Sha256.h"
#include "tests/uikit/TestFiles.h"

namespace {

using Report = std::map<std::wstring, std::wstring>;

// The null handle names the running test program, whose folder also holds the built DLLs and the
// host program that Place copies. The result has no trailing backslash.
std::wstring BinaryFolder() {
  wchar_t self[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path = self;
  return path.substr(0, path.find_last_of(L'\\'));
}

std::string Hex(const integrity::Digest& digest) {
  std::string hex;
  char pair[3];
  for (auto byte : digest) {
    // Each byte gives exactly two lower-case digits, so 0x0A becomes "0a". The three-character
    // array holds them and the terminator.
    snprintf(pair, sizeof pair, "%02x", byte);
    hex += pair;
  }
  return hex;
}

class LoadingTest : public ::testing::Test {
 protected:
  // A layout under the test's folder: T\host (the host program and its manifest) and T\X\Y (the
  // page module, so that the suite folder is T\X).
  std::wstring T(const std::wstring& relative) const { return folder_ / relative; }
  std::wstring Host() const { return T(L"host"); }
  std::wstring Suite() const { return T(L"X"); }
  std::wstring Module() const { return T(L"X\\Y\\Brambix.dll"); }

  void Place(const wchar_t* built, const std::wstring& to) { PlaceFile(BinaryFolder() + L"\\" + built, to); }
  void PlaceFile(const std::wstring& from, const std::wstring& to) {
    size_t cut = to.find_last_of(L'\\');
    // The folders come first because CopyFileW does not create them. Its FALSE argument lets a
    // copy replace an existing file, which tests use to swap one module for another at the same
    // path.
    testfiles::MakeFolders(to.substr(0, cut));
    ASSERT_TRUE(::CopyFileW(from.c_str(), to.c_str(), FALSE)) << testfiles::ToUtf8(from);
  }

  // The manifest beside the host lists exactly these files as intact.
  void Trust(const std::vector<std::wstring>& files) {
    // The text is built anew from the given list, one line per file: digest, two spaces, full
    // path. The digest is taken from the file as it is now, so files must be placed before this
    // call, and replacing one afterwards leaves its entry out of date.
    std::string manifest;
    for (const std::wstring& file : files) {
      HANDLE handle = ::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
      ASSERT_NE(handle, INVALID_HANDLE_VALUE) << testfiles::ToUtf8(file);
      integrity::Digest digest{};
      ASSERT_TRUE(integrity::Sha256OfFile(handle, &digest));
      ::CloseHandle(handle);
      manifest += Hex(digest) + "  " + testfiles::ToUtf8(file) + "\n";
    }
    ASSERT_TRUE(testfiles::WriteBytes(Host() + L"\\modules.sha256", manifest));
  }

  void WriteConfig(const std::wstring& path, const std::wstring& probeText) {
    ASSERT_TRUE(testfiles::WriteUtf16(path, L"<?xml version=\"1.0\" encoding=\"UTF-16\"?><Brambix><UIConfig><Text>"
                                            L"<TextItem Used=\"1\" Name=\"Probe\" Type=\"t\" Value=\"" +
                                                probeText + L"\"/></Text></UIConfig></Brambix>"));
  }

  // Runs the host program on the module with the given commands; one report per command.
  std::vector<Report> Run(const std::wstring& module, const std::vector<std::wstring>& commands) {
    std::wstring host = Host() + L"\\host.exe";
    // The host program is copied on the first run of a test and reused by later ones.
    if (!testfiles::Exists(host)) Place(L"services_probe_host.exe", host);
    std::wstring out = T(L"report.txt");
    ::DeleteFileW(out.c_str());
    // The three paths are quoted since they may contain spaces. The commands are not, so each must
    // be a single word to arrive as one argument.
    std::wstring line = L"\"" + host + L"\" \"" + module + L"\" \"" + out + L"\"";
    for (const std::wstring& c : commands) line += L" " + c;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::vector<Report> reports;
    // CreateProcessW may write to its command line, hence the mutable string. Each run is a new
    // process, so what the services remember lasts across the commands of one run but not from one
    // run to the next.
    if (!::CreateProcessW(host.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, T(L"").c_str(), &startup,
                          &process)) {
      ADD_FAILURE() << "host did not start";
      return reports;
    }
    // A host still running after 60 seconds is ended, so that a hang becomes a test failure and
    // not a stuck test program.
    if (::WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
      ::TerminateProcess(process.hProcess, 1);
      ADD_FAILURE() << "host did not end";
    }
    DWORD code = 1;
    ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    EXPECT_EQ(code, 0u);
    std::string bytes;
    if (!testfiles::ReadBytes(out, bytes)) return reports;
    // ProbeHost writes its wide string as raw UTF-16 with no byte order mark, so the bytes can be
    // taken as wchar_t directly.
    std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
    Report current;
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find(L'\n', start);
      std::wstring entry = text.substr(start, end - start);
      // If the last line has no newline, end is npos: substr takes the rest of the text, and start
      // moves to the end to stop the loop.
      start = end == std::wstring::npos ? text.size() : end + 1;
      // The host writes this line after each command's output, so it closes one report and starts
      // the next.
      if (entry == L"--") {
        reports.push_back(current);
        current.clear();
        continue;
      }
      // Only the first "=" splits the entry, so a value may contain more of them. A key that comes
      // twice in one report keeps its last value.
      size_t eq = entry.find(L'=');
      if (eq != std::wstring::npos) current[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    EXPECT_EQ(reports.size(), commands.size());
    // After a count mismatch has been recorded as a failure, missing reports become empty maps. A
    // test can then index by command number, and a key that is absent reads as an empty string.
    reports.resize(commands.size());
    return reports;
  }

  testfiles::TempFolder folder_{L"loading"};
};

TEST_F(LoadingTest, FoldersFollowTheModuleFileAndTheHostProgram) {
  struct Case {
    const wchar_t* module;
    const wchar_t* moduleFolder;
    const wchar_t* suiteFolder;
  } cases[] = {
      {L"X\\Y\\Brambix.dll", L"X\\Y", L"X"},
      {L"a\\b\\c\\d\\Brambix.dll", L"a\\b\\c\\d", L"a\\b\\c"},
      {L"host\\Brambix.dll", L"host", L""},  // beside the host: the suite folder is the test folder
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testfiles::ToUtf8(c.module));
    // The probe's folder differs from case to case while the host program stays in T\host, which
    // shows that the module and suite folders are taken from the module's path and the host folder
    // from the program's.
    Place(L"services_probe.dll", T(c.module));
    Report r = Run(T(c.module), {L"folders"})[0];
    EXPECT_EQ(r[L"module"], T(c.moduleFolder));
    EXPECT_EQ(r[L"suite"], *c.suiteFolder ? T(c.suiteFolder) : folder_.path());
    EXPECT_EQ(r[L"host"], Host());
    EXPECT_EQ(r[L"hostExe"], Host() + L"\\host.exe");
  }
}

TEST_F(LoadingTest, KitComesFromTheHostFolder) {
  Place(L"services_probe.dll", Module());
  Place(L"services_fake_kit_all.dll", T(L"X\\Y\\Skivra.dll"));  // beside the module: not the kit
  Place(L"services_fake_kit_all.dll", T(L"X\\Skivra.dll"));
  // With two kits near the module but none beside the host, all three entries are absent and each
  // message box reports 2. With the host's kit, below, the plain box gives 1 and the other two
  // give 9, the number the probe passes to MakeKitButton.
  std::vector<Report> none = Run(Module(), {L"kit", L"kit2", L"kit3", L"boxes"});
  EXPECT_EQ(none[0][L"kit"], L"0");
  EXPECT_EQ(none[1][L"kit2"], L"0");
  EXPECT_EQ(none[2][L"kit3"], L"0");
  EXPECT_EQ(none[3][L"box"], L"2");
  EXPECT_EQ(none[3][L"buttons"], L"2");
  EXPECT_EQ(none[3][L"marked"], L"2");

  // The kit is loaded without the integrity check: no manifest lists it.
  Place(L"services_fake_kit_all.dll", Host() + L"\\Skivra.dll");
  // The new process matters here: it looks for the kit afresh, whatever the first one concluded.
  std::vector<Report> all = Run(Module(), {L"kit", L"kit2", L"kit3", L"boxes"});
  EXPECT_EQ(all[0][L"kit"], L"1");
  EXPECT_EQ(all[0][L"kitLoaded"], L"1");
  EXPECT_EQ(all[1][L"kit2"], L"1");
  EXPECT_EQ(all[2][L"kit3"], L"1");
  EXPECT_EQ(all[3][L"box"], L"1");
  EXPECT_EQ(all[3][L"buttons"], L"9");
  EXPECT_EQ(all[3][L"marked"], L"9");
}

TEST_F(LoadingTest, KitWithoutSecondEntryStaysLoadedForTheOthers) {
  Place(L"services_probe.dll", Module());
  Place(L"services_fake_kit_no2.dll", Host() + L"\\Skivra.dll");
  // The missing entry is asked for first, while the kit is not yet loaded. That request fails but
  // must leave the module in place, so that kit and kit3 still succeed in the same process and a
  // repeated kit2 fails the same way.
  std::vector<Report> r = Run(Module(), {L"kit2", L"kit", L"kit3", L"kit2", L"boxes"});
  EXPECT_EQ(r[0][L"kit2"], L"0");
  EXPECT_EQ(r[0][L"kitLoaded"], L"1");
  EXPECT_EQ(r[1][L"kit"], L"1");
  EXPECT_EQ(r[2][L"kit3"], L"1");
  EXPECT_EQ(r[3][L"kit2"], L"0");
  EXPECT_EQ(r[3][L"kitLoaded"], L"1");
  EXPECT_EQ(r[4][L"box"], L"1");
  EXPECT_EQ(r[4][L"marked"], L"9");
}

TEST_F(LoadingTest, KitWithoutMainEntryIsLetGo) {
  Place(L"services_probe.dll", Module());
  Place(L"services_fake_kit_no1.dll", Host() + L"\\Skivra.dll");
  // Unlike a missing second entry, a missing main entry leaves the kit unloaded. The last command
  // checks that asking again in the same process, after the message boxes have run, gives the same
  // answer.
  std::vector<Report> r = Run(Module(), {L"kit", L"boxes", L"kit"});
  EXPECT_EQ(r[0][L"kit"], L"0");
  EXPECT_EQ(r[0][L"kitLoaded"], L"0");
  EXPECT_EQ(r[1][L"box"], L"2");
  EXPECT_EQ(r[2][L"kit"], L"0");
}

TEST_F(LoadingTest, CommonServicesNeedTheIntegrityCheck) {
  Place(L"services_probe.dll", Module());
  Place(L"services_fake_orvcommon.dll", T(L"X\\Y\\OrvCommon.dll"));  // beside the module: not used
  // The manifest entry is valid here, so only the folder can be the reason the module is not used.
  Trust({T(L"X\\Y\\OrvCommon.dll")});
  Report beside = Run(Module(), {L"common"})[0];
  EXPECT_EQ(beside[L"instance"], L"0");
  EXPECT_EQ(beside[L"commonLoaded"], L"0");

  Place(L"services_fake_orvcommon.dll", Host() + L"\\OrvCommon.dll");
  // The manifest still lists the copy in X\Y, which has the same bytes and so the same digest. The
  // refusal therefore shows that a matching digest listed under another path is not enough.
  Report refused = Run(Module(), {L"common"})[0];  // present but not listed
  EXPECT_EQ(refused[L"instance"], L"0");
  EXPECT_EQ(refused[L"history"], L"0");
  EXPECT_EQ(refused[L"commonLoaded"], L"0");

  Trust({Host() + L"\\OrvCommon.dll"});
  Report trusted = Run(Module(), {L"common"})[0];
  EXPECT_EQ(trusted[L"instance"], L"1");
  EXPECT_EQ(trusted[L"service"], L"1");
  EXPECT_EQ(trusted[L"paths"], L"1");
  EXPECT_EQ(trusted[L"history"], L"1");
  EXPECT_EQ(trusted[L"commonLoaded"], L"1");
}

// The full start: localisation from the suite folder, the resource module it names, the kit told
// about it, and the configuration beside the language folders.
class FirstUseTest : public LoadingTest {
 protected:
  // Puts every module and both configurations on disk but writes no manifest. Each test then calls
  // Trust to choose which modules pass, so the tests differ mainly in that list.
  void SetUp() override {
    Place(L"services_probe.dll", Module());
    Place(L"services_fake_kit_all.dll", Host() + L"\\Skivra.dll");
    Place(L"services_fake_lexora.dll", Suite() + L"\\Lexora.dll");
    Place(L"services_probe_resources.dll", Suite() + L"\\lang\\zh\\Brambix.dll");
    WriteConfig(Suite() + L"\\lang\\config\\Brambix.xml", L"lang-config");
    // What the common services would name; used only without a resource module.
    Place(L"services_fake_orvcommon.dll", Host() + L"\\OrvCommon.dll");
    // This is the path FakeOrvCommon's FindFile builds from its own folder. The differing texts,
    // "lang-config" and "common-config", tell a test which of the two files was read.
    WriteConfig(Host() + L"\\common\\Brambix.xml", L"common-config");
  }
};

TEST_F(FirstUseTest, LocalisedResourcesAndTheirConfiguration) {
  Trust({Suite() + L"\\Lexora.dll", Suite() + L"\\lang\\zh\\Brambix.dll", Host() + L"\\OrvCommon.dll"});
  // Both commands run in one process, so the second one meets the state the first left behind.
  std::vector<Report> r = Run(Module(), {L"firstuse", L"firstuse"});
  EXPECT_EQ(r[0][L"language"], L"chs");
  // Differs from the 936 reported when no resource module is in use, so the two cases cannot be
  // confused.
  EXPECT_EQ(r[0][L"codepage"], L"54936");
  EXPECT_EQ(r[0][L"resources"], L"1");
  EXPECT_EQ(r[0][L"resourceText"], L"来自语言资源模块");
  EXPECT_EQ(r[0][L"kitResource"], L"1");
  EXPECT_EQ(r[0][L"configLoaded"], L"1");
  EXPECT_EQ(r[0][L"configText"], L"lang-config");
  // The count is kept inside the fake localisation module. It would reach 2 if the second command
  // created the object again.
  EXPECT_EQ(r[0][L"lexoraCreates"], L"1");
  // The second call does nothing again.
  EXPECT_EQ(r[1][L"lexoraCreates"], L"1");
  EXPECT_EQ(r[1][L"configText"], L"lang-config");
}

TEST_F(FirstUseTest, RefusedResourceModuleLeavesTheModulesOwn) {
  // The resource module is on disk but not listed. Localisation still gives the language, while
  // the code page, the resources and the configuration take the same values as in a start without
  // localisation.
  Trust({Suite() + L"\\Lexora.dll", Host() + L"\\OrvCommon.dll"});
  Report r = Run(Module(), {L"firstuse"})[0];
  EXPECT_EQ(r[L"language"], L"chs");  // the localisation module still answered
  EXPECT_EQ(r[L"codepage"], L"936");
  EXPECT_EQ(r[L"resources"], L"0");
  EXPECT_EQ(r[L"resourceText"], L"");
  EXPECT_EQ(r[L"kitResource"], L"0");
  EXPECT_EQ(r[L"configText"], L"common-config");
}

TEST_F(FirstUseTest, WithoutLocalisationTheCommonServicesNameTheConfiguration) {
  // The resource module is listed and present, yet it stays unused because the localisation module
  // that would name it is refused.
  Trust({Suite() + L"\\lang\\zh\\Brambix.dll", Host() + L"\\OrvCommon.dll"});
  Report r = Run(Module(), {L"firstuse"})[0];
  EXPECT_EQ(r[L"language"], L"");
  EXPECT_EQ(r[L"codepage"], L"936");
  EXPECT_EQ(r[L"resources"], L"0");
  // The probe also prints 0 when Lexora.dll is not loaded, which is the case here.
  EXPECT_EQ(r[L"lexoraCreates"], L"0");
  EXPECT_EQ(r[L"configLoaded"], L"1");
  EXPECT_EQ(r[L"configText"], L"common-config");
}

TEST_F(FirstUseTest, NothingAtAllLeavesAnEmptyConfiguration) {
  // Writes a manifest with no entries, so all the files from SetUp are present but none is vouched
  // for.
  Trust({});
  Report r = Run(Module(), {L"firstuse"})[0];
  EXPECT_EQ(r[L"language"], L"");
  EXPECT_EQ(r[L"resources"], L"0");
  EXPECT_EQ(r[L"configLoaded"], L"0");
  // The probe sets this text before its lookup, so seeing it means that the lookup supplied no
  // value.
  EXPECT_EQ(r[L"configText"], L"-");
}

TEST_F(FirstUseTest, FailedFirstRunIsNotRepeated) {
  // Replaces the working module that SetUp placed at this path. It has to happen before Trust,
  // which hashes the file found there.
  Place(L"services_fake_lexora_null.dll", Suite() + L"\\Lexora.dll");  // hands out no object
  // OrvCommon.dll is left out, so the common services cannot name a configuration either and
  // configLoaded stays 0.
  Trust({Suite() + L"\\Lexora.dll", Suite() + L"\\lang\\zh\\Brambix.dll"});
  std::vector<Report> r = Run(Module(), {L"firstuse", L"firstuse"});
  EXPECT_EQ(r[0][L"lexoraCreates"], L"1");
  EXPECT_EQ(r[0][L"language"], L"");
  EXPECT_EQ(r[0][L"configLoaded"], L"0");
  // Still 1, so the failed attempt was remembered and the object was not requested a second time.
  EXPECT_EQ(r[1][L"lexoraCreates"], L"1");
}

// The same start with the suite's own stand-ins, as the build lays them out, in each language. The
// Chinese configuration is always there: English must not fall back to it.
TEST_F(LoadingTest, SuiteStandInsTogether) {
  struct Language {
    const char* settings;  // Lexora.ini, nullptr for none
    const wchar_t* module;
    const wchar_t* config;
    const wchar_t* name;
    const wchar_t* codePage;
    const wchar_t* softName;
  };
  const Language languages[] = {
      {"[Language]\r\nName=chs\r\n", L"lang\\chs\\Brambix.dll", L"lang\\config\\Brambix.xml", L"chs", L"936", L"插件名称"},
      {"[Language]\r\nName=enu\r\n", L"lang\\enu\\res\\Brambix.dll", L"lang\\enu\\config\\Brambix.xml", L"enu", L"1252",
       L"Plug-in"},
  };
  const std::wstring suite = TEST_SUITE_DIR;
  for (const Language& language : languages) {
    SCOPED_TRACE(testfiles::ToUtf8(language.name));
    // All four parts are checked before anything is copied. A missing one skips the rest of the
    // test, including a language not yet reached.
    for (const std::wstring& part : {std::wstring(L"Lexora.dll"), std::wstring(L"Skivra.dll"),
                                    std::wstring(language.module), std::wstring(language.config)})
      if (!testfiles::Exists(suite + L"\\" + part)) GTEST_SKIP() << "the suite is not built";
    // Both languages share one test folder, so the second pass overwrites the modules and settings
    // of the first. The English pass also finds the Chinese resource module still there, though
    // its new manifest no longer lists it.
    Place(L"services_probe.dll", Module());
    PlaceFile(suite + L"\\Skivra.dll", Host() + L"\\Skivra.dll");
    PlaceFile(suite + L"\\Lexora.dll", Suite() + L"\\Lexora.dll");
    ASSERT_TRUE(testfiles::WriteBytes(Suite() + L"\\Lexora.ini", language.settings));
    PlaceFile(suite + L"\\lang\\config\\Brambix.xml", Suite() + L"\\lang\\config\\Brambix.xml");
    PlaceFile(suite + L"\\" + language.module, Suite() + L"\\" + language.module);
    PlaceFile(suite + L"\\" + language.config, Suite() + L"\\" + language.config);
    // The kit, the settings file and the configurations are not listed, and the start must succeed
    // without that.
    Trust({Suite() + L"\\Lexora.dll", Suite() + L"\\" + language.module});
    Report r = Run(Module(), {L"firstuse"})[0];
    EXPECT_EQ(r[L"language"], language.name);
    EXPECT_EQ(r[L"codepage"], language.codePage);
    EXPECT_EQ(r[L"resources"], L"1");
    EXPECT_EQ(r[L"configLoaded"], L"1");
    // This tells the two configurations apart: an English start that fell back to lang\config
    // would report the Chinese name here.
    EXPECT_EQ(r[L"softName"], language.softName);
  }
}

}  // namespace
