/*
 * Keeps the data file's plug-ins together with what has happened to them, cleaned, trusted or
 * untrusted. Load reads the data once, takes the starting states from it and lets the .state file
 * beside it override them. Clean, Trust and Untrust change a state in memory and then have
 * SaveState write the file again. The methods that take a type or plug-in index don't check it, so
 * they need a successful Load first. LoadState and SaveState rely on their callers to hold the
 * lock.
 */
#include "suite/sorvane/DataModel.h"

#include "suite/sorvane/Text.h"

namespace sorvane {

bool DataModel::Load() {
  std::lock_guard lock(mutex());
  if (tried_) return loaded_;
  // Set before any work, so a failed load is not repeated: later calls return loaded_, which is
  // still false.
  tried_ = true;
  std::string bytes;
  std::wstring error;
  // A missing path or unreadable file fails without a log line, unlike a file that cannot be
  // parsed.
  if (dataPath_.empty() || !ReadFileBytes(dataPath_, &bytes)) return false;
  if (!ParseData(FromUtf8(bytes), &data_, &error)) {
    AppendLine(dataPath_ + L".log", L"Initialise failed: " + error);
    return false;
  }
  // states_ runs parallel to data_.plugins: the same index means the same plug-in in both.
  states_.resize(data_.plugins.size());
  for (size_t i = 0; i < data_.plugins.size(); ++i) {
    states_[i].trusted = data_.plugins[i].trusted;
    states_[i].trustTime = data_.plugins[i].trustTime;
  }
  // Comes after the defaults are copied, so a saved state wins over the data file.
  LoadState();
  loaded_ = true;
  return true;
}

// State lines: "<key>=cleaned", "<key>=trusted YYYY-MM-DD HH:MM:SS" or "<key>=untrusted". A key
// the data no longer has is ignored.
void DataModel::LoadState() {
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
        // Starting from an empty State drops any trust the data file gave.
        s = State{};
        s.cleaned = true;
      } else if (value == L"untrusted") {
        s = State{};
      } else if (value.rfind(L"trusted ", 0) == 0 && ParseTime(value.substr(8), &s.trustTime)) {
        // Searching from position 0 accepts the word just at the start of the value, and 8 is the
        // length of "trusted " with its space. A line whose time does not parse never gets here.
        s.cleaned = false;
        s.trusted = true;
      }
    }
  }
}

// Writes every plug-in, not just the changed one. After the first save the Trusted values in the
// data file no longer count for the keys listed here.
void DataModel::SaveState() {
  std::wstring text = L"# What has happened to the plug-ins of " + dataPath_ + L"; delete this file to start afresh.\r\n";
  for (size_t i = 0; i < data_.plugins.size(); ++i) {
    const State& s = states_[i];
    text += data_.plugins[i].key + L"=";
    // Cleaned is tested first, matching the query methods, where it outranks trust.
    if (s.cleaned)
      text += L"cleaned";
    else if (s.trusted)
      text += L"trusted " + FormatTime(s.trustTime);
    else
      text += L"untrusted";
    text += L"\r\n";
  }
  // A failed write is logged but not reported to the caller. The change still holds in memory
  // until the process ends.
  if (!ReplaceFileBytes(dataPath_ + L".state", ToUtf8(text))) Record(L"SaveState failed");
}

std::vector<size_t> DataModel::Present(int type) {
  std::lock_guard lock(mutex());
  std::vector<size_t> result;
  // State belongs to the plug-in, not the type, so one cleaned through one type vanishes from each
  // type that lists it.
  for (size_t plugin : data_.types[type].plugins)
    if (!states_[plugin].cleaned) result.push_back(plugin);
  return result;
}

std::vector<size_t> DataModel::Trusted(int type) {
  std::lock_guard lock(mutex());
  std::vector<size_t> result;
  for (size_t plugin : data_.types[type].plugins)
    if (!states_[plugin].cleaned && states_[plugin].trusted) result.push_back(plugin);
  return result;
}

bool DataModel::Clean(size_t plugin) {
  std::lock_guard lock(mutex());
  // The data file can make this step fail on purpose, and then no state changes. The same goes for
  // trustFails and untrustFails below.
  if (data_.plugins[plugin].cleanFails) return false;
  states_[plugin] = State{};
  states_[plugin].cleaned = true;
  SaveState();
  return true;
}

bool DataModel::Trust(size_t plugin) {
  std::lock_guard lock(mutex());
  if (data_.plugins[plugin].trustFails || states_[plugin].cleaned) return false;
  states_[plugin].trusted = true;
  // Trusting a plug-in again renews its time.
  GetLocalTime(&states_[plugin].trustTime);
  SaveState();
  return true;
}

bool DataModel::Untrust(size_t plugin) {
  std::lock_guard lock(mutex());
  if (data_.plugins[plugin].untrustFails) return false;
  // Nothing to change, so it succeeds without rewriting the file. A cleaned plug-in ends here too,
  // since Clean removed its trust.
  if (!states_[plugin].trusted) return true;
  states_[plugin].trusted = false;
  SaveState();
  return true;
}

bool DataModel::IsTrusted(size_t plugin) {
  std::lock_guard lock(mutex());
  return states_[plugin].trusted && !states_[plugin].cleaned;
}

bool DataModel::TrustTime(size_t plugin, SYSTEMTIME* time) {
  std::lock_guard lock(mutex());
  // When false is returned, time is left untouched.
  if (!states_[plugin].trusted || states_[plugin].cleaned) return false;
  *time = states_[plugin].trustTime;
  return true;
}

void DataModel::Record(const std::wstring& line) {
  if (!dataPath_.empty()) AppendLine(dataPath_ + L".log", line);
}

}  // namespace sorvane
