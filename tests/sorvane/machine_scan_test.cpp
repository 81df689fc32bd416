// The detection engine over the machine: registrations seeded in the Wine registry (both hives, and
// in the 64-bit prefix both views), module files with version resources, the catalogue, registry data
// that is not what a registration should be, and the trust list across a restart of the engine.
#include <gtest/gtest.h>

#include <algorithm>

#include "suite/sorvane/machine/Backup.h"
#include "tests/sorvane/MachineFixture.h"

using namespace machinetest;
using namespace suitetest;

namespace {

// The paths carry no hive, so one constant serves both HKLM and HKCU when seeding and follows the
// hive prefix in the expected location.
const std::wstring kBho = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects";
const std::wstring kToolbar = L"Software\\Microsoft\\Internet Explorer\\Toolbar";
const std::wstring kExtensions = L"Software\\Microsoft\\Internet Explorer\\Extensions";
const std::wstring kHooks = L"Software\\Microsoft\\Internet Explorer\\URLSearchHooks";
const std::wstring kUnits = L"Software\\Microsoft\\Code Store Database\\Distribution Units";
const std::wstring kMenus = L"Software\\Microsoft\\Internet Explorer\\MenuExt";
const std::wstring kRun = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

struct Kind {
  const wchar_t* typeName;
  // Compared with the entry's flags as a whole, so an additional bit fails the test as well.
  unsigned flags;
  // Seeds one plug-in named by id and returns its location entry as the engine lists it (hive first).
  std::wstring (*seed)(Seed&, HKEY, REGSAM, const std::wstring& id, const std::wstring& module);
};

// The prefix the engine is expected to print: HKLM in the 64-bit view gives [x64]HKLM\, HKCU with
// view 0 gives HKCU\. Any root other than HKLM is taken for HKCU.
std::wstring Hive(HKEY root, REGSAM view) {
  return std::wstring(view == KEY_WOW64_64KEY ? L"[x64]" : L"") + (root == HKEY_LOCAL_MACHINE ? L"HKLM\\" : L"HKCU\\");
}

// One row for each type the engine finds on the machine. The lambdas capture nothing, which lets
// them be stored as plain function pointers. Each one has to work the id into the location it
// returns, because the test finds its entry by searching for that id.
const Kind kKinds[] = {
    {L"浏览器工具栏", 8,
     [](Seed& s, HKEY root, REGSAM view, const std::wstring& id, const std::wstring& module) {
       // The id is the name of a value under a shared key, not a key of its own; the location
       // still reads as key, backslash, name. The module is found through the class.
       s.Text(root, view, kToolbar, id, L"");
       s.Class(root, view, id, L"工具条 " + id, module);
       return Hive(root, view) + kToolbar + L"\\" + id;
     }},
    {L"浏览器辅助对象", 10,
     [](Seed& s, HKEY root, REGSAM view, const std::wstring& id, const std::wstring& module) {
       s.Key(root, view, kBho + L"\\" + id);
       s.Class(root, view, id, L"辅助对象 " + id, module);
       return Hive(root, view) + kBho + L"\\" + id;
     }},
    {L"浏览器扩展", 8,
     [](Seed& s, HKEY root, REGSAM view, const std::wstring& id, const std::wstring& module) {
       s.Key(root, view, kExtensions + L"\\" + id);
       s.Text(root, view, kExtensions + L"\\" + id, L"ButtonText", L"按钮 " + id);
       // No class is registered here: the module comes from the Exec value.
       s.Text(root, view, kExtensions + L"\\" + id, L"Exec", module);
       return Hive(root, view) + kExtensions + L"\\" + id;
     }},
    {L"地址栏搜索挂钩", 8,
     [](Seed& s, HKEY root, REGSAM view, const std::wstring& id, const std::wstring& module) {
       s.Text(root, view, kHooks, id, L"");
       s.Class(root, view, id, L"挂钩 " + id, module);
       return Hive(root, view) + kHooks + L"\\" + id;
     }},
    {L"ActiveX 控件", 8,
     [](Seed& s, HKEY root, REGSAM view, const std::wstring& id, const std::wstring& module) {
       s.Key(root, view, kUnits + L"\\" + id);
       s.Class(root, view, id, L"控件 " + id, module);
       return Hive(root, view) + kUnits + L"\\" + id;
     }},
    {L"右键菜单扩展", 8,
     [](Seed& s, HKEY root, REGSAM view, const std::wstring& id, const std::wstring& module) {
       // The name is more than the id, yet the id stays a part of it, so the search still matches.
       // The module is the key's default value.
       s.Key(root, view, kMenus + L"\\菜单" + id);
       s.Text(root, view, kMenus + L"\\菜单" + id, L"", module);
       return Hive(root, view) + kMenus + L"\\菜单" + id;
     }},
    {L"开机启动项", 0,
     [](Seed& s, HKEY root, REGSAM view, const std::wstring& id, const std::wstring& module) {
       // The command has quotes and an argument, while the test expects the bare module path, so
       // the engine has to take both off.
       s.Text(root, view, kRun, L"启动" + id, L"\"" + module + L"\" /quiet");
       return Hive(root, view) + kRun + L"\\启动" + id;
     }},
};

struct Place {
  HKEY root;
  REGSAM view;
};

// Every hive and view a plug-in can be registered in. HKCU\Software is one key in both views, so it
// is seeded once: the engine must list it once.
std::vector<Place> Places() {
  // Without a second view the flag is left at 0 and each hive is seeded once.
  if (!OnWow64()) return {{HKEY_LOCAL_MACHINE, 0}, {HKEY_CURRENT_USER, 0}};
  return {{HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY}, {HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY}, {HKEY_CURRENT_USER, 0}};
}

}  // namespace

