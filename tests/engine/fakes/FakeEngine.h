#pragma once
// In-process fake engine objects with reference counts a test can check. The objects are owned by
// the test (the FakeEngine); the counts only record the references the code under test holds, and
// an over-release is remembered instead of freeing anything.
#include <windows.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "contracts/Sorvane.h"

namespace fake {

// Reference bookkeeping shared by every fake object.
class RefCounted {
 public:
  int refs() const { return refs_; }
  bool overReleased() const { return overReleased_; }
  int handedOut() const { return handedOut_; }

 protected:
  void HandOut() {
    ++refs_;
    ++handedOut_;
  }
  int Drop() {
    if (refs_ == 0) {
      overReleased_ = true;
      return 0;
    }
    return --refs_;
  }

 private:
  int refs_ = 0;
  int handedOut_ = 0;
  bool overReleased_ = false;
};

// Properties by name; a text that does not fit the caller's buffer is unreadable.
class Properties {
 public:
  void Set(const std::wstring& name, const std::wstring& value);
  void Remove(const std::wstring& name);
  int Read(const wchar_t* name, wchar_t* buffer, int capacity) const;
  int reads() const { return reads_; }

 private:
  std::vector<std::pair<std::wstring, std::wstring>> values_;
  mutable int reads_ = 0;
};

class Entry : public IAntiPluginEntry, public RefCounted {
 public:
  explicit Entry(std::wstring title = {});
  Properties props;
  unsigned flags = 0;
  bool trusted = false;
  int cleanResult = 1;
  unsigned flagsAfterClean = 0;  // Flags() once cleaned successfully
  std::vector<int> decisions;
  int cleanCalls = 0;
  int trustCalls = 0;

  void HandOutRef() { HandOut(); }

  int CONTRACT_CALL Release() override { return Drop(); }
  int CONTRACT_CALL Reserved1() override { return 0; }
  int CONTRACT_CALL GetProperty(const wchar_t* name, wchar_t* buffer, int capacity) override;
  unsigned CONTRACT_CALL Flags() override;
  int CONTRACT_CALL Clean(int zero) override;
  int CONTRACT_CALL Trust() override;
  int CONTRACT_CALL IsTrusted() override { return trusted ? 1 : 0; }
  int CONTRACT_CALL Reserved7() override { return 0; }
  int CONTRACT_CALL Reserved8() override { return 0; }
  int CONTRACT_CALL Reserved9() override { return 0; }
  int CONTRACT_CALL GetStrings(const char* name, wchar_t* buffer, int* length, int* count) override;
  int CONTRACT_CALL SetDecision(int decision) override;

 private:
  bool cleaned_ = false;
};

class SafeEntry : public IAntiPluginSafeEntry {
 public:
  Properties props;
  bool hasTime = true;
  SYSTEMTIME time{2024, 3, 0, 7, 9, 5, 0, 0};
  int untrustCalls = 0;
  int releaseCalls = 0;

  int CONTRACT_CALL Release() override;
  int CONTRACT_CALL Reserved1() override { return 0; }
  int CONTRACT_CALL GetProperty(const wchar_t* name, wchar_t* buffer, int capacity) override;
  int CONTRACT_CALL GetTime(SYSTEMTIME* out) override;
  int CONTRACT_CALL Untrust() override;
};

class SafeCollection : public IAntiPluginSafeEntryCollection, public RefCounted {
 public:
  std::vector<SafeEntry*> entries;  // a null element ends the walk
  void HandOutRef() { HandOut(); }

  int CONTRACT_CALL Release() override { return Drop(); }
  int CONTRACT_CALL Reserved1() override { return 0; }
  int CONTRACT_CALL Count() override { return static_cast<int>(entries.size()); }
  int CONTRACT_CALL Get(int index, IAntiPluginSafeEntry** out) override;
};

class Type : public IAntiPluginType, public RefCounted {
 public:
  explicit Type(std::wstring name = {});
  Properties props;
  std::vector<Entry*> entries;         // found by Enumerate; the same Entry may be in several types
  std::vector<int> failingEntries;     // GetEntry fails at these indexes
  std::vector<int> nullEntries;        // GetEntry succeeds with null at these indexes
  int enumerateResult = 1;
  int stoppedAfter = -1;               // entries found when progress said stop, -1 if it never did
  SafeCollection* safe = nullptr;
  int enumerateCalls = 0;

