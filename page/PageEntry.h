#pragma once
// The page entry object that the host drives for the page's whole life.
#include "contracts/PageEntry.h"
#include <memory>

#include "dialog/DlgBrambix.h"
#include "dialog/TimerRegistry.h"

namespace page {

class CPageEntryBase : public IPageEntry {
 public:
  CPageEntryBase() = default;
  int CONTRACT_CALL Release() override;
  HWND CONTRACT_CALL GetWindow() override { return page_; }
  int CONTRACT_CALL Activate(int, int) override { return 1; }
  int CONTRACT_CALL Deactivate(int, int) override { return 1; }
  int CONTRACT_CALL QueryClose() override { return 1; }
  int CONTRACT_CALL Reserved1() override { return 0; }
  int CONTRACT_CALL Detach() override { return 1; }
  int CONTRACT_CALL Reserved2(int, int, int) override { return 0; }
  int CONTRACT_CALL ApplySkin(int) override { return 0; }
  void* CONTRACT_CALL Destroy(unsigned flags) override;
  HWND CONTRACT_CALL Create(HWND, IPageHost*) override { return nullptr; }

 protected:
  // Destroys the page window before the object goes.
  virtual void DestroyPageWindow();
  // Runs the object's destruction (the slot-9 destructor's body).
  virtual void DestroyMembers();
  virtual ~CPageEntryBase() = default;

  HWND parent_ = nullptr;
  HWND page_ = nullptr;
  IPageHost* host_ = nullptr;
};

class CBrambixPageEntry : public CPageEntryBase, public ICmdHandler {
 public:
  explicit CBrambixPageEntry(UIConfig& config) : dialog_(config) {}

  int CONTRACT_CALL Release() override;
  int CONTRACT_CALL Activate(int, int) override;
  int CONTRACT_CALL Deactivate(int, int) override;
  int CONTRACT_CALL QueryClose() override;
  int CONTRACT_CALL Detach() override;
  int CONTRACT_CALL ApplySkin(int) override;
  HWND CONTRACT_CALL Create(HWND parent, IPageHost* host) override;
  int CONTRACT_CALL OnCommand(const wchar_t* name, int, int) override;

  CDlgBrambix& Dialog() { return dialog_; }

 protected:
  void DestroyPageWindow() override;
  void DestroyMembers() override;

 private:
  // Finishes a release that could not wait: polls until no hand-over is being served, then waits
  // for the worker and frees the entry.
  class DeferredRelease : public FCTimerNotify {
   public:
    explicit DeferredRelease(CBrambixPageEntry* entry);
    void OnTimer() override;

   private:
    static constexpr UINT kPollMilliseconds = 20;
    static void Pinned();  // an address inside the module
    CBrambixPageEntry* entry_;
  };

  CDlgBrambix dialog_;
  std::unique_ptr<DeferredRelease> deferredRelease_;
};

}  // namespace page