TEST_F(MachineTest, EveryTypeIsFoundInEachHiveAndViewAndListedOnce) {
  const std::wstring module = Sample(L"XyTrans.dll");
  struct Expected {
    const Kind* kind;
    std::wstring id, location;
    bool x64;
  };
  // Everything is seeded before the engine is created, so each entry has to be found among all the
  // others: seven kinds in three places make 21 registrations under WOW64, in two places 14.
  std::vector<Expected> expected;
  for (const auto& kind : kKinds)
    for (const auto& place : Places()) {
      // A fresh id for each place ties a match to one registration. An HKCU key reported for both
      // views would turn up as two matches.
      std::wstring id = NewClassId();
      expected.push_back({&kind, id, kind.seed(seed, place.root, place.view, id, module), place.view == KEY_WOW64_64KEY});
    }
  Engine engine;
  for (const auto& e : expected) {
    SCOPED_TRACE(ToUtf8(e.location));
    std::vector<Found> found = engine.Walk(e.kind->typeName, e.id);
    ASSERT_EQ(found.size(), 1u);
    // The location may stand anywhere in the list, since an entry can name further keys such as
    // those of its class.
    EXPECT_NE(std::find(found[0].registries.begin(), found[0].registries.end(), e.location), found[0].registries.end())
        << ToUtf8(found[0].registries.empty() ? L"" : found[0].registries[0]);
    ASSERT_FALSE(found[0].files.empty());
    // The module has to come first, marked [x64] when its registration lives in the 64-bit view.
    EXPECT_EQ(found[0].files[0], (e.x64 ? L"[x64]" : L"") + module);
    EXPECT_EQ(found[0].flags, e.kind->flags);
    EXPECT_EQ(found[0].properties[L"Company"], L"星垣信息技术有限公司");
  }
}

