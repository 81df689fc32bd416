/*
 * Seeds registry entries for a test and undoes them, and drives the engine DLL, copying what it
 * reports into plain structures. Seed notes an undo step after each successful write and plays the
 * steps backwards when destroyed. Engine creates the control; TypeIndex turns a type's name into
 * the index that Walk and WithEntry use, and both enumerate the type before reading its entries
 * through Strings. SetUp sets the environment the engine runs with, so an Engine belongs in the
 * test body, after it.
 */
#include "tests/sorvane/MachineFixture.h"

#include <objbase.h>

using namespace suitetest;

namespace machinetest {

// The text is the braced form, 38 characters and a NUL. Tests take substr(1, 8) of it, the eight
// hex digits after the opening brace, as a short unique tag.
std::wstring NewClassId() {
  GUID guid{};
  CoCreateGuid(&guid);
  wchar_t text[64] = {};
  StringFromGUID2(guid, text, 64);
  return text;
}

// True only for a 32-bit process on 64-bit Windows, where the registry has two views. A failed
// query counts as false.
bool OnWow64() {
  BOOL wow64 = FALSE;
  return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

Seed::~Seed() {
  // Newest first: a key seeded before its values and subkeys is removed after them.
  for (auto it = undo_.rbegin(); it != undo_.rend(); ++it) {
    HKEY key = nullptr;
    if (it->wholeKey) {
      // A key is deleted through its parent, so Software\A\B opens Software\A and deletes B.
      size_t slash = it->path.find_last_of(L'\\');
      if (RegOpenKeyExW(it->root, it->path.substr(0, slash).c_str(), 0, KEY_ALL_ACCESS | it->view, &key) == 0) {
        // The tree goes first, because RegDeleteKeyW refuses a key that still has subkeys.
        RegDeleteTreeW(key, it->path.substr(slash + 1).c_str());
        RegDeleteKeyW(key, it->path.substr(slash + 1).c_str());
        RegCloseKey(key);
      }
    } else if (RegOpenKeyExW(it->root, it->path.c_str(), 0, KEY_SET_VALUE | it->view, &key) == 0) {
      // Removes the value alone; a key that Value had to create for it stays.
      RegDeleteValueW(key, it->name.c_str());
      RegCloseKey(key);
    }
  }
}

// RegCreateKeyExW also opens a key that already exists, and the undo deletes it whole either way.
void Seed::Key(HKEY root, REGSAM view, const std::wstring& path) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, &key, nullptr), 0)
      << "creating " << ToUtf8(path);
  RegCloseKey(key);
  undo_.push_back({root, view, path, L"", true});
}

// Creates missing keys on the way, but the undo covers only the value, and an earlier value of
// that name is not put back. To have the key removed as well, seed it with Key first. An empty
// name means the key's default value.
void Seed::Value(HKEY root, REGSAM view, const std::wstring& path, const std::wstring& name, DWORD type,
                 const void* data, DWORD size) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, &key, nullptr), 0);
  ASSERT_EQ(RegSetValueExW(key, name.c_str(), 0, type, static_cast<const BYTE*>(data), size), 0);
  RegCloseKey(key);
  undo_.push_back({root, view, path, name, false});
}

