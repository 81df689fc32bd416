/*
 * Runs the web browser control inside a child window and links it to the window's parent.
 * CreateHost must come first, then CreateBrowser, which fills the host, registers this object as
 * the UI handler and subscribes the event sink; Navigate fails while there is no browser. Script
 * calls come in through GetExternal and Invoke, browser events through the nested sink, and the
 * ones that matter leave as window messages to the parent. Destroy takes the parts down again,
 * events first.
 */
#include "dialogs/IEWndAx.h"

#include <exdispid.h>
#include <mshtmhst.h>

#include "dialogs/AxHostWindow.h"

namespace dialogs {
namespace {

constexpr wchar_t kBrowserProgId[] = L"Shell.Explorer";

struct ExternalMethod {
  const wchar_t* name;
  DISPID id;
};
constexpr ExternalMethod kExternalMethods[] = {
    {L"ExternalCommand", kDispExternalCommand},
    {L"RegisterUserResult", kDispRegisterUserResult},
    {L"WowCallInterface", kDispWowCallInterface},
    {L"VirusSaveKey", kDispVirusSaveKey},
    {L"postreport", kDispPostReport},
    {L"ExecuteVirusCommand", kDispExecuteVirusCommand},
    {L"GetReportPath", kDispGetReportPath},
    {L"DownAntiVirus", kDispDownAntiVirus},
};

// Argument `index` in script order (the dispatch parameters hold them last to first); null when the
// script passed fewer.
const VARIANT* ScriptArgument(const DISPPARAMS* params, UINT index) {
  if (!params || !params->rgvarg || index >= params->cArgs) return nullptr;
  // With three arguments, index 0 reads rgvarg[2] and index 2 reads rgvarg[0]. The range check
  // above keeps this unsigned subtraction from wrapping.
  return &params->rgvarg[params->cArgs - 1 - index];
}

bool ToInt(const VARIANT* value, LONG& out) {
  if (!value) return false;
  fw::Variant converted;
  // Converts rather than demanding an integer, so a script may pass the text "12" and get 12. On
  // failure `out` keeps its value.
  if (FAILED(::VariantChangeType(converted.get(), const_cast<VARIANT*>(value), 0, VT_I4))) return false;
  out = V_I4(converted.get());
  return true;
}

// Returns a borrowed pointer: no reference is added, so it is valid only as long as the variant
// holds the object. By-reference variants are followed, a variant inside a variant by recursion,
// and a null reference ends as null.
IUnknown* ObjectOf(const VARIANT* value) {
  if (!value) return nullptr;
  switch (V_VT(value)) {
    case VT_DISPATCH:
      return V_DISPATCH(value);
    case VT_UNKNOWN:
      return V_UNKNOWN(value);
    case VT_DISPATCH | VT_BYREF:
      return V_DISPATCHREF(value) ? *V_DISPATCHREF(value) : nullptr;
    case VT_UNKNOWN | VT_BYREF:
      return V_UNKNOWNREF(value) ? *V_UNKNOWNREF(value) : nullptr;
    case VT_VARIANT | VT_BYREF:
      return ObjectOf(V_VARIANTREF(value));
    default:
      return nullptr;
  }
}

// COM identity: two interface pointers belong to one object when their IUnknowns are the same.
bool SameObject(IUnknown* a, IUnknown* b) {
  if (!a || !b) return false;
  fw::ComPtr<IUnknown> ua, ub;
  if (FAILED(a->QueryInterface(IID_IUnknown, ua.put_void())) || FAILED(b->QueryInterface(IID_IUnknown, ub.put_void())))
    return false;
  return ua.get() == ub.get();
}

// Late-bound read: the name is resolved to an id, the property is fetched and its value converted
// to text. `out` is written only on success, and a null string counts as empty text.
bool ReadTextProperty(IDispatch* object, const wchar_t* name, std::wstring& out) {
  DISPID id = DISPID_UNKNOWN;
  auto* names = const_cast<LPOLESTR>(name);
  if (FAILED(object->GetIDsOfNames(IID_NULL, &names, 1, LOCALE_USER_DEFAULT, &id))) return false;
  DISPPARAMS none{};
  fw::Variant value;
  if (FAILED(object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, value.get(), nullptr,
                            nullptr)))
    return false;
  fw::Variant text;
  if (FAILED(::VariantChangeType(text.get(), value.get(), 0, VT_BSTR))) return false;
  out = V_BSTR(text.get()) ? V_BSTR(text.get()) : L"";
  return true;
}

}  // namespace

// Ignores case, so "externalcommand" finds the same id as "ExternalCommand".
DISPID ExternalDispIdOf(const wchar_t* name) {
  if (!name) return DISPID_UNKNOWN;
  for (const ExternalMethod& m : kExternalMethods)
    if (_wcsicmp(m.name, name) == 0) return m.id;
  return DISPID_UNKNOWN;
}

