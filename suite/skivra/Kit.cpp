// The kit's three entry objects, its exports and its module entry point.
#include <map>
#include <new>
#include <mutex>

#include "contracts/Skivra.h"
#include "suite/skivra/Caption.h"
#include "suite/skivra/HyperLink.h"
#include "suite/skivra/Image.h"
#include "suite/skivra/KitPaths.h"
#include "suite/skivra/Layout.h"
#include "suite/skivra/MessageDialog.h"
#include "suite/skivra/Package.h"
#include "suite/skivra/Providers.h"
#include "suite/skivra/Reserved.h"
#include "suite/skivra/Skin.h"
#include "suite/skivra/SkivraQuery.h"
#include "suite/skivra/XmlDocument.h"

namespace skivra {
namespace {

// What the suite told the kit about its windows: page registration and skinning requests.
class WindowRecords {
 public:
  // The values of a window not yet heard of: -1 means that no skinning was requested.
  struct Entry {
    bool registeredPage = false;
    int skinKind = -1;
    int skinCalls = 0;
  };

  void RegisterPage(HWND window) { Update(window, [](Entry& e) { e.registeredPage = true; }); }
  void Skin(HWND window, int kind) {
    Update(window, [kind](Entry& e) {
      // The last kind wins while the calls add up: requests for kinds 2 and 5 leave kind 5 and a
      // count of 2.
      e.skinKind = kind;
      ++e.skinCalls;
    });
  }
  // Copies the entry out under the lock, so the caller can read it while other threads go on
  // recording.
  bool Get(HWND window, Entry* out) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(window);
    if (it == entries_.end()) return false;
    *out = it->second;
    return true;
  }

 private:
  // Cleaning up, finding or creating the entry and changing it happen under one lock. Each call
  // walks the whole table, which in return does not pile up entries of destroyed windows.
  template <typename Change>
  void Update(HWND window, Change change) {
    std::lock_guard lock(mutex_);
    // Handles of destroyed windows are reused by new ones: forget them before recording.
    for (auto it = entries_.begin(); it != entries_.end();) it = IsWindow(it->first) ? std::next(it) : entries_.erase(it);
    change(entries_[window]);
  }