// Seeds three plug-ins that the catalogue identifies in different ways, by class id, by file name
// and by the name of a startup value, and checks which source wins for each property.
TEST_F(MachineTest, PropertiesComeFromTheVersionResourceTheClassAndTheCatalogue) {
  const std::wstring byClass = NewClassId(), byFile = NewClassId(), progId = L"Sample.Helper." + byClass.substr(1, 8);
  const std::wstring typeLib = NewClassId();
  seed.Key(HKEY_LOCAL_MACHINE, 0, kBho + L"\\" + byClass);
  // The location has a name of its own, which is to be preferred over the class's name seeded
  // next.
  seed.Text(HKEY_LOCAL_MACHINE, 0, kBho + L"\\" + byClass, L"", L"逸帆购物助手");
  seed.Class(HKEY_LOCAL_MACHINE, 0, byClass, L"类名", Sample(L"YifanHelper.dll"));
  // The ProgID and TypeLib values lead from the class to two more keys, which the entry is
  // expected to list.
  seed.Text(HKEY_LOCAL_MACHINE, 0, L"Software\\Classes\\CLSID\\" + byClass + L"\\ProgID", L"", progId);
  seed.Key(HKEY_LOCAL_MACHINE, 0, L"Software\\Classes\\" + progId);
  seed.Text(HKEY_LOCAL_MACHINE, 0, L"Software\\Classes\\CLSID\\" + byClass + L"\\TypeLib", L"", typeLib);
  seed.Key(HKEY_LOCAL_MACHINE, 0, L"Software\\Classes\\TypeLib\\" + typeLib);
  // No name is given at this location, so the title has to fall back to the class.
  seed.Key(HKEY_CURRENT_USER, 0, kBho + L"\\" + byFile);
  seed.Class(HKEY_CURRENT_USER, 0, byFile, L"按文件识别", Sample(L"LanPlayer.ocx"));
  const std::wstring value = L"值" + byFile.substr(1, 8);
  // The module here is rundll32's argument; neither rundll32.exe nor the export after the comma
  // belongs in the file list.
  seed.Text(HKEY_CURRENT_USER, 0, kRun, value, L"rundll32.exe \"" + Sample(L"QimuUpdate.dll") + L"\",Run");
  // The first entry sets neither company nor description, so those cannot come from here. The
  // second writes the file name in another case and without a folder, and has to match
  // LanPlayer.ocx all the same.
  WriteCatalogue("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<catalogue>\n"
                 "<plugin clsid=\"" + ToUtf8(byClass) + "\" legacyId=\"2210\" score=\"-35\" cleanType=\"4\" sort=\"购物助手\""
                 " votable=\"1\" confirmText=\"确认清理？\"/>\n"
                 "<plugin file=\"lanplayer.OCX\" legacyId=\"5301\" score=\"80\" cleanType=\"1\"/>\n"
                 "<plugin value=\"" + ToUtf8(value) + "\" legacyId=\"1204\" cleanType=\"5\" description=\"目录里的说明\"/>\n"
                 "</catalogue>\n");
  Engine engine;

  std::vector<Found> a = engine.Walk(L"浏览器辅助对象", byClass);
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].title, L"逸帆购物助手");
  EXPECT_EQ(a[0].properties[L"Company"], L"逸帆电子商务有限公司");
  EXPECT_EQ(a[0].properties[L"Description"], L"逸帆购物助手");
  // From here to the confirm text the values are the catalogue's; the title and company above come
  // from the location and the version resource.
  EXPECT_EQ(a[0].properties[L"LegacyID"], L"2210");
  EXPECT_EQ(a[0].properties[L"LegacyScore"], L"-35");
  EXPECT_EQ(a[0].properties[L"CleanType"], L"4");
  EXPECT_EQ(a[0].properties[L"Sort"], L"购物助手");
  EXPECT_EQ(a[0].properties[L"PluginConfirmText"], L"确认清理？");
  for (const std::wstring& key : {L"HKCR\\CLSID\\" + byClass, L"HKCR\\" + progId, L"HKCR\\TypeLib\\" + typeLib})
    EXPECT_NE(std::find(a[0].registries.begin(), a[0].registries.end(), key), a[0].registries.end()) << ToUtf8(key);
  // HKCR is a merged view of the classes in HKLM and HKCU, so the key in the real hive has to be
  // listed too. Searching for a part of the text accepts a prefix such as [x64] and subkeys of the
  // class.
  bool concrete = std::any_of(a[0].registries.begin(), a[0].registries.end(), [&](const std::wstring& r) {
    return r.find(L"HKLM\\Software\\Classes\\CLSID\\" + byClass) != std::wstring::npos;
  });
  EXPECT_TRUE(concrete) << "the class under HKLM's classes is listed";

  std::vector<Found> b = engine.Walk(L"浏览器辅助对象", byFile);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].title, L"按文件识别") << "the class's name when the location has none";
  EXPECT_EQ(b[0].properties[L"LegacyID"], L"5301");
  EXPECT_EQ(b[0].properties[L"CleanType"], L"1");

  std::vector<Found> c = engine.Walk(L"开机启动项", value);
  // Walk searched for the value's name, the same text that the catalogue entry gives in its value
  // attribute.
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].title, value);
  EXPECT_EQ(c[0].files, std::vector<std::wstring>{Sample(L"QimuUpdate.dll")}) << "rundll32's module, no arguments";
  EXPECT_EQ(c[0].properties[L"LegacyID"], L"1204");
  // The catalogue offers a description for this entry as well, so the check shows which of the two
  // is used.
  EXPECT_EQ(c[0].properties[L"Description"], L"栖木升级服务") << "the module's own description comes first";
}