  void HandOutRef() { HandOut(); }

  int CONTRACT_CALL Release() override { return Drop(); }
  int CONTRACT_CALL QueryNamed(const wchar_t* name, void** out) override;
  int CONTRACT_CALL GetProperty(const wchar_t* name, wchar_t* buffer, int capacity) override;
  int CONTRACT_CALL Reserved3() override { return 0; }
  int CONTRACT_CALL Reserved4() override { return 0; }
  int CONTRACT_CALL Reserved5() override { return 0; }
  int CONTRACT_CALL EntryCount() override { return found_; }
  int CONTRACT_CALL GetEntry(int index, IAntiPluginEntry** out) override;
  int CONTRACT_CALL Reserved8() override { return 0; }
  int CONTRACT_CALL Enumerate(AntiPluginProgress progress, void* context) override;

 private:
  int found_ = 0;
};

class LogUpload : public IAntiLogUpload {
 public:
  std::vector<std::string> uploads;
  int CONTRACT_CALL Upload(const char* text, int length) override;
};

class Engine;

class Control : public IAntiPluginControl, public RefCounted {
 public:
  std::vector<Type*> types;        // a null element makes GetType fail there
  int initialiseResult = 1;
  bool hasLogUpload = true;
  LogUpload logUpload;
  std::vector<int> options;
  std::vector<int> restartModes;
  std::vector<std::wstring> sentTexts;
  int sendTextResult = 1;
  int signals = 0;
  int resetCacheCalls = 0;
  // References the caller still held on types and entries when ResetCache came (should be 0).
  int heldAtResetCache = -1;
  bool countHeldAtResetCache = true;  // the benchmark turns the count off: it is test bookkeeping
  Engine* owner = nullptr;

  void HandOutRef() { HandOut(); }

  int CONTRACT_CALL Release() override { return Drop(); }
  int CONTRACT_CALL QueryNamed(const wchar_t* name, void** out) override;
  int CONTRACT_CALL Initialise() override { return initialiseResult; }
  int CONTRACT_CALL SetOption(int option) override;
  int CONTRACT_CALL TypeCount() override { return static_cast<int>(types.size()); }
  int CONTRACT_CALL GetType(int index, IAntiPluginType** out) override;
  int CONTRACT_CALL Reserved6() override { return 0; }
  int CONTRACT_CALL ResetCache() override;
  int CONTRACT_CALL SetRestartMode(int mode) override;
  int CONTRACT_CALL SendText(const wchar_t* text, int length) override;
  int CONTRACT_CALL Signal() override;
};

// Owns every fake object of one engine.
class Engine {
 public:
  Engine() { control.owner = this; }
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  Entry* AddEntry(const std::wstring& title);
  Type* AddType(const std::wstring& name);
  SafeEntry* AddSafeEntry(const std::wstring& title);
  SafeCollection* AddSafeCollection();
  Control control;

  // References the code under test holds on types, entries and collections of this engine.
  int HeldReferences() const;
  bool AnyOverReleased() const;
  const std::vector<std::unique_ptr<Entry>>& entries() const { return entries_; }

 private:
  std::vector<std::unique_ptr<Entry>> entries_;
  std::vector<std::unique_ptr<Type>> types_;
  std::vector<std::unique_ptr<SafeEntry>> safeEntries_;
  std::vector<std::unique_ptr<SafeCollection>> collections_;
};

// The engine whose control the fake module's AntiWare_CreatePluginControl hands out (null: the
// module creates no control).
void SetCurrentEngine(Engine* engine);
IAntiPluginControl* __stdcall CreateCurrentControl();

}  // namespace fake
