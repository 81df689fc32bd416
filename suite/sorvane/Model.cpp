#include "suite/sorvane/Model.h"

#include "suite/sorvane/Objects.h"
#include "suite/sorvane/Text.h"

extern HMODULE g_sorvaneModule;

namespace sorvane {

std::wstring DataPath() {
  wchar_t path[MAX_PATH] = {};
  DWORD n = GetEnvironmentVariableW(L"SORVANE_DATA", path, MAX_PATH);
  if (n > 0 && n < MAX_PATH) return std::wstring(path, n);
  n = GetModuleFileNameW(g_sorvaneModule, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return {};
  std::wstring module(path, n);
  return module.substr(0, module.find_last_of(L'\\')) + L"\\sorvane\\plugins.txt";
}

Model::Model() : logUpload_(std::make_unique<LogUploadObject>(this)) {}

Model::~Model() = default;

bool Model::Load() {
  std::lock_guard lock(mutex_);
  if (tried_) return loaded_;
  tried_ = true;
  dataPath_ = DataPath();
  std::string bytes;
  std::wstring error;
  if (dataPath_.empty() || !ReadFileBytes(dataPath_, &bytes)) return false;
  if (!ParseData(FromUtf8(bytes), &data_, &error)) {
    AppendLine(dataPath_ + L".log", L"Initialise failed: " + error);
    return false;
  }
  states_.resize(data_.plugins.size());
  for (size_t i = 0; i < data_.plugins.size(); ++i) {
    states_[i].trusted = data_.plugins[i].trusted;
    states_[i].trustTime = data_.plugins[i].trustTime;
  }
  LoadState();
  typeCache_.assign(data_.types.size(), nullptr);
  entryCache_.assign(data_.plugins.size(), nullptr);
  safeEntries_.resize(data_.plugins.size());
  loaded_ = true;
  return true;
}

// State lines: "<key>=cleaned", "<key>=trusted YYYY-MM-DD HH:MM:SS" or "<key>=untrusted". A key
// the data no longer has is ignored.
void Model::LoadState() {
  std::string bytes;
  if (!ReadFileBytes(dataPath_ + L".state", &bytes)) return;
  std::wstring text = FromUtf8(bytes);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos) end = text.size();
    std::wstring line = Trim(text.substr(start, end - start));
    start = end + 1;
    size_t eq = line.find(L'=');
    if (line.empty() || line[0] == L'#' || eq == std::wstring::npos) continue;
    std::wstring key = line.substr(0, eq);
    std::wstring value = line.substr(eq + 1);
    for (size_t i = 0; i < data_.plugins.size(); ++i) {
      if (data_.plugins[i].key != key) continue;
      State& s = states_[i];
      if (value == L"cleaned") {
        s = State{};
        s.cleaned = true;
      } else if (value == L"untrusted") {
        s = State{};
      } else if (value.rfind(L"trusted ", 0) == 0 && ParseTime(value.substr(8), &s.trustTime)) {
        s.cleaned = false;
        s.trusted = true;
      }
    }
  }
}

void Model::SaveState() {
  std::wstring text = L"# What has happened to the plug-ins of " + dataPath_ + L"; delete this file to start afresh.\r\n";
  for (size_t i = 0; i < data_.plugins.size(); ++i) {
    const State& s = states_[i];
    text += data_.plugins[i].key + L"=";
    if (s.cleaned)
      text += L"cleaned";
    else if (s.trusted)
      text += L"trusted " + FormatTime(s.trustTime);
    else
      text += L"untrusted";
    text += L"\r\n";
  }
  if (!ReplaceFileBytes(dataPath_ + L".state", ToUtf8(text))) Record(L"SaveState failed");
}

TypeObject* Model::AcquireType(int index) {
  std::lock_guard lock(mutex_);
  if (!loaded_ || index < 0 || index >= static_cast<int>(typeCache_.size())) return nullptr;
  TypeObject*& cached = typeCache_[index];
  if (cached) {
    cached->AddRef();
    return cached;
  }
  cached = new (std::nothrow) TypeObject(shared_from_this(), index);
  return cached;
}

EntryObject* Model::AcquireEntry(size_t plugin) {
  std::lock_guard lock(mutex_);
  if (!loaded_ || plugin >= entryCache_.size()) return nullptr;
  EntryObject*& cached = entryCache_[plugin];
  if (cached) {
    cached->AddRef();
    return cached;
  }
  cached = new (std::nothrow) EntryObject(shared_from_this(), plugin);
  return cached;
}

void Model::Forget(TypeObject* type, int index) {
  if (index >= 0 && index < static_cast<int>(typeCache_.size()) && typeCache_[index] == type) typeCache_[index] = nullptr;
}

void Model::Forget(EntryObject* entry, size_t plugin) {
  if (plugin < entryCache_.size() && entryCache_[plugin] == entry) entryCache_[plugin] = nullptr;
}

void Model::ResetCache() {
  std::lock_guard lock(mutex_);
  typeCache_.assign(typeCache_.size(), nullptr);
  entryCache_.assign(entryCache_.size(), nullptr);
}

SafeEntryObject* Model::SafeEntry(size_t plugin) {
  std::lock_guard lock(mutex_);
  if (plugin >= safeEntries_.size()) return nullptr;
  if (!safeEntries_[plugin]) safeEntries_[plugin] = std::make_unique<SafeEntryObject>(this, plugin);
  return safeEntries_[plugin].get();
}

std::vector<size_t> Model::Present(int type) {
  std::lock_guard lock(mutex_);
  std::vector<size_t> result;
  for (size_t plugin : data_.types[type].plugins)
    if (!states_[plugin].cleaned) result.push_back(plugin);
  return result;
}

std::vector<size_t> Model::Trusted(int type) {
  std::lock_guard lock(mutex_);
  std::vector<size_t> result;
  for (size_t plugin : data_.types[type].plugins)
    if (!states_[plugin].cleaned && states_[plugin].trusted) result.push_back(plugin);
  return result;
}

bool Model::Clean(size_t plugin) {
  std::lock_guard lock(mutex_);
  if (data_.plugins[plugin].cleanFails) return false;
  states_[plugin] = State{};
  states_[plugin].cleaned = true;
  SaveState();
  return true;
}

bool Model::Trust(size_t plugin) {
  std::lock_guard lock(mutex_);
  if (data_.plugins[plugin].trustFails || states_[plugin].cleaned) return false;
  states_[plugin].trusted = true;
  GetLocalTime(&states_[plugin].trustTime);
  SaveState();
  return true;
}

bool Model::Untrust(size_t plugin) {
  std::lock_guard lock(mutex_);
  if (data_.plugins[plugin].untrustFails) return false;
  if (!states_[plugin].trusted) return true;
  states_[plugin].trusted = false;
  SaveState();
  return true;
}

bool Model::IsTrusted(size_t plugin) {
  std::lock_guard lock(mutex_);
  return states_[plugin].trusted && !states_[plugin].cleaned;
}

bool Model::TrustTime(size_t plugin, SYSTEMTIME* time) {
  std::lock_guard lock(mutex_);
  if (!states_[plugin].trusted || states_[plugin].cleaned) return false;
  *time = states_[plugin].trustTime;
  return true;
}

void Model::Record(const std::wstring& line) {
  std::wstring path = dataPath_.empty() ? DataPath() : dataPath_;
  if (!path.empty()) AppendLine(path + L".log", line);
}

}  // namespace sorvane