TEST_F(MachineTest, UnknownPluginsGetAStableIdAndAnAdviceByRule) {
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  // GetTempPathW ends its result with a backslash, so the name is appended directly. The tag keeps
  // runs from sharing a file.
  const std::wstring inTemp = std::wstring(temp) + L"sample-" + NewClassId().substr(1, 8) + L".dll";
  ASSERT_TRUE(CopyFileW(Sample(L"BeiNote.dll").c_str(), inTemp.c_str(), FALSE));
  // The modules differ in where they lie, and the advice is expected to follow from that: 2 for
  // the first two, 4 for the one in the temporary folder.
  struct Case {
    const char* what;
    std::wstring module, cleanType;
  } cases[] = {
      {"a module in a program folder, unsigned", Sample(L"BeiNote.dll"), L"2"},
      {"a module that is missing", L"C:\\nowhere\\gone.dll", L"2"},
      {"a module in a temporary folder", inTemp, L"4"},
  };
  std::vector<std::wstring> ids;
  for (const auto& c : cases) {
    ids.push_back(NewClassId());
    seed.Text(HKEY_CURRENT_USER, 0, kRun, ids.back(), c.module);
  }
  std::vector<std::wstring> legacyIds;
  // The first round notes the ids, the second compares them under a newly created engine, so an id
  // that depended on the engine's lifetime would show.
  for (int run = 0; run < 2; ++run) {
    Engine engine;
    for (size_t i = 0; i < ids.size(); ++i) {
      SCOPED_TRACE(cases[i].what);
      std::vector<Found> found = engine.Walk(L"开机启动项", ids[i]);
      ASSERT_EQ(found.size(), 1u);
      EXPECT_EQ(found[0].properties[L"CleanType"], cases[i].cleanType);
      // A plug-in missing from the catalogue has no score at all, which is not the same as a score
      // of zero.
      EXPECT_EQ(found[0].properties[L"LegacyScore"], L"<none>");
      // Ids for plug-ins not in the catalogue start at 70000, above the ids that the catalogues in
      // these tests assign.
      EXPECT_GE(std::stoll(found[0].properties[L"LegacyID"]), 70000);
      if (run == 0)
        legacyIds.push_back(found[0].properties[L"LegacyID"]);
      else
        EXPECT_EQ(found[0].properties[L"LegacyID"], legacyIds[i]) << "the same id in a new engine";
    }
  }
  // A constant id would pass the comparison between rounds, so two plug-ins are also required to
  // differ.
  EXPECT_NE(legacyIds[0], legacyIds[1]);
  DeleteFileW(inTemp.c_str());
}

