/*
 * Gives the engine tests real folders and files, a digest manifest, a loaded fake module and
 * registry values to work on. The manifest has one fixed place beside the test program, so each
 * WriteManifestFor replaces the list before it. It hashes the files as they are at that moment, so
 * they must be in place first, and a later ChangeOneByte makes file and manifest disagree. The
 * classes tie a folder, a module reference or a saved registry value to an object's lifetime and
 * give it up or put it back in the destructor.
 */
#include "tests/engine/EngineTestSupport.h"

#include <atomic>

#include "integrity/Sha256.h"
#include "tests/engine/fakes/FakeEngine.h"

#ifndef ENGINE_FAKES_DIR
#error ENGINE_FAKES_DIR names the folder of the fake modules
#endif

namespace enginetest {
namespace {
constexpr wchar_t kOrvScanKey[] = L"SOFTWARE\\Tessaly\\OrvScan";
// Together with the process id this keeps folder names apart, both within one run and between test
// programs running at once.
std::atomic<int> g_folderCount{0};
}  // namespace

std::wstring ExeFolder() {
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder = path;
  // Cuts at the last backslash and drops it: "C:\t\a.exe" gives "C:\t", so callers add their own
  // separator.
  return folder.substr(0, folder.find_last_of(L'\\'));
}

TempFolder::TempFolder(const std::wstring& parent) {
  std::wstring base = parent;
  if (base.empty()) {
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    base = temp;
    // GetTempPathW ends its result with a backslash, which would be doubled when the name is
    // appended.
    if (!base.empty() && base.back() == L'\\') base.pop_back();
  }
  path_ = base + L"\\engine-" + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(++g_folderCount);
  // Process ids are reused, so a folder left by an earlier run may bear this name; clearing it
  // ensures a fresh start.
  RemoveTree(path_);
  ::CreateDirectoryW(path_.c_str(), nullptr);
}

TempFolder::~TempFolder() { RemoveTree(path_); }

// Empties the folder depth first, because RemoveDirectoryW takes only empty folders. On a missing
// path the search fails and nothing is deleted.
void RemoveTree(const std::wstring& path) {
  WIN32_FIND_DATAW data;
  HANDLE find = ::FindFirstFileW((path + L"\\*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = data.cFileName;
      // Following these two entries would recurse into the same folder or climb to its parent.
      if (name == L"." || name == L"..") continue;
      const std::wstring child = path + L"\\" + name;
      // Files lose their attributes before deletion, since a read-only file cannot be deleted.
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(child);
      else {
        ::SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(child.c_str());
      }
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
  }
  ::RemoveDirectoryW(path.c_str());
}

bool FileExists(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  // The first test must stand apart: the failure value has all bits set, the directory bit among
  // them. A folder does not count as a file here.
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string ReadBytes(const std::wstring& path) {
  // Sharing for writing lets a file be read while another handle still has it open for writing.
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string bytes(::GetFileSize(file, nullptr), '\0');
  DWORD read = 0;
  if (!bytes.empty()) ::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
  ::CloseHandle(file);
  // Keeps just the bytes that arrived, so a failed read gives an empty string, the same as a
  // missing file.
  bytes.resize(read);
  return bytes;
}

bool WriteBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  // A short write counts as failure too.
  const bool ok = ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                  written == bytes.size();
  ::CloseHandle(file);
  return ok;
}

bool CopyTo(const std::wstring& from, const std::wstring& to) { return ::CopyFileW(from.c_str(), to.c_str(), FALSE) != 0; }

bool ChangeOneByte(const std::wstring& path) {
  std::string bytes = ReadBytes(path);
  // Only the first match changes, from 'D' to 'd', and the length stays the same. A file without
  // this text is left alone and reported as false.
  const size_t at = bytes.find("DOS mode");
  if (at == std::string::npos) return false;
  bytes[at] = 'd';
  return WriteBytes(path, bytes);
}

void WriteManifestFor(const std::vector<std::wstring>& files) {
  static const char* hex = "0123456789abcdef";
  std::string text;
  for (const std::wstring& file : files) {
    HANDLE handle = ::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // A file that cannot be opened or hashed is left out of the list without notice.
    if (handle == INVALID_HANDLE_VALUE) continue;
    integrity::Digest digest{};
    const bool ok = integrity::Sha256OfFile(handle, &digest);
    ::CloseHandle(handle);
    if (!ok) continue;
    for (unsigned char b : digest) {
      // High half first, so the byte 0xAF becomes "af".
      text += hex[b >> 4];
      text += hex[b & 15];
    }
    text += "  " + Utf8(file) + "\n";
  }
  WriteBytes(ExeFolder() + L"\\modules.sha256", text);
}

void RemoveManifest() { ::DeleteFileW((ExeFolder() + L"\\modules.sha256").c_str()); }

std::wstring FakeModule(const wchar_t* name) { return std::wstring(ENGINE_FAKES_DIR) + L"\\" + name; }

FakeSorvaneBinding::FakeSorvaneBinding(const std::wstring& path) {
  module_ = ::LoadLibraryW(path.c_str());
  if (!module_) return;
  using SetFactory = void(__stdcall*)(IAntiPluginControl*(__stdcall*)());
  auto set = reinterpret_cast<SetFactory>(::GetProcAddress(module_, "FakeSorvane_SetFactory"));
  // A module without this export stays loaded, and ok() still returns true.
  if (set) set(&fake::CreateCurrentControl);
}

FakeSorvaneBinding::~FakeSorvaneBinding() {
  if (module_) ::FreeLibrary(module_);
}

OrvScanValue::OrvScanValue(const wchar_t* name) : name_(name) {
  DWORD size = 0;
  // The first call asks only for type and size, the second fetches the data. existed_ becomes true
  // only if both succeed, and it decides whether the destructor writes the value back or removes
  // it.
  if (::RegGetValueW(HKEY_LOCAL_MACHINE, kOrvScanKey, name, RRF_RT_ANY, &type_, nullptr, &size) == ERROR_SUCCESS) {
    data_.resize(size);
    existed_ = ::RegGetValueW(HKEY_LOCAL_MACHINE, kOrvScanKey, name, RRF_RT_ANY, &type_, data_.data(), &size) ==
               ERROR_SUCCESS;
    data_.resize(size);
  }
}

OrvScanValue::~OrvScanValue() {
  if (existed_)
    ::RegSetKeyValueW(HKEY_LOCAL_MACHINE, kOrvScanKey, name_.c_str(), type_, data_.data(), static_cast<DWORD>(data_.size()));
  else
    Remove();
}

void OrvScanValue::SetNumber(DWORD value) {
  ::RegSetKeyValueW(HKEY_LOCAL_MACHINE, kOrvScanKey, name_.c_str(), REG_DWORD, &value, sizeof(value));
}

// The stored size counts the terminating null, as REG_SZ requires: "ab" takes 6 bytes.
void OrvScanValue::SetText(const std::wstring& value) {
  ::RegSetKeyValueW(HKEY_LOCAL_MACHINE, kOrvScanKey, name_.c_str(), REG_SZ, value.c_str(),
                    static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

void OrvScanValue::Remove() {
  HKEY key = nullptr;
  // Without the key there is no value to remove, so a failed open is passed over.
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kOrvScanKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
    ::RegDeleteValueW(key, name_.c_str());
    ::RegCloseKey(key);
  }
}

std::string Utf8(const std::wstring& text) {
  // WideCharToMultiByte treats a length of 0 as an error, so empty text is answered here.
  if (text.empty()) return {};
  // This call only measures. With an explicit length no terminator is counted, so n is exactly the
  // size of the result.
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace enginetest