// Both properties must read and match: an input of type "password" gives false, and so does an
// object without a "type". The tag is compared without case because HTML documents report it as
// "INPUT".
bool IsTextBoxContextMenu(DWORD menuId, IDispatch* objectHit) {
  if (menuId != CONTEXT_MENU_CONTROL || !objectHit) return false;
  std::wstring tag, type;
  return ReadTextProperty(objectHit, L"tagName", tag) && _wcsicmp(tag.c_str(), L"input") == 0 &&
         ReadTextProperty(objectHit, L"type", type) && _wcsicmp(type.c_str(), L"text") == 0;
}

CIEWndAx::CIEWndAx() : sink_(*this) {}

// Also runs after an explicit Destroy; the members are already reset by then, so nothing is
// unadvised twice.
CIEWndAx::~CIEWndAx() { Destroy(); }

bool CIEWndAx::CreateHost(HWND parent, const RECT& rect) {
  host_.reset(CreateBrowserHostWindow(parent, rect, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN));
  return static_cast<bool>(host_);
}

bool CIEWndAx::CreateBrowser() {
  fw::ComPtr<IUnknown> control;
  if (FAILED(AxCreateControl(host_.get(), kBrowserProgId, control.put())) || !control) return false;
  browser_ = control.query<IWebBrowser2>(IID_IWebBrowser2);
  // Handler and sink are attached before the caller can navigate, so the first document already
  // has them.
  AxSetExternalUIHandler(host_.get(), this);
  ConnectSink();
  return true;
}

HRESULT CIEWndAx::Navigate(const std::wstring& address) {
  if (!browser_) return E_FAIL;
  fw::Bstr url(address.c_str());
  fw::Variant flags, target, postData, headers;
  return browser_->Navigate(url.get(), flags.get(), target.get(), postData.get(), headers.get());
}

void CIEWndAx::Destroy() {
  // The subscription ends while the browser still exists; the host window, which contains the
  // control, goes last.
  DisconnectSink();
  browser_.reset();
  host_.reset();
}

void CIEWndAx::ConnectSink() {
  auto container = browser_.query<IConnectionPointContainer>(IID_IConnectionPointContainer);
  if (!container) return;
  fw::ComPtr<IConnectionPoint> point;
  if (FAILED(container->FindConnectionPoint(DIID_DWebBrowserEvents2, point.put())) || !point) return;
  DWORD cookie = 0;
  if (FAILED(point->Advise(&sink_, &cookie))) return;
  // Stored only after Advise succeeded, so a set connection_ means that cookie_ is valid for
  // Unadvise.
  connection_ = point;
  cookie_ = cookie;
}

void CIEWndAx::DisconnectSink() {
  if (connection_) connection_->Unadvise(cookie_);
  connection_.reset();
  cookie_ = 0;
}

// ---- IUnknown

HRESULT CIEWndAx::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // One pointer serves all three identifiers, because IDocHostUIHandlerDispatch derives from
  // IDispatch and that from IUnknown.
  if (iid != IID_IUnknown && iid != IID_IDispatch && iid != IID_IDocHostUIHandlerDispatch) return E_NOINTERFACE;
  *out = static_cast<IDocHostUIHandlerDispatch*>(this);
  AddRef();
  return S_OK;
}

ULONG CIEWndAx::AddRef() { return static_cast<ULONG>(::InterlockedIncrement(&refs_)); }

// Reaching zero deletes nothing: the object belongs to whoever declared it, as the vote dialog
// does with its member. References held by the control do not prolong its life.
ULONG CIEWndAx::Release() { return static_cast<ULONG>(::InterlockedDecrement(&refs_)); }

// ---- IDispatch: window.external

HRESULT CIEWndAx::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT CIEWndAx::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

HRESULT CIEWndAx::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (!ids || (count && !names)) return E_POINTER;
  // An unlisted name gets DISPID_UNKNOWN while the call still succeeds; Invoke with that id falls
  // into its default branch.
  for (UINT i = 0; i < count; ++i) ids[i] = ExternalDispIdOf(names[i]);
  return S_OK;
}

HRESULT CIEWndAx::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*, UINT*) {
  switch (id) {
    case kDispGetReportPath:
      if (result) {
        ::VariantInit(result);
        V_VT(result) = VT_BSTR;
        // The string passes to the caller, who frees it. Without a result pointer none is
        // allocated, so none can leak.
        V_BSTR(result) = ::SysAllocString(L"");
      }
      break;
    case kDispDownAntiVirus:
      OnDownAntiVirus(params);
      break;
    default:
      // The other listed methods have no effect; unlisted ones are ignored without an error.
      break;
  }
  return S_OK;
}