TEST_F(MachineTest, AMissingOrBadCatalogueLeavesEveryPluginUnknown) {
  const std::wstring id = NewClassId();
  seed.Key(HKEY_CURRENT_USER, 0, kBho + L"\\" + id);
  // This entry would match the seeded plug-in and give it the id 42. An id of 70000 or more
  // therefore proves that the catalogue was not applied.
  const std::string known = "<plugin clsid=\"" + ToUtf8(id) + "\" legacyId=\"42\" cleanType=\"5\"/>";
  struct Case {
    const char* what;
    std::string xml;  // empty: no file
    // A part of the message expected in the log, so that each case is refused for its own reason
    // and not for another.
    const wchar_t* reason;
  } cases[] = {
      {"missing", "", L"cannot open"},
      {"malformed", "<catalogue>" + known, L"malformed"},
      {"with a DTD", "<!DOCTYPE catalogue [<!ENTITY x SYSTEM \"file:///c:/windows/win.ini\">]><catalogue>" + known +
                         "</catalogue>", L"DTD"},
      {"another root", "<plugins>" + known + "</plugins>", L"<catalogue>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The log is removed for each case; otherwise the message of an earlier case could satisfy the
    // checks below.
    DeleteFileW((dir / L"machine.log").c_str());
    // SetUp and the case before leave a catalogue behind, and the first case needs there to be
    // none.
    DeleteFileW((dir / L"catalogue.xml").c_str());
    if (!c.xml.empty()) WriteCatalogue(c.xml);
    // Lives for one round only, so the next round deletes the log and the catalogue after this
    // engine is gone.
    Engine engine;
    std::vector<Found> found = engine.Walk(L"浏览器辅助对象", id);
    // The scan itself has to go on without the catalogue: the plug-in is still listed, once.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_GE(std::stoll(found[0].properties[L"LegacyID"]), 70000);
    EXPECT_NE(Log().find(L"Catalogue not used"), std::wstring::npos) << ToUtf8(Log());
    EXPECT_NE(Log().find(c.reason), std::wstring::npos) << ToUtf8(Log());
  }
}

TEST_F(MachineTest, RegistrationsThatAreNotWellFormedAreReadAsTheyAre) {
  // Put behind each name, so that entries of other runs do not match.
  const std::wstring tag = NewClassId().substr(1, 8);
  const std::wstring module = Sample(L"BeiNote.dll");
  SetEnvironmentVariableW(L"SAMPLE_MODULES", (std::wstring(TEST_BINARY_DIR) + L"\\samples").c_str());
  // Unterminated: the data ends without its NUL.
  const std::wstring bare = module;
  // Written with Value, because Text would add the missing NUL.
  seed.Value(HKEY_CURRENT_USER, 0, kRun, L"unterminated" + tag, REG_SZ, bare.data(),
             static_cast<DWORD>(bare.size() * sizeof(wchar_t)));
  // Text stores this as REG_SZ, not REG_EXPAND_SZ, and the engine is still expected to expand the
  // variable and to drop the quotes and arguments.
  seed.Text(HKEY_CURRENT_USER, 0, kRun, L"expanded" + tag, L"\"%SAMPLE_MODULES%\\BeiNote.dll\" -start /x");
  // 3 + 5000 + 4 = 5007 characters, far beyond MAX_PATH. The path must come back whole, which
  // Strings allows by asking for the length first.
  const std::wstring longText = L"C:\\" + std::wstring(5000, L'x') + L".exe";
  seed.Text(HKEY_CURRENT_USER, 0, kRun, L"overlong" + tag, longText);
  // Three bytes do not make whole UTF-16 characters. The engine is expected to show the data as
  // hex pairs, "41,00,42".
  const BYTE binary[] = {0x41, 0x00, 0x42};
  seed.Value(HKEY_CURRENT_USER, 0, kRun, L"binary" + tag, REG_BINARY, binary, sizeof(binary));
  // Not a class id, so there is no class to look up: the entry has no file, and its title is the
  // key's own name.
  const std::wstring notAClass = L"not-a-class-" + tag;
  seed.Key(HKEY_CURRENT_USER, 0, kBho + L"\\" + notAClass);
  const std::wstring dwordServer = NewClassId();
  seed.Key(HKEY_CURRENT_USER, 0, kToolbar);
  seed.Text(HKEY_CURRENT_USER, 0, kToolbar, dwordServer, L"");
  // Seeded as a key so that the undo also removes the InprocServer32 subkey created for the value
  // below.
  seed.Key(HKEY_CURRENT_USER, 0, L"Software\\Classes\\CLSID\\" + dwordServer);
  const DWORD number = 1234;
  // The server is a number where a path belongs; it is expected to appear in decimal, "1234".
  seed.Value(HKEY_CURRENT_USER, 0, L"Software\\Classes\\CLSID\\" + dwordServer + L"\\InprocServer32", L"", REG_DWORD,
             &number, sizeof(number));

  Engine engine;
  struct Case {
    // mention is the start of a name, completed with the tag at the search; a null file means that
    // no file may be listed.
    const wchar_t *type, *mention, *file;
  } cases[] = {
      {L"开机启动项", L"unterminated", module.c_str()},
      {L"开机启动项", L"expanded", module.c_str()},
      {L"开机启动项", L"overlong", longText.c_str()},
      {L"开机启动项", L"binary", L"41,00,42"},
      {L"浏览器辅助对象", L"not-a-class-", nullptr},
      {L"浏览器工具栏", dwordServer.c_str(), L"1234"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.mention));
    // The class id is unique already and gets no tag. That case is recognised by its pointer,
    // which works because the table holds the very pointer of dwordServer, and that string does
    // not change.
    std::vector<Found> found = engine.Walk(c.type, std::wstring(c.mention) + (c.mention == dwordServer.c_str() ? L"" : tag));
    ASSERT_EQ(found.size(), 1u);
    if (c.file) {
      // Exactly one file: no argument or fragment of the command may be listed beside it.
      ASSERT_EQ(found[0].files.size(), 1u);
      EXPECT_EQ(found[0].files[0], c.file);
    } else {
      EXPECT_TRUE(found[0].files.empty());
      EXPECT_EQ(found[0].title, notAClass);
    }
  }
}

