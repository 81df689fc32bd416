#include "tests/launcher/FileDrag.h"

#include <ole2.h>
#include <shlobj.h>

#include <atomic>
#include <thread>

namespace unlatcher_test {

namespace {

// Bounds only against a lost button release or a drag loop that never starts: generous, so that
// they hold on a loaded machine.
constexpr DWORD kDragLimitMs = 60000;
constexpr DWORD kWaitLimitMs = 30000;

// Polls `done` until it holds or the limit has passed.
template <typename Done>
void WaitFor(Done done) {
  for (DWORD start = GetTickCount(); !done() && GetTickCount() - start < kWaitLimitMs;) Sleep(10);
}

FORMATETC FileListFormat() {
  return FORMATETC{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

// Offers CF_HDROP with wide file names, as the shell does.
class FileListData final : public IDataObject {
 public:
  explicit FileListData(std::vector<std::wstring> files) : files_(std::move(files)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDataObject) {
      *out = static_cast<IDataObject*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // On the heap: the drop target's process may give its proxy back after the drag has ended.
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs_); }
  ULONG STDMETHODCALLTYPE Release() override {
    LONG left = InterlockedDecrement(&refs_);
    if (left == 0) delete this;
    return left;
  }

  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (!format || !medium) return E_INVALIDARG;
    if (QueryGetData(format) != S_OK) return DV_E_FORMATETC;
    size_t chars = 1;
    for (const std::wstring& f : files_) chars += f.size() + 1;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + chars * sizeof(wchar_t));
    if (!memory) return E_OUTOFMEMORY;
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    auto* names = reinterpret_cast<wchar_t*>(drop + 1);
    for (const std::wstring& f : files_) {
      f.copy(names, f.size());
      names += f.size() + 1;
    }
    GlobalUnlock(memory);
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = memory;
    medium->pUnkForRelease = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
    if (!format) return E_INVALIDARG;
    if (format->cfFormat != CF_HDROP || !(format->tymed & TYMED_HGLOBAL)) return DV_E_FORMATETC;
    if (format->dwAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
    if (out) out->ptd = nullptr;
    return DATA_S_SAMEFORMATETC;
  }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (direction != DATADIR_GET) return E_NOTIMPL;
    FORMATETC format = FileListFormat();
    return SHCreateStdEnumFmtEtc(1, &format, out);
  }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

 private:
  ~FileListData() = default;

  std::vector<std::wstring> files_;
  LONG refs_ = 1;
};

// Drops when the left button comes up; gives up after the time limit so that a lost button
// release cannot hang the test.
class MouseDropSource final : public IDropSource {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDropSource) {
      *out = static_cast<IDropSource*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs_; }
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD keys) override {
    if (escape || GetTickCount() - start_ > kDragLimitMs) return DRAGDROP_S_CANCEL;
    if (!(keys & MK_LBUTTON)) return DRAGDROP_S_DROP;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

 private:
  ULONG refs_ = 1;
  DWORD start_ = GetTickCount();
};

void SendMouse(DWORD flags, POINT at = {}) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  if (flags & MOUSEEVENTF_ABSOLUTE) {
    input.mi.dx = MulDiv(at.x, 65536, GetSystemMetrics(SM_CXSCREEN)) + 1;
    input.mi.dy = MulDiv(at.y, 65536, GetSystemMetrics(SM_CYSCREEN)) + 1;
  }
  SendInput(1, &input, sizeof input);
}

// The window the files are dragged from, as a file manager's would be. It is made the foreground
// window so that the mouse, captured by the drag loop, reports to this thread wherever it moves.
class SourceWindow {
 public:
  explicit SourceWindow(POINT at) {
    hwnd_ = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, L"STATIC", L"drag source", WS_POPUP | WS_VISIBLE,
                            at.x - 20, at.y - 20, 40, 40, nullptr, nullptr, nullptr, nullptr);
    if (hwnd_) SetForegroundWindow(hwnd_);
    Pump();
  }
  ~SourceWindow() {
    if (hwnd_) DestroyWindow(hwnd_);
  }
  SourceWindow(const SourceWindow&) = delete;
  SourceWindow& operator=(const SourceWindow&) = delete;

 private:
  static void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  HWND hwnd_ = nullptr;
};

}  // namespace

DragOutcome DragFiles(const std::vector<std::wstring>& files, POINT from, POINT to) {
  auto* data = new FileListData(files);
  MouseDropSource source;
  SourceWindow origin(from);
  SetCursorPos(from.x, from.y);
  SendMouse(MOUSEEVENTF_LEFTDOWN);

  const DWORD dragThread = GetCurrentThreadId();
  std::atomic<bool> dragEnded{false};
  std::thread hand([from, to, dragThread, &dragEnded] {
    // The mouse moves only once the drag loop holds the capture, however late it starts (or once
    // the drag is over, should it end before that).
    WaitFor([dragThread, &dragEnded] {
      GUITHREADINFO info{sizeof info};
      return dragEnded || (GetGUIThreadInfo(dragThread, &info) && info.hwndCapture != nullptr);
    });
    constexpr int kSteps = 8;
    for (int i = 1; i <= kSteps; ++i) {
      POINT at{from.x + (to.x - from.x) * i / kSteps, from.y + (to.y - from.y) * i / kSteps};
      SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, at);
      Sleep(60);
    }
    // Linger over the target so that it sees DragOver before the drop.
    Sleep(300);
    SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, to);
    Sleep(200);
    SendMouse(MOUSEEVENTF_LEFTUP);
  });
  DragOutcome outcome;
  outcome.result = DoDragDrop(data, &source, DROPEFFECT_COPY | DROPEFFECT_LINK, &outcome.effect);
  dragEnded = true;
  hand.join();
  data->Release();
  return outcome;
}

}  // namespace unlatcher_test