void Seed::Text(HKEY root, REGSAM view, const std::wstring& path, const std::wstring& name, const std::wstring& text) {
  // The size of a REG_SZ counts the terminating NUL: "ab" is stored as 6 bytes.
  Value(root, view, path, name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

void Seed::Class(HKEY root, REGSAM view, const std::wstring& clsid, const std::wstring& name, const std::wstring& server) {
  std::wstring key = L"Software\\Classes\\CLSID\\" + clsid;
  // Seeded with Key, so the undo also takes the InprocServer32 subkey that the last line creates.
  Key(root, view, key);
  Text(root, view, key, L"", name);
  Text(root, view, key + L"\\InprocServer32", L"", server);
}

Engine::Engine() : module_(std::wstring(TEST_SUITE_DIR) + L"\\Sorvane.dll") {
  auto create = reinterpret_cast<IAntiPluginControl*(__stdcall*)()>(
      reinterpret_cast<void*>(GetProcAddress(module_.get(), "AntiWare_CreatePluginControl")));
  if (!create) {
    ADD_FAILURE() << "no engine";
    return;
  }
  // Success is reported in two ways by these interfaces: Initialise, Enumerate and GetProperty
  // return non-zero, GetType and GetEntry return 0.
  control_ = create();
  EXPECT_NE(control_->Initialise(), 0);
}

Engine::~Engine() {
  // Runs before the member module_ is destroyed, so the control is released while its DLL is still
  // held. It is null when the export was not found.
  if (control_) control_->Release();
}

// Asks each type for its name and compares exactly. An unknown name records a test failure and
// gives -1.
int Engine::TypeIndex(const std::wstring& typeName) const {
  for (int i = 0; i < control_->TypeCount(); ++i) {
    IAntiPluginType* type = nullptr;
    if (control_->GetType(i, &type) != 0) continue;
    wchar_t name[260] = {};
    type->GetProperty(L"PluginTypeName", name, 260);
    type->Release();
    if (typeName == name) return i;
  }
  ADD_FAILURE() << "no type " << ToUtf8(typeName);
  return -1;
}

std::wstring Property(IAntiPluginEntry* entry, const wchar_t* name) {
  wchar_t buffer[2048] = {};
  // The marker keeps a property that is absent apart from one that is present but empty.
  return entry->GetProperty(name, buffer, 2048) ? std::wstring(buffer) : L"<none>";
}

// Asks twice: the first call, without a buffer, delivers the length in characters and the count,
// the second fills the buffer. The strings lie one behind the other, each with its NUL, so "ab"
// and "c" start at 0 and 3. The loop stops at whichever of count and length is reached first.
std::vector<std::wstring> Strings(IAntiPluginEntry* entry, const char* name) {
  int length = 0, count = 0;
  std::vector<std::wstring> strings;
  if (!entry->GetStrings(name, nullptr, &length, &count) || length == 0) return strings;
  std::vector<wchar_t> buffer(length);
  EXPECT_NE(entry->GetStrings(name, buffer.data(), &length, &count), 0);
  for (int at = 0, i = 0; i < count && at < length; ++i) {
    strings.emplace_back(buffer.data() + at);
    at += static_cast<int>(strings.back().size()) + 1;
  }
  return strings;
}

namespace {

// A plain substring search that respects case, so a class id or a tag within a longer path is
// enough.
bool Mentions(const std::vector<std::wstring>& texts, const std::wstring& wanted) {
  for (const auto& t : texts)
    if (t.find(wanted) != std::wstring::npos) return true;
  return false;
}

}  // namespace

// Calls the action exactly once, with null if the type or a match is not found. The entry is only
// lent: it is released as soon as the action returns, so the action must not keep the pointer.
void Engine::WithEntry(const std::wstring& typeName, const std::wstring& mentioning,
                       const std::function<void(IAntiPluginEntry*)>& action) const {
  IAntiPluginType* type = nullptr;
  if (control_->GetType(TypeIndex(typeName), &type) != 0) return action(nullptr);
  type->Enumerate(nullptr, nullptr);
  IAntiPluginEntry* match = nullptr;
  for (int i = 0; i < type->EntryCount() && !match; ++i) {
    IAntiPluginEntry* entry = nullptr;
    if (type->GetEntry(i, &entry) != 0) continue;
    if (Mentions(Strings(entry, "Registries"), mentioning) || Mentions(Strings(entry, "Files"), mentioning))
      match = entry;
    else
      entry->Release();
  }
  action(match);
  if (match) match->Release();
  type->Release();
}

// Copies everything out of each matching entry before releasing it, so the result can outlive both
// the entries and the engine.
std::vector<Found> Engine::Walk(int typeIndex, const std::wstring& mentioning) const {
  std::vector<Found> found;
  IAntiPluginType* type = nullptr;
  if (control_->GetType(typeIndex, &type) != 0) return found;
  EXPECT_NE(type->Enumerate(nullptr, nullptr), 0);
  for (int i = 0; i < type->EntryCount(); ++i) {
    IAntiPluginEntry* entry = nullptr;
    if (type->GetEntry(i, &entry) != 0) continue;
    Found f;
    f.registries = Strings(entry, "Registries");
    f.files = Strings(entry, "Files");
    if (Mentions(f.registries, mentioning) || Mentions(f.files, mentioning)) {
      f.title = Property(entry, L"Title");
      for (const wchar_t* name : {L"Company", L"Description", L"Sort", L"LegacyID", L"LegacyScore", L"CleanType",
                                  L"IsVotable", L"PluginConfirmText"})
        f.properties[name] = Property(entry, name);
      f.flags = entry->Flags();
      found.push_back(std::move(f));
    }
    entry->Release();
  }
  type->Release();
  return found;
}

void MachineTest::SetUp() {
  state_ = std::make_unique<ScopedEnv>(L"SORVANE_STATE", dir.path().c_str());
  catalogue_ = std::make_unique<ScopedEnv>(L"SORVANE_CATALOGUE", (dir / L"catalogue.xml").c_str());
  // Cleared so that a data file named in the surrounding environment does not replace the machine
  // as the engine's source.
  data_ = std::make_unique<ScopedEnv>(L"SORVANE_DATA", nullptr);
  // An empty catalogue is the starting point; a test that needs entries overwrites it before it
  // creates an Engine.
  WriteCatalogue("<catalogue/>");
}

std::wstring MachineTest::Sample(const std::wstring& name) { return std::wstring(TEST_BINARY_DIR) + L"\\samples\\" + name; }

}  // namespace machinetest
