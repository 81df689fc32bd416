#include "launcher/FileDropTarget.h"

#include <shellapi.h>

#include <new>

#include "launcher/Owners.h"

namespace unlatcher {

namespace {

FORMATETC FileListFormat() {
  return FORMATETC{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

bool OffersFileList(IDataObject* data) {
  FORMATETC format = FileListFormat();
  return data && data->QueryGetData(&format) == S_OK;
}

// The first file of the dragged list; empty when there is none. Wide, because a name the system code
// page cannot hold would come out of the ANSI query with "?" in it.
std::wstring FirstDroppedFile(IDataObject* data) {
  FORMATETC format = FileListFormat();
  StorageMedium medium;
  if (FAILED(data->GetData(&format, medium.put()))) {
    medium.forget();
    return {};
  }
  if (medium.get().tymed != TYMED_HGLOBAL || !medium.get().hGlobal) return {};
  HDROP files = static_cast<HDROP>(medium.get().hGlobal);
  if (::DragQueryFileW(files, 0xFFFFFFFF, nullptr, 0) == 0) return {};
  UINT length = ::DragQueryFileW(files, 0, nullptr, 0);
  std::wstring path(length, L'\0');
  UINT copied = ::DragQueryFileW(files, 0, path.data(), length + 1);
  path.resize(copied < length ? copied : length);
  return path;
}

}  // namespace

FileDropTarget* FileDropTarget::Create(FileHandler onFile) {
  return new (std::nothrow) FileDropTarget(std::move(onFile));
}

HRESULT FileDropTarget::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IDropTarget) {
    *out = static_cast<IDropTarget*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG FileDropTarget::AddRef() {
  return static_cast<ULONG>(::InterlockedIncrement(&refs_));
}

ULONG FileDropTarget::Release() {
  LONG left = ::InterlockedDecrement(&refs_);
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

// A file only gets its path read, so the drag source is never told it may delete the original:
// copy (or link) is offered, never move.
DWORD FileDropTarget::EffectFor(DWORD allowed) const {
  if (!accepting_ || !overFiles_) return DROPEFFECT_NONE;
  if (allowed & DROPEFFECT_COPY) return DROPEFFECT_COPY;
  if (allowed & DROPEFFECT_LINK) return DROPEFFECT_LINK;
  return DROPEFFECT_NONE;
}

HRESULT FileDropTarget::DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) {
  if (!effect) return E_INVALIDARG;
  overFiles_ = OffersFileList(data);
  *effect = EffectFor(*effect);
  return S_OK;
}

HRESULT FileDropTarget::DragOver(DWORD, POINTL, DWORD* effect) {
  if (!effect) return E_INVALIDARG;
  *effect = EffectFor(*effect);
  return S_OK;
}

HRESULT FileDropTarget::DragLeave() {
  overFiles_ = false;
  return S_OK;
}

HRESULT FileDropTarget::Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) {
  if (!effect) return E_INVALIDARG;
  overFiles_ = OffersFileList(data);
  *effect = EffectFor(*effect);
  overFiles_ = false;
  if (*effect == DROPEFFECT_NONE) return S_OK;
  try {
    std::wstring path = FirstDroppedFile(data);
    if (!path.empty() && onFile_) onFile_(path);
  } catch (...) {
    // Out of memory while copying a path: the drop is simply not taken.
    *effect = DROPEFFECT_NONE;
  }
  return S_OK;
}

}  // namespace unlatcher
