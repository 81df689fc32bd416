#include "integrity/Integrity.h"

#include <string>
#include <vector>

#include "framework/Handles.h"
#include "integrity/Manifest.h"
#include "integrity/Sha256.h"

namespace integrity {
namespace {

constexpr wchar_t kManifestName[] = L"modules.sha256";

std::wstring FullPath(const wchar_t* path) {
  const DWORD n = ::GetFullPathNameW(path, 0, nullptr, nullptr);
  if (n == 0) return {};
  std::wstring out(n, L'\0');
  const DWORD written = ::GetFullPathNameW(path, n, out.data(), nullptr);
  if (written == 0 || written >= n) return {};
  out.resize(written);
  return out;
}

// The suite services build on this check, so the host folder is found here without them.
std::wstring HostFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : FullPath(path.substr(0, slash).c_str());
}

// The names under which the manifest may list a file: its path relative to the host folder when it
// lies inside it, and its full path.
std::vector<std::wstring> ManifestNames(const std::wstring& fullPath, const std::wstring& hostFolder) {
  std::vector<std::wstring> names;
  const std::wstring prefix = hostFolder + L'\\';
  if (fullPath.size() > prefix.size() && SameName(fullPath.substr(0, prefix.size()), prefix))
    names.push_back(fullPath.substr(prefix.size()));
  names.push_back(fullPath);
  return names;
}

// A file opened for checking. The handle denies writing, renaming and deleting while it is held,
// so the file that was checked is the file that gets loaded.
class CheckedFile {
 public:
  explicit CheckedFile(const wchar_t* path) {
    if (!path || !*path) return;
    full_ = FullPath(path);
    if (full_.empty()) return;
    file_.reset(::CreateFileW(full_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    intact_ = file_ && IsRegularFile() && MatchesManifest();
  }
  bool intact() const { return intact_; }
  const std::wstring& path() const { return full_; }

 private:
  bool IsRegularFile() const {
    BY_HANDLE_FILE_INFORMATION info{};
    return ::GetFileType(file_.get()) == FILE_TYPE_DISK && ::GetFileInformationByHandle(file_.get(), &info) &&
           !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  }
  bool MatchesManifest() const {
    const std::wstring host = HostFolder();
    if (host.empty()) return false;
    Manifest manifest;
    if (!manifest.Load(host + L'\\' + kManifestName) || manifest.size() == 0) return false;
    Digest digest{};
    if (!Sha256OfFile(file_.get(), &digest)) return false;
    return manifest.Lists(ManifestNames(full_, host), digest);
  }

  std::wstring full_;
  fw::FileHandle file_;
  bool intact_ = false;
};

void (*g_afterCheck)(const wchar_t* path) = nullptr;

// The check's handle stays open until the load is done.
HMODULE LoadChecked(const wchar_t* path, DWORD flags) {
  CheckedFile file(path);
  if (!file.intact()) return nullptr;
  if (g_afterCheck) g_afterCheck(file.path().c_str());
  return ::LoadLibraryExW(file.path().c_str(), nullptr, flags);
}

}  // namespace

bool IsModuleIntact(const wchar_t* path) { return CheckedFile(path).intact(); }

HMODULE LoadSiblingModule(const wchar_t* path) { return LoadChecked(path, LOAD_WITH_ALTERED_SEARCH_PATH); }

HMODULE LoadCheckedResourceModule(const wchar_t* path) { return LoadChecked(path, LOAD_LIBRARY_AS_DATAFILE); }

void SetAfterCheckHookForTesting(void (*hook)(const wchar_t* path)) { g_afterCheck = hook; }

}  // namespace integrity
