#pragma once
// The embedded web browser of the vote dialog: the host window with its "Shell.Explorer" control,
// the answers to the browser's host-UI questions, the object behind the page script's
// window.external, and the sink of the browser's events.
//
// window.external offers only the methods of its table; none of them touches files, the registry or
// programs. The only effects reach the parent of the host window as messages.
#include <windows.h>
#include <exdisp.h>
#include <ocidl.h>

#include <string>

#include "dialogs/DocHostUIHandlerDispatch.h"
#include "framework/ComPtr.h"
#include "framework/Handles.h"

namespace dialogs {

// Sent to the parent of the host window when the top-level document is complete; lParam is the
// browser's location text, valid during the call.
inline constexpr UINT kMsgVoteDocumentComplete = WM_USER + 255;  // 1279
// Posted to the parent of the host window by window.external.DownAntiVirus; wParam is its number.
inline constexpr UINT kMsgVoteDownAntiVirus = WM_USER + 257;  // 1281

// Dispatch ids of window.external.
enum ExternalDispId : DISPID {
  kDispExternalCommand = 501,
  kDispRegisterUserResult = 502,
  kDispWowCallInterface = 503,
  kDispVirusSaveKey = 504,
  kDispPostReport = 505,
  kDispExecuteVirusCommand = 506,
  kDispGetReportPath = 507,
  kDispDownAntiVirus = 508,
};

// The dispatch id of a window.external method name (case ignored); DISPID_UNKNOWN when unlisted.
DISPID ExternalDispIdOf(const wchar_t* name);

// Whether a context menu is the one of a text box: the control menu (id 2) over an input element of
// type "text". The browser keeps that menu (cut, copy, paste); every other menu is suppressed.
bool IsTextBoxContextMenu(DWORD menuId, IDispatch* objectHit);

class CIEWndAx final : public IDocHostUIHandlerDispatch {
 public:
  CIEWndAx();
  ~CIEWndAx();
  CIEWndAx(const CIEWndAx&) = delete;
  CIEWndAx& operator=(const CIEWndAx&) = delete;

  // Creates the host window as a visible child of `parent` over `rect`; false when it cannot.
  bool CreateHost(HWND parent, const RECT& rect);
  // Creates "Shell.Explorer" in the host window; with a control, installs this object as the host's
  // external UI handler and connects the event sink. False without a control.
  bool CreateBrowser();
  // Navigates without flags, target frame, post data or headers; E_FAIL without a browser.
  HRESULT Navigate(const std::wstring& address);
  // Disconnects the sink, releases the browser and destroys the host window.
  void Destroy();

  HWND HostWindow() const { return host_.get(); }
  IWebBrowser2* Browser() const { return browser_.get(); }
  bool IsSinkConnected() const { return cookie_ != 0; }
  // The sink of DWebBrowserEvents2 (an interface pointer of its own).
  IDispatch* EventSink() { return &sink_; }
  // The address the browser last offered for translation.
  const std::wstring& LastOfferedAddress() const { return lastAddress_; }

  // IUnknown. The object lives as long as its owner; the count never frees it.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  // IDispatch: window.external.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* exception, UINT* argumentError) override;

  // IDocHostUIHandlerDispatch
  HRESULT STDMETHODCALLTYPE ShowContextMenu(DWORD id, DWORD x, DWORD y, IUnknown* commandTarget, IDispatch* objectHit,
                                            HRESULT* result) override;
  HRESULT STDMETHODCALLTYPE GetHostInfo(DWORD* flags, DWORD* doubleClick) override;
  HRESULT STDMETHODCALLTYPE ShowUI(DWORD id, IUnknown* activeObject, IUnknown* commandTarget, IUnknown* frame,
                                   IUnknown* document, HRESULT* result) override;
  HRESULT STDMETHODCALLTYPE HideUI() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE UpdateUI() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnableModeless(VARIANT_BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnDocWindowActivate(VARIANT_BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(VARIANT_BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ResizeBorder(long, long, long, long, IUnknown*, VARIANT_BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(DWORD_PTR window, DWORD message, DWORD_PTR w, DWORD_PTR l,
                                                 BSTR commandGroup, DWORD commandId, HRESULT* result) override;
  HRESULT STDMETHODCALLTYPE GetOptionKeyPath(BSTR* key, DWORD reserved) override;
  HRESULT STDMETHODCALLTYPE GetDropTarget(IUnknown* dropTarget, IUnknown** replacement) override;
  HRESULT STDMETHODCALLTYPE GetExternal(IDispatch** external) override;
  HRESULT STDMETHODCALLTYPE TranslateUrl(DWORD translate, BSTR urlIn, BSTR* urlOut) override;
  HRESULT STDMETHODCALLTYPE FilterDataObject(IUnknown* dataObject, IUnknown** replacement) override;

  // Added to the host's flags: no help menu, no 3-D borders, no scroll bars, scripts off while
  // inactive, flat scroll bars, themed controls.
  static constexpr DWORD kHostFlags = 0x24009E;

 private:
  // DWebBrowserEvents2, reached at its own interface pointer; its count is the owner's.
  class BrowserEvents final : public IDispatch {
   public:
    explicit BrowserEvents(CIEWndAx& owner) : owner_(owner) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return owner_.AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return owner_.Release(); }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT count, LCID, DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                     UINT*) override;

   private:
    CIEWndAx& owner_;
  };

  void ConnectSink();
  void DisconnectSink();
  void OnDocumentComplete(const DISPPARAMS* params);
  void OnDownAntiVirus(const DISPPARAMS* params);
  HWND HostParent() const { return host_ ? ::GetParent(host_.get()) : nullptr; }

  fw::Window host_;
  fw::ComPtr<IWebBrowser2> browser_;
  LONG refs_ = 1;
  std::wstring lastAddress_;
  BrowserEvents sink_;
  fw::ComPtr<IConnectionPoint> connection_;
  DWORD cookie_ = 0;
};

}  // namespace dialogs