TEST_F(MachineTest, TrustAndUntrustSurviveARestartOfTheEngine) {
  const std::wstring id = NewClassId();
  seed.Key(HKEY_CURRENT_USER, 0, kBho + L"\\" + id);
  seed.Class(HKEY_CURRENT_USER, 0, id, L"受信任的助手", Sample(L"XyTrans.dll"));
  // Reads the titles on the trust list straight from the type, without enumerating it, so it shows
  // what the engine knows before a scan.
  auto trustedTitles = [](const Engine& engine) {
    std::vector<std::wstring> titles;
    IAntiPluginType* type = nullptr;
    if (engine.control()->GetType(engine.TypeIndex(L"浏览器辅助对象"), &type) != 0) return titles;
    IAntiPluginSafeEntryCollection* collection = nullptr;
    if (type->QueryNamed(L"IAntiPluginSafeEntryCollection", reinterpret_cast<void**>(&collection)) == 0) {
      for (int i = 0; i < collection->Count(); ++i) {
        IAntiPluginSafeEntry* safe = nullptr;
        if (collection->Get(i, &safe) != 0) continue;
        wchar_t title[260] = {};
        safe->GetProperty(L"Title", title, 260);
        // Zeroed first, so a year of 2000 or later shows that GetTime filled it in.
        SYSTEMTIME time{};
        EXPECT_NE(safe->GetTime(&time), 0);
        EXPECT_GE(time.wYear, 2000);
        titles.push_back(title);
      }
      collection->Release();
    }
    type->Release();
    return titles;
  };
  auto has = [](const std::vector<std::wstring>& titles) {
    return std::count(titles.begin(), titles.end(), L"受信任的助手");
  };
  {
    // The block ends this engine's life. What the next one knows about the entry has to come from
    // stored state.
    Engine engine;
    engine.WithEntry(L"浏览器辅助对象", id, [](IAntiPluginEntry* entry) {
      // Inside the lambda the assertion leaves only the lambda, but that is enough to protect the
      // calls below from a null entry.
      ASSERT_TRUE(entry);
      EXPECT_EQ(entry->IsTrusted(), 0);
      EXPECT_NE(entry->Trust(), 0);
    });
  }
  {
    Engine engine;
    EXPECT_EQ(has(trustedTitles(engine)), 1) << "listed before any scan";
    engine.WithEntry(L"浏览器辅助对象", id, [](IAntiPluginEntry* entry) {
      ASSERT_TRUE(entry);
      EXPECT_NE(entry->IsTrusted(), 0);
    });
    IAntiPluginType* type = nullptr;
    ASSERT_EQ(engine.control()->GetType(engine.TypeIndex(L"浏览器辅助对象"), &type), 0);
    IAntiPluginSafeEntryCollection* collection = nullptr;
    ASSERT_EQ(type->QueryNamed(L"IAntiPluginSafeEntryCollection", reinterpret_cast<void**>(&collection)), 0);
    // The entry is looked for by title, as its position in the collection is not assumed.
    for (int i = 0; i < collection->Count(); ++i) {
      IAntiPluginSafeEntry* safe = nullptr;
      wchar_t title[260] = {};
      if (collection->Get(i, &safe) == 0 && safe->GetProperty(L"Title", title, 260) &&
          std::wstring(title) == L"受信任的助手")
        EXPECT_NE(safe->Untrust(), 0);
    }
    collection->Release();
    type->Release();
  }
  Engine engine;
  // Also covers the loop above: had it found no entry to untrust, the title would still be counted
  // here.
  EXPECT_EQ(has(trustedTitles(engine)), 0);
}

