/*
 * Loads and unloads the two engines and passes small requests on to the detection engine's
 * control. Init has to succeed first: until then SendText, Signal and UploadLog return E_FAIL.
 * Loading is all or nothing: a failed Init leaves nothing of the detection engine behind, so it
 * can be called again.
 */
#include "engine/Brambix.h"

#include <new>

#include "engine/ModuleFile.h"
#include "integrity/Integrity.h"

namespace {
constexpr int kEngineOption = 88;
constexpr int kRestartAccepted = 4;
}  // namespace

// The new object starts with a count of one, which belongs to the caller.
HRESULT CreateBrambix(IBrambix** out) {
  if (!out) return E_POINTER;
  *out = new (std::nothrow) Brambix();
  return *out ? S_OK : E_OUTOFMEMORY;
}

Brambix::~Brambix() {
  if (initialised_) {
    detail_.Unload();
    initialised_ = false;
  }
  UnloadDetectionEngine();
}

ULONG Brambix::AddRef() { return static_cast<ULONG>(++refCount_); }

ULONG Brambix::Release() {
  // Kept in a local because the member is gone after the delete.
  const int count = --refCount_;
  if (count == 0) delete this;
  return static_cast<ULONG>(count);
}

HRESULT Brambix::Init(const ModulePaths* paths) {
  if (initialised_) return S_OK;
  if (!paths) return E_FAIL;
  if (!LoadDetectionEngine(paths->folder[ModulePaths::kDetectionEngine])) return E_FAIL;
  if (!detail_.Load(paths->folder[ModulePaths::kDetailEngine])) {
    UnloadDetectionEngine();
    return E_FAIL;
  }
  initialised_ = true;
  return S_OK;
}

bool Brambix::LoadDetectionEngine(const wchar_t* folder) {
  UnloadDetectionEngine();
  std::wstring path;
  if (!engine::ModuleFilePath(folder, L"Sorvane.dll", &path)) return false;
  engineModule_.reset(integrity::LoadSiblingModule(path.c_str()));
  if (!engineModule_) return false;
  auto create = reinterpret_cast<AntiWare_CreatePluginControlFn>(
      ::GetProcAddress(engineModule_.get(), "AntiWare_CreatePluginControl"));
  if (create) control_.reset(create());
  if (!control_ || !control_->Initialise()) {
    UnloadDetectionEngine();
    return false;
  }
  control_->SetOption(kEngineOption);
  void* logUpload = nullptr;
  // Optional: without this interface loading still succeeds and only UploadLog fails.
  if (control_->QueryNamed(L"IAntiLogUpload", &logUpload) == 0) logUpload_ = static_cast<IAntiLogUpload*>(logUpload);
  return true;
}

// The order matters: cached entries and types go first, then the control, and the module last,
// because the engine's code must still be mapped while its objects are released.
void Brambix::UnloadDetectionEngine() {
  ReleaseCache();
  control_.reset();
  logUpload_ = nullptr;
  engineModule_.reset();
}

void Brambix::ReleaseCache() {
  seenEntries_.Clear();
  seenTypes_.Clear();
  if (control_) control_->ResetCache();
}

HRESULT Brambix::NotifyRestart(bool accepted) {
  if (control_) control_->SetRestartMode(accepted ? kRestartAccepted : 0);
  return S_OK;
}

HRESULT Brambix::Cancel() {
  // Only raises a flag that a running Scan or Clean polls; both clear it at their start, so a
  // cancel sent earlier is lost.
  cancel_.store(1, std::memory_order_relaxed);
  return S_OK;
}

HRESULT Brambix::GetReport(std::string* out) {
  if (out) *out = report_;
  return S_OK;
}

HRESULT Brambix::MakeReport(std::string* out) {
  // The detail engine's report export has no binary contract in this suite, so there is nothing
  // that could safely be called to fill the report text.
  if (out) *out = report_;
  return E_FAIL;
}

HRESULT Brambix::SendText(const std::wstring& text) {
  if (!control_) return E_FAIL;
  return control_->SendText(text.c_str(), static_cast<int>(text.size())) ? S_OK : E_FAIL;
}

HRESULT Brambix::Signal() {
  if (!control_) return E_FAIL;
  control_->Signal();
  return S_OK;
}

HRESULT Brambix::UploadLog(const char* text, int length) {
  if (!logUpload_) return E_FAIL;
  logUpload_->Upload(text, length);
  return S_OK;
}