void CIEWndAx::OnDownAntiVirus(const DISPPARAMS* params) {
  LONG number = 0;
  // The number is the second script argument: for a call with ("a", 7), index 1 reads rgvarg[0]
  // and yields 7. If it is missing or not convertible, nothing is posted.
  if (!ToInt(ScriptArgument(params, 1), number)) return;
  // Posted, not sent, so the script call returns without waiting for the parent to act.
  if (HWND parent = HostParent()) ::PostMessageW(parent, kMsgVoteDownAntiVirus, static_cast<WPARAM>(number), 0);
}

// ---- IDocHostUIHandlerDispatch

HRESULT CIEWndAx::ShowContextMenu(DWORD id, DWORD, DWORD, IUnknown*, IDispatch* objectHit, HRESULT* result) {
  // Failing here leaves text boxes their default menu; the S_OK below claims the request as
  // handled, which suppresses the menu everywhere else.
  if (IsTextBoxContextMenu(id, objectHit)) return E_NOTIMPL;
  if (result) *result = S_OK;
  return S_OK;
}

HRESULT CIEWndAx::GetHostInfo(DWORD* flags, DWORD*) {
  // The flags are in and out: the host's bits are kept and kHostFlags is added to them, so the
  // caller must pass an initialised value.
  if (!flags) return E_POINTER;
  *flags |= kHostFlags;
  return S_OK;
}

HRESULT CIEWndAx::ShowUI(DWORD, IUnknown*, IUnknown*, IUnknown*, IUnknown*, HRESULT*) { return E_NOTIMPL; }

HRESULT CIEWndAx::TranslateAccelerator(DWORD_PTR, DWORD, DWORD_PTR, DWORD_PTR, BSTR, DWORD, HRESULT*) {
  return E_NOTIMPL;
}

HRESULT CIEWndAx::GetOptionKeyPath(BSTR* key, DWORD) {
  // Cleared although the call fails, so the caller never reads an uninitialised pointer; the other
  // declining methods with an out pointer do the same.
  if (key) *key = nullptr;
  return E_NOTIMPL;
}

HRESULT CIEWndAx::GetDropTarget(IUnknown*, IUnknown** replacement) {
  if (replacement) *replacement = nullptr;
  return E_NOTIMPL;
}

HRESULT CIEWndAx::GetExternal(IDispatch** external) {
  if (!external) return E_POINTER;
  *external = static_cast<IDocHostUIHandlerDispatch*>(this);
  // The caller receives a counted reference, as COM requires for a returned interface, and will
  // release it.
  AddRef();
  return S_OK;
}

HRESULT CIEWndAx::TranslateUrl(DWORD, BSTR urlIn, BSTR* urlOut) {
  if (urlOut) *urlOut = nullptr;
  // Only notes the address; the failure returned below lets the navigation go on with the URL
  // unchanged.
  lastAddress_ = urlIn ? urlIn : L"";
  return E_NOTIMPL;
}

HRESULT CIEWndAx::FilterDataObject(IUnknown*, IUnknown** replacement) {
  if (replacement) *replacement = nullptr;
  return E_NOTIMPL;
}

// ---- DWebBrowserEvents2

HRESULT CIEWndAx::BrowserEvents::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // DWebBrowserEvents2 is a dispatch-only interface, so its events all arrive through Invoke and
  // the plain IDispatch pointer answers for it.
  if (iid != IID_IUnknown && iid != IID_IDispatch && iid != DIID_DWebBrowserEvents2) return E_NOINTERFACE;
  *out = static_cast<IDispatch*>(this);
  AddRef();
  return S_OK;
}

HRESULT CIEWndAx::BrowserEvents::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT CIEWndAx::BrowserEvents::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

HRESULT CIEWndAx::BrowserEvents::GetIDsOfNames(REFIID, LPOLESTR*, UINT count, LCID, DISPID* ids) {
  // Events are called by id, so no name is known here; the ids are still filled in for a caller
  // that ignores the error.
  for (UINT i = 0; ids && i < count; ++i) ids[i] = DISPID_UNKNOWN;
  return DISP_E_UNKNOWNNAME;
}

HRESULT CIEWndAx::BrowserEvents::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) {
  // A new window (DISPID_NEWWINDOW2) opens the browser's own way; everything else is ignored too.
  if (id == DISPID_DOCUMENTCOMPLETE) owner_.OnDocumentComplete(params);
  return S_OK;
}

void CIEWndAx::OnDocumentComplete(const DISPPARAMS* params) {
  // Frames complete too; only the top-level document, whose window object is the browser, counts.
  if (!browser_ || !SameObject(ObjectOf(ScriptArgument(params, 0)), browser_.get())) return;
  fw::Bstr location;
  if (FAILED(browser_->get_LocationURL(location.put()))) return;
  // Sent, not posted: the text belongs to `location` and is gone when this method returns, so the
  // parent must copy it while handling the message.
  if (HWND parent = HostParent())
    ::SendMessageW(parent, kMsgVoteDocumentComplete, 0, reinterpret_cast<LPARAM>(location.c_str()));
}

}  // namespace dialogs
