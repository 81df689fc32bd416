#pragma once
// The engine's world: the plug-ins of the data file, what has happened to them (cleaned, trusted;
// kept in a state file beside the data so that a later load sees it), the objects handed out for
// them while they are held, and the record of calls beside the data.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "suite/sorvane/DataFile.h"

namespace sorvane {

class TypeObject;
class EntryObject;
class SafeEntryObject;
class LogUploadObject;

// Where the data file is: the path in the environment variable SORVANE_DATA, else
// <module folder>\sorvane\plugins.txt. The state file is that path + ".state", the record + ".log".
std::wstring DataPath();

class Model : public std::enable_shared_from_this<Model> {
 public:
  Model();
  ~Model();
  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;

  // Reads the data and the state once; later calls only report whether the first one worked.
  bool Load();
  bool loaded() const { return loaded_; }

  int TypeCount() const { return loaded_ ? static_cast<int>(data_.types.size()) : 0; }
  const TypeData& Type(int index) const { return data_.types[index]; }
  const PluginData& Plugin(size_t index) const { return data_.plugins[index]; }

  // One reference each; the same object as long as somebody holds it and the cache was not reset.
  TypeObject* AcquireType(int index);
  EntryObject* AcquireEntry(size_t plugin);
  // Called under mutex() by an object whose last reference went.
  void Forget(TypeObject* type, int index);
  void Forget(EntryObject* entry, size_t plugin);
  void ResetCache();

  // Borrowed objects that live as long as the model.
  SafeEntryObject* SafeEntry(size_t plugin);
  LogUploadObject* LogUpload() { return logUpload_.get(); }

  // The type's plug-ins that have not been cleaned, in data order.
  std::vector<size_t> Present(int type);
  // The type's trusted plug-ins, in data order.
  std::vector<size_t> Trusted(int type);

  bool Clean(size_t plugin);
  bool Trust(size_t plugin);
  bool Untrust(size_t plugin);
  bool IsTrusted(size_t plugin);
  bool TrustTime(size_t plugin, SYSTEMTIME* time);

  void Record(const std::wstring& line);
  std::mutex& mutex() { return mutex_; }

 private:
  struct State {
    bool cleaned = false;
    bool trusted = false;
    SYSTEMTIME trustTime{};
  };

  void LoadState();
  void SaveState();  // under mutex_

  std::mutex mutex_;
  bool loaded_ = false;
  bool tried_ = false;
  std::wstring dataPath_;
  EngineData data_;
  std::vector<State> states_;
  std::vector<TypeObject*> typeCache_;
  std::vector<EntryObject*> entryCache_;
  std::vector<std::unique_ptr<SafeEntryObject>> safeEntries_;
  std::unique_ptr<LogUploadObject> logUpload_;
};

}  // namespace sorvane
