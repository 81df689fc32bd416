#pragma once
// What the vote dialog's tests share: a parent window that records the messages the browser host
// sends it, a page element stand-in with "tagName" and "type" properties, a UI kit that records
// what the dialog hands it, and waiting with a bound while messages are pumped.
#include <windows.h>
#include <oaidl.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "contracts/Skivra.h"
#include "tests/uikit/FakeKit.h"

namespace votetest {

// Pumps this thread's messages until `done` answers true or `timeout` has passed.
inline bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  return true;
}

// A top-level window standing in for the dialog as the host window's parent.
class RecordingParent {
 public:
  struct Record {
    UINT message;
    WPARAM w;
    std::wstring text;  // lParam read as text for the document-complete message
  };

  RecordingParent() {
    static const ATOM atom = [] {
      WNDCLASSEXW wc{sizeof(wc)};
      wc.lpfnWndProc = &Proc;
      wc.hInstance = ::GetModuleHandleW(nullptr);
      wc.lpszClassName = L"VoteTestParent";
      return ::RegisterClassExW(&wc);
    }();
    window_ = ::CreateWindowExW(0, reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(atom)), L"parent",
                                WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 10, 10, 400, 300, nullptr, nullptr,
                                ::GetModuleHandleW(nullptr), this);
  }
  ~RecordingParent() {
    if (::IsWindow(window_)) ::DestroyWindow(window_);
  }
  RecordingParent(const RecordingParent&) = delete;
  RecordingParent& operator=(const RecordingParent&) = delete;

  HWND hwnd() const { return window_; }
  std::vector<Record> records;

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE)
      ::SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams));
    auto* self = reinterpret_cast<RecordingParent*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && (message == WM_USER + 255 || message == WM_USER + 257)) {
      Record r{message, w, {}};
      if (message == WM_USER + 255 && l) r.text = reinterpret_cast<const wchar_t*>(l);
      self->records.push_back(r);
      return 0;
    }
    return ::DefWindowProcW(window, message, w, l);
  }

  HWND window_ = nullptr;
};

// A page element as the browser hands it to the context-menu question: only "tagName" and "type".
class FakeElement : public IDispatch {
 public:
  FakeElement(std::wstring tag, std::wstring type) : tag_(std::move(tag)), type_(std::move(type)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IDispatch) return E_NOINTERFACE;
    *out = static_cast<IDispatch*>(this);
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    if (count != 1) return DISP_E_UNKNOWNNAME;
    if (_wcsicmp(names[0], L"tagName") == 0 && !tag_.empty()) *ids = 1;
    else if (_wcsicmp(names[0], L"type") == 0 && !type_.empty()) *ids = 2;
    else return DISP_E_UNKNOWNNAME;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                                   UINT*) override {
    if (!(flags & DISPATCH_PROPERTYGET) || !result || (id != 1 && id != 2)) return DISP_E_MEMBERNOTFOUND;
    V_VT(result) = VT_BSTR;
    V_BSTR(result) = ::SysAllocString(id == 1 ? tag_.c_str() : type_.c_str());
    return S_OK;
  }

 private:
  std::wstring tag_, type_;
};

// The kit's settings object of a window: records the value it is given.
class RecordingSkin : public IKitSkin {
 public:
  FAKE_SLOT(0)
  FAKE_SLOT(1)
  FAKE_SLOT(2)
  int CONTRACT_CALL SetValue(int value) override {
    values.push_back(value);
    return 1;
  }
  FAKE_SLOT(4)
  int CONTRACT_CALL SetText(const wchar_t*) override { return 1; }
  FAKE_SLOT(6)
  FAKE_SLOT(7)
  FAKE_SLOT(8)
  FAKE_SLOT(9)
  FAKE_SLOT(10)
  int CONTRACT_CALL SetFlag(int) override { return 1; }
  FAKE_SLOT(12)
  int CONTRACT_CALL SetColour(COLORREF) override { return 1; }
  FAKE_SLOT(14)
  FAKE_SLOT(15)
  FAKE_SLOT(16)
  int CONTRACT_CALL SetMargins(int, int, int, int) override { return 1; }

  std::vector<int> values;
};

// The test kit (configuration documents from MSXML) that records skinning and settings requests.
class RecordingKit : public testkit::FakeKit {
 public:
  struct Skinned {
    HWND window;
    int kind;
  };
  int CONTRACT_CALL SkinWindow(HWND window, int kind) override {
    skinned.push_back({window, kind});
    return 1;
  }
  int CONTRACT_CALL GetSkinObject(HWND window, int kind, IKitSkin** out) override {
    if (!out) return E_FAIL;
    settingsAsked.push_back({window, kind});
    *out = &skin;
    return 0;
  }

  std::vector<Skinned> skinned;
  std::vector<Skinned> settingsAsked;
  RecordingSkin skin;
};

inline std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace votetest