  std::mutex mutex_;
  std::map<HWND, Entry> entries_;
};

WindowRecords g_records;
// Set by SetResourceModule and handed back by Skivra_QueryResourceModule. No reference is taken on
// the module.
HMODULE g_resourceModule = nullptr;
KitFonts g_fonts;
KitPictures g_pictures;
KitPackage g_package;

// The first entry object. It keeps no data of its own: its methods check or default their
// arguments and pass the work on to the globals above or to the kit's other classes. The numbers
// of the reserved slots count on through the real methods, so RegisterPage, after 0 and 1, stands
// at place 2.
class Kit final : public ISkivra {
 public:
  KIT_RESERVED(0)
  KIT_RESERVED(1)
  int CONTRACT_CALL RegisterPage(HWND page) override {
    // Handles that are not windows are refused before they reach the records.
    if (!IsWindow(page)) return 0;
    g_records.RegisterPage(page);
    return 1;
  }
  KIT_RESERVED(3)
  // Skinning is presentation only; the stand-in keeps the system's look and records the request.
  int CONTRACT_CALL SkinWindow(HWND window, int kind) override {
    if (!IsWindow(window)) return 0;
    g_records.Skin(window, kind);
    return 1;
  }
  int CONTRACT_CALL SetResourceModule(HMODULE module) override {
    g_resourceModule = module;
    return 1;
  }
  KIT_RESERVED(6)
  IKitLayout* CONTRACT_CALL GetLayout(HWND window) override { return KitLayout::For(window); }
  // The result is an HRESULT in an int: 0 is success here, unlike the methods around it, which
  // return 1 for success and 0 for failure. On E_FAIL the out pointer has been set to null.
  int CONTRACT_CALL GetSkinObject(HWND window, int kind, IKitSkin** out) override {
    if (!out) return E_POINTER;
    *out = SkinObject::For(window, kind);
    return *out ? 0 : E_FAIL;
  }
  KIT_RESERVED(9)
  KIT_RESERVED(10)
  KIT_RESERVED(11)
  IKitFonts* CONTRACT_CALL GetFonts() override { return &g_fonts; }
  IKitPictures* CONTRACT_CALL GetPictures() override { return &g_pictures; }
  // Null text and caption become empty strings. The false in the third place is what differs from
  // MessageBoxMarked, which passes true there.
  int CONTRACT_CALL ShowMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, int style) override {
    return RunMessageDialog({owner, text ? text : L"", false, caption ? caption : L"", StandardButtons(style), style});
  }
  // Like ShowMessageBox, but the buttons come from the caller's array of count records instead of
  // from the style.
  int CONTRACT_CALL MessageBoxButtons(HWND owner, const wchar_t* text, const wchar_t* caption, int count,
                                      const KitButton* buttons, int style) override {
    return RunMessageDialog(
        {owner, text ? text : L"", false, caption ? caption : L"", ButtonsFromRecords(count, buttons), style});
  }
  KIT_RESERVED(16)
  KIT_RESERVED(17)
  KIT_RESERVED(18)
  KIT_RESERVED(19)
  KIT_RESERVED(20)
  IKitImage* CONTRACT_CALL CreateImage() override { return new (std::nothrow) KitImage; }
  // Takes only images made by CreateImage, because the object is deleted as a KitImage. The
  // caller's pointer is set to null, so a second call with the same variable does nothing.
  void CONTRACT_CALL ReleaseImage(IKitImage** image) override {
    if (!image || !*image) return;
    delete static_cast<KitImage*>(*image);
    *image = nullptr;
  }
  KIT_RESERVED(23)
  KIT_RESERVED(24)
  KIT_RESERVED(25)
  KIT_RESERVED(26)
  IKitPackage* CONTRACT_CALL GetPackage() override { return &g_package; }
  KIT_RESERVED(28)
  KIT_RESERVED(29)
  HRESULT CONTRACT_CALL CreateXmlDocument(IXMLDOMDocument** out) override { return CreateSafeXmlDocument(out); }
};

// The 33 placeholder slots that the second and third entry objects share.
template <typename Entry>
class Reserved33 : public Entry {
 public:
  // These take the places 0 to 32, so the first method a derived class adds stands at 33.
  KIT_RESERVED(0) KIT_RESERVED(1) KIT_RESERVED(2) KIT_RESERVED(3) KIT_RESERVED(4) KIT_RESERVED(5)
  KIT_RESERVED(6) KIT_RESERVED(7) KIT_RESERVED(8) KIT_RESERVED(9) KIT_RESERVED(10) KIT_RESERVED(11)
  KIT_RESERVED(12) KIT_RESERVED(13) KIT_RESERVED(14) KIT_RESERVED(15) KIT_RESERVED(16) KIT_RESERVED(17)
  KIT_RESERVED(18) KIT_RESERVED(19) KIT_RESERVED(20) KIT_RESERVED(21) KIT_RESERVED(22) KIT_RESERVED(23)
  KIT_RESERVED(24) KIT_RESERVED(25) KIT_RESERVED(26) KIT_RESERVED(27) KIT_RESERVED(28) KIT_RESERVED(29)
  KIT_RESERVED(30) KIT_RESERVED(31) KIT_RESERVED(32)
};

class Kit2 final : public Reserved33<ISkivra2> {
 public:
  // Null when memory runs out. The caption keeps a pointer to the shared fonts and ends through
  // its own Release, which deletes it.
  IKitCaption* CONTRACT_CALL CreateCaption() override { return new (std::nothrow) KitCaption(&g_fonts); }
};

