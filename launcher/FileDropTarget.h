#pragma once
// The OLE drop target of the path edit box: it accepts a dragged file list and reports the first
// file's full path. Reference counted on the heap, because OLE (and, across processes, the drag
// source's proxy) may hold it for a while after the window has revoked it; Detach() makes a late
// drop a no-op.
#include <windows.h>
#include <ole2.h>

#include <functional>
#include <string>

namespace unlatcher {

class FileDropTarget final : public IDropTarget {
 public:
  using FileHandler = std::function<void(const std::wstring& path)>;

  // Starts with one reference, owned by the caller.
  static FileDropTarget* Create(FileHandler onFile);

  void AcceptFiles(bool accept) { accepting_ = accept; }
  void Detach() { onFile_ = nullptr; }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  // IDropTarget
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL at, DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL at, DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragLeave() override;
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL at, DWORD* effect) override;

 private:
  explicit FileDropTarget(FileHandler onFile) : onFile_(std::move(onFile)) {}
  ~FileDropTarget() = default;

  DWORD EffectFor(DWORD allowed) const;

  LONG refs_ = 1;
  bool accepting_ = false;
  bool overFiles_ = false;
  FileHandler onFile_;
};

}  // namespace unlatcher
