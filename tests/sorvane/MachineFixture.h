#pragma once
// Seeded registrations that are removed again, and the real engine loaded from the suite folder with
// its state and catalogue in a temporary folder.
#include <windows.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "contracts/Sorvane.h"
#include "tests/suite/SuiteTestUtil.h"

namespace machinetest {

// A class id no other test run uses.
std::wstring NewClassId();
bool OnWow64();

// Registry writes of one test, each undone at the end. view is 0, KEY_WOW64_32KEY or KEY_WOW64_64KEY.
class Seed {
 public:
  ~Seed();
  void Key(HKEY root, REGSAM view, const std::wstring& path);  // a key of the test's own, deleted after
  void Value(HKEY root, REGSAM view, const std::wstring& path, const std::wstring& name, DWORD type,
             const void* data, DWORD size);
  void Text(HKEY root, REGSAM view, const std::wstring& path, const std::wstring& name, const std::wstring& text);
  // A class with its server module.
  void Class(HKEY root, REGSAM view, const std::wstring& clsid, const std::wstring& name, const std::wstring& server);

 private:
  struct Undo {
    HKEY root;
    REGSAM view;
    std::wstring path, name;
    bool wholeKey;
  };
  std::vector<Undo> undo_;
};

// What a walk of one type delivered.
struct Found {
  std::wstring title;
  std::vector<std::wstring> files, registries;
  std::map<std::wstring, std::wstring> properties;
  unsigned flags = 0;
};

class Engine {
 public:
  Engine();
  ~Engine();
  IAntiPluginControl* control() const { return control_; }
  int TypeIndex(const std::wstring& typeName) const;
  // The type's entries whose "Registries" or "Files" mention the text.
  std::vector<Found> Walk(int type, const std::wstring& mentioning) const;
  std::vector<Found> Walk(const std::wstring& typeName, const std::wstring& mentioning) const {
    return Walk(TypeIndex(typeName), mentioning);
  }
  // Runs the action on the first entry of the type that mentions the text (null when none).
  void WithEntry(const std::wstring& typeName, const std::wstring& mentioning,
                 const std::function<void(IAntiPluginEntry*)>& action) const;

 private:
  suitetest::Library module_;
  IAntiPluginControl* control_ = nullptr;
};

std::wstring Property(IAntiPluginEntry* entry, const wchar_t* name);
std::vector<std::wstring> Strings(IAntiPluginEntry* entry, const char* name);

class MachineTest : public testing::Test {
 protected:
  void SetUp() override;
  std::wstring Log() const { return suitetest::FromUtf8(suitetest::ReadBytes(dir / L"machine.log")); }
  void WriteCatalogue(const std::string& xml) { ASSERT_TRUE(suitetest::WriteUtf8(dir / L"catalogue.xml", xml)); }
  // A sample module built by the project (build/samples).
  static std::wstring Sample(const std::wstring& name);

  suitetest::TempDir dir;
  std::unique_ptr<suitetest::ScopedEnv> state_, catalogue_, data_;
  Seed seed;
};

}  // namespace machinetest