class Kit3 final : public Reserved33<ISkivra3> {
 public:
  // Three more placeholders after the shared 33 put MessageBoxMarked at place 36.
  KIT_RESERVED(33) KIT_RESERVED(34) KIT_RESERVED(35)
  int CONTRACT_CALL MessageBoxMarked(HWND owner, const wchar_t* text, const wchar_t* caption, int count,
                                     const KitButton* buttons, int style) override {
    return RunMessageDialog(
        {owner, text ? text : L"", true, caption ? caption : L"", ButtonsFromRecords(count, buttons), style});
  }
};

// One object of each kind serves the whole process. Callers get plain pointers to them, must not
// delete them, and must not use them once the module is unloaded.
Kit g_kit;
Kit2 g_kit2;
Kit3 g_kit3;

// The class is registered when the module loads; this repeats it (harmlessly) for a process in which
// that registration failed.
void EnsureClasses() { RegisterHyperLinkClass(KitModule()); }

}  // namespace
}  // namespace skivra

using namespace skivra;

extern "C" {

// Returns the same object on every call, after making sure that the link class is registered; the
// two functions below work alike.
ISkivra* __stdcall GetSkivra() {
  EnsureClasses();
  return &g_kit;
}

ISkivra2* __stdcall GetSkivra2() {
  EnsureClasses();
  return &g_kit2;
}

ISkivra3* __stdcall GetSkivra3() {
  EnsureClasses();
  return &g_kit3;
}

// Gathers what is known about a window from three sources: the records, its settings object and
// its rich title object. The record is first reset, then each source fills in its own fields, and
// the result is 1 when at least one of them knew the window. With a null out it returns 0 and
// looks nothing up.
int __stdcall Skivra_QueryWindow(HWND window, SkivraWindowRecord* out) {
  if (!out) return 0;
  *out = SkivraWindowRecord{};
  // These three start at -1 and not 0, so that an unset value can be told from a zero that was
  // really set.
  out->skinKind = -1;
  out->value = -1;
  out->flag = -1;
  bool known = false;
  WindowRecords::Entry entry;
  if (g_records.Get(window, &entry)) {
    known = true;
    // The entry is a private copy, so no lock is held here.
    out->registeredPage = entry.registeredPage;
    out->skinKind = entry.skinKind;
    out->skinCalls = entry.skinCalls;
  }
  if (const SkinObject* settings = SkinObject::Find(window, kSkinSettings)) {
    known = true;
    const SkinState& s = settings->state();
    out->hasSettings = 1;
    out->value = s.value;
    out->flag = s.flag;
    out->hasColour = s.hasColour;
    out->colour = s.colour;
    out->hasMargins = s.hasMargins;
    for (int i = 0; i < 4; ++i) out->margins[i] = s.margins[i];
  }
  // The cast relies on the object kept under kSkinRichTitle being a RichTitle; a change to what is
  // stored under that kind must change this too.
  if (const auto* title = static_cast<const RichTitle*>(SkinObject::Find(window, kSkinRichTitle))) {
    known = true;
    out->hasRichTitle = 1;
    out->richMode = title->rich();
  }
  return known ? 1 : 0;
}

HMODULE __stdcall Skivra_QueryResourceModule() { return g_resourceModule; }

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    // Comes first, so that the module handle is already there for everything that asks KitModule
    // later.
    SetKitModule(instance);
    // The entry point does nothing for threads, so their notifications are turned off.
    DisableThreadLibraryCalls(instance);
    // A class registration is safe under the loader lock (user32 is loaded: the kit links it), and the
    // suite's dialog templates may use the class before anyone calls into the kit.
    RegisterHyperLinkClass(instance);
  } else if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
    // Only for an unload by FreeLibrary, where reserved is null: the class points to a procedure
    // in this module and must not outlive it. When the process ends, reserved is not null and the
    // system cleans up.
    UnregisterHyperLinkClass(instance);
  }
  return TRUE;
}

}  // extern "C"
