#pragma once
// The engine's world as its objects see it: plug-in types, the plug-ins a walk of a type finds, what
// has happened to them (cleaned, trusted), and the record of calls. Two sources sit behind it: a data
// file of plug-ins (DataModel) and the machine's own registry and files (MachineModel); the objects
// handed out to callers talk only to this interface. The objects themselves are kept here, so that
// the same plug-in gets the same object while somebody holds it, whatever the source.
#include <windows.h>

#include <map>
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

class Model : public std::enable_shared_from_this<Model> {
 public:
  Model();
  virtual ~Model();
  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;

  // Reads the source once; later calls only report whether the first one worked.
  virtual bool Load() = 0;
  virtual int TypeCount() = 0;
  virtual const Properties& TypeProperties(int type) = 0;

  // A plug-in's data; the reference stays valid as long as the model lives.
  virtual const Properties& PluginProperties(size_t plugin) = 0;
  virtual std::wstring PluginKey(size_t plugin) = 0;
  virtual unsigned PluginFlags(size_t plugin) = 0;

  // A walk of the type: its plug-ins that are there (not cleaned), in a stable order.
  virtual std::vector<size_t> Present(int type) = 0;
  // The type's trusted plug-ins.
  virtual std::vector<size_t> Trusted(int type) = 0;

  virtual bool Clean(size_t plugin) = 0;
  virtual bool Trust(size_t plugin) = 0;
  virtual bool Untrust(size_t plugin) = 0;
  virtual bool IsTrusted(size_t plugin) = 0;
  virtual bool TrustTime(size_t plugin, SYSTEMTIME* time) = 0;

  virtual void Record(const std::wstring& line) = 0;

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

  std::mutex& mutex() { return mutex_; }

 private:
  std::mutex mutex_;
  std::map<int, TypeObject*> typeCache_;
  std::map<size_t, EntryObject*> entryCache_;
  std::map<size_t, std::unique_ptr<SafeEntryObject>> safeEntries_;
  std::unique_ptr<LogUploadObject> logUpload_;
};

// The engine's source: the data file when one is named (README.md), else the machine.
std::shared_ptr<Model> CreateModel();

}  // namespace sorvane