TEST_F(MachineTest, TheDataFileIsReadWhenTheSettingNamesOne) {
  // The engine is copied to a folder of its own, so the Sorvane.ini written beside it does not
  // reach the engine in the suite folder.
  const std::wstring folder = dir / L"engine";
  MakeFolders(folder);
  ASSERT_TRUE(CopyFileW((std::wstring(TEST_SUITE_DIR) + L"\\Sorvane.dll").c_str(), (folder + L"\\Sorvane.dll").c_str(), FALSE));
  ASSERT_TRUE(WriteUtf8(folder + L"\\plugins.txt", "[Type]\nPluginTypeName=甲\n[Plugin]\nTitle=一\n"));
  // Loads the DLL and creates a control anew on each call, so that each count is taken with the
  // settings of that moment. The number of types tells the sources apart: 7 for the machine, one
  // for each row of kKinds, 1 for plugins.txt and 2 for two.txt.
  auto typeCount = [&] {
    Library module(folder + L"\\Sorvane.dll");
    auto create = reinterpret_cast<IAntiPluginControl*(__stdcall*)()>(
        reinterpret_cast<void*>(GetProcAddress(module.get(), "AntiWare_CreatePluginControl")));
    IAntiPluginControl* control = create();
    control->Initialise();
    int count = control->TypeCount();
    control->Release();
    return count;
  };
  EXPECT_EQ(typeCount(), 7) << "no setting: the machine";
  ASSERT_TRUE(WriteUtf8(folder + L"\\Sorvane.ini", "[Engine]\r\nData=plugins.txt\r\n"));
  EXPECT_EQ(typeCount(), 1) << "the setting beside the engine, relative to its folder";
  ASSERT_TRUE(WriteUtf8(dir / L"two.txt", "[Type]\nPluginTypeName=甲\n[Type]\nPluginTypeName=乙\n"));
  // Sorvane.ini is still in place and names the other file, so a count of 2 shows which setting
  // wins.
  ScopedEnv named(L"SORVANE_DATA", (dir / L"two.txt").c_str());
  EXPECT_EQ(typeCount(), 2) << "the environment variable comes first";
}

// A clean goes through the backup: the plug-in's keys, values and files are gone from the machine and
// from the next scan; restoring the backup brings it back, and a scan finds it again.
TEST_F(MachineTest, ACleanedPluginIsGoneUntilItsBackupIsRestored) {
  ScopedEnv backups(L"SORVANE_BACKUP", (dir / L"backup").c_str());
  const std::wstring id = NewClassId();
  // Cleaning deletes the module, so the plug-in gets a copy and the sample stays for other tests.
  const std::wstring module = dir / L"Helper.dll";
  ASSERT_TRUE(CopyFileW(Sample(L"YifanHelper.dll").c_str(), module.c_str(), FALSE));
  seed.Key(HKEY_CURRENT_USER, 0, kBho + L"\\" + id);
  seed.Class(HKEY_CURRENT_USER, 0, id, L"将被清理", module);
  // A second plug-in that uses the same module; cleaning the first must leave this value alone.
  seed.Text(HKEY_CURRENT_USER, 0, kRun, L"run" + id, module);
  {
    Engine engine;
    engine.WithEntry(L"浏览器辅助对象", id, [](IAntiPluginEntry* entry) {
      ASSERT_TRUE(entry);
      EXPECT_NE(entry->Clean(0), 0);
      EXPECT_EQ(entry->Flags() & 4u, 0u) << "nothing was in use";
    });
    // Walk enumerates again, so this is a new scan by the engine that did the cleaning.
    EXPECT_TRUE(engine.Walk(L"浏览器辅助对象", id).empty());
    EXPECT_EQ(engine.Walk(L"开机启动项", L"run" + id).size(), 1u) << "another plug-in's value stays";
  }
  EXPECT_FALSE(Exists(module));
  HKEY key = nullptr;
  // The open is expected to fail, so there is no handle to close.
  EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, (L"Software\\Classes\\CLSID\\" + id).c_str(), 0, KEY_READ, &key), 0);

  // The backup is listed and restored through the functions in Backup.h, not through the engine,
  // after the engine that wrote it is gone.
  std::vector<sorvane::machine::BackupInfo> list = sorvane::machine::ListBackups(dir / L"backup");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].title, L"将被清理");
  std::wstring message;
  EXPECT_EQ(sorvane::machine::RestoreBackup(dir / L"backup", list[0].id, &message),
            sorvane::machine::RestoreResult::Restored)
      << ToUtf8(message);
  EXPECT_TRUE(Exists(module));
  Engine engine;
  std::vector<Found> found = engine.Walk(L"浏览器辅助对象", id);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].title, L"将被清理");
  // The company is read from the module's version resource, so the restored file has to carry its
  // content and not merely exist.
  EXPECT_EQ(found[0].properties[L"Company"], L"逸帆电子商务有限公司");
}
