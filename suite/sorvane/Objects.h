#pragma once
// The engine's objects as the contract sees them.
//
// Reference-counted objects (control, type, entry, safe-entry collection) are counted in a module-wide
// tally that tests read through the diagnostic exports. An object whose last reference went is not
// freed at once but kept until the module is unloaded, so that a caller's surplus Release is counted as
// an error instead of corrupting memory.
#include <atomic>
#include <memory>
#include <vector>

#include "contracts/Sorvane.h"
#include "suite/sorvane/Model.h"

namespace sorvane {

struct Tally {
  static std::atomic<int> objects;     // reference-counted objects alive
  static std::atomic<int> references;  // references held on them
  static std::atomic<int> releaseErrors;
};

class Counted {
 public:
  virtual ~Counted() = default;

 protected:
  Counted();
  void AddReference();
  // The new count; 0 means the object is now dead and kept aside.
  int DropReference();
  bool dead() const { return dead_; }
  static int ReleaseOfDead();

 private:
  std::atomic<int> count_{1};
  std::atomic<bool> dead_{false};
};

class ControlObject final : public IAntiPluginControl, public Counted {
 public:
  ControlObject();
  int CONTRACT_CALL Release() override;
  int CONTRACT_CALL QueryNamed(const wchar_t* name, void** out) override;
  int CONTRACT_CALL Initialise() override;
  int CONTRACT_CALL SetOption(int option) override;
  int CONTRACT_CALL TypeCount() override;
  int CONTRACT_CALL GetType(int index, IAntiPluginType** out) override;
  int CONTRACT_CALL Reserved6() override { return 0; }
  int CONTRACT_CALL ResetCache() override;
  int CONTRACT_CALL SetRestartMode(int mode) override;
  int CONTRACT_CALL SendText(const wchar_t* text, int length) override;
  int CONTRACT_CALL Signal() override;

 private:
  std::shared_ptr<Model> model_;
};

class TypeObject final : public IAntiPluginType, public Counted {
 public:
  TypeObject(std::shared_ptr<Model> model, int index) : model_(std::move(model)), index_(index) {}
  int CONTRACT_CALL Release() override;
  int CONTRACT_CALL QueryNamed(const wchar_t* name, void** out) override;
  int CONTRACT_CALL GetProperty(const wchar_t* name, wchar_t* buffer, int capacity) override;
  int CONTRACT_CALL Reserved3() override { return 0; }
  int CONTRACT_CALL Reserved4() override { return 0; }
  int CONTRACT_CALL Reserved5() override { return 0; }
  int CONTRACT_CALL EntryCount() override;
  int CONTRACT_CALL GetEntry(int index, IAntiPluginEntry** out) override;
  int CONTRACT_CALL Reserved8() override { return 0; }
  int CONTRACT_CALL Enumerate(AntiPluginProgress progress, void* context) override;

  void AddRef() { AddReference(); }

 private:
  std::shared_ptr<Model> model_;
  int index_;
  std::vector<size_t> found_;  // under the model's mutex
};

class EntryObject final : public IAntiPluginEntry, public Counted {
 public:
  EntryObject(std::shared_ptr<Model> model, size_t plugin) : model_(std::move(model)), plugin_(plugin) {}
  int CONTRACT_CALL Release() override;
  int CONTRACT_CALL Reserved1() override { return 0; }
  int CONTRACT_CALL GetProperty(const wchar_t* name, wchar_t* buffer, int capacity) override;
  unsigned CONTRACT_CALL Flags() override;
  int CONTRACT_CALL Clean(int zero) override;
  int CONTRACT_CALL Trust() override;
  int CONTRACT_CALL IsTrusted() override;
  int CONTRACT_CALL Reserved7() override { return 0; }
  int CONTRACT_CALL Reserved8() override { return 0; }
  int CONTRACT_CALL Reserved9() override { return 0; }
  int CONTRACT_CALL GetStrings(const char* name, wchar_t* buffer, int* length, int* count) override;
  int CONTRACT_CALL SetDecision(int decision) override;

  void AddRef() { AddReference(); }

 private:
  std::shared_ptr<Model> model_;
  size_t plugin_;
};

// Owned by the model; handed out borrowed.
class SafeEntryObject final : public IAntiPluginSafeEntry {
 public:
  SafeEntryObject(Model* model, size_t plugin) : model_(model), plugin_(plugin) {}
  int CONTRACT_CALL Release() override { return 1; }
  int CONTRACT_CALL Reserved1() override { return 0; }
  int CONTRACT_CALL GetProperty(const wchar_t* name, wchar_t* buffer, int capacity) override;
  int CONTRACT_CALL GetTime(SYSTEMTIME* out) override;
  int CONTRACT_CALL Untrust() override;

 private:
  Model* model_;
  size_t plugin_;
};

// The type's trusted plug-ins at the time it was asked for.
class CollectionObject final : public IAntiPluginSafeEntryCollection, public Counted {
 public:
  CollectionObject(std::shared_ptr<Model> model, std::vector<SafeEntryObject*> entries)
      : model_(std::move(model)), entries_(std::move(entries)) {}
  int CONTRACT_CALL Release() override;
  int CONTRACT_CALL Reserved1() override { return 0; }
  int CONTRACT_CALL Count() override { return static_cast<int>(entries_.size()); }
  int CONTRACT_CALL Get(int index, IAntiPluginSafeEntry** out) override;

 private:
  std::shared_ptr<Model> model_;
  std::vector<SafeEntryObject*> entries_;
};

// Owned by the model; handed out borrowed.
class LogUploadObject final : public IAntiLogUpload {
 public:
  explicit LogUploadObject(Model* model) : model_(model) {}
  int CONTRACT_CALL Upload(const char* text, int length) override;

 private:
  Model* model_;
};

}  // namespace sorvane
