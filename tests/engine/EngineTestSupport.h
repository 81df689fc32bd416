#pragma once
// Files, folders, manifests and fake modules for the engine's tests.
#include <windows.h>

#include <string>
#include <vector>

#include "contracts/Sorvane.h"

namespace enginetest {

// Folder of the running test program: the host folder as the code under test sees it.
std::wstring ExeFolder();

// A new empty folder, removed with everything in it when the object ends.
class TempFolder {
 public:
  explicit TempFolder(const std::wstring& parent = {});
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::wstring& path() const { return path_; }
  std::wstring File(const std::wstring& name) const { return path_ + L"\\" + name; }

 private:
  std::wstring path_;
};

void RemoveTree(const std::wstring& path);
bool FileExists(const std::wstring& path);
std::string ReadBytes(const std::wstring& path);
bool WriteBytes(const std::wstring& path, const std::string& bytes);
bool CopyTo(const std::wstring& from, const std::wstring& to);
// Changes one byte inside the DOS stub's text, which keeps the file a loadable module.
bool ChangeOneByte(const std::wstring& path);

// Writes "modules.sha256" beside the test program listing each file by its full path with its
// current digest.
void WriteManifestFor(const std::vector<std::wstring>& files);
void RemoveManifest();

// A fake module built beside the tests ("fake_sorvane.dll", ...).
std::wstring FakeModule(const wchar_t* name);

// Loads a fake detection engine module in the test itself and points its factory at the
// in-process fake engine (fake::SetCurrentEngine). The module stays loaded while the object lives.
class FakeSorvaneBinding {
 public:
  explicit FakeSorvaneBinding(const std::wstring& path);
  ~FakeSorvaneBinding();
  FakeSorvaneBinding(const FakeSorvaneBinding&) = delete;
  FakeSorvaneBinding& operator=(const FakeSorvaneBinding&) = delete;
  bool ok() const { return module_ != nullptr; }

 private:
  HMODULE module_ = nullptr;
};

// Keeps one value under HKLM\SOFTWARE\Tessaly\OrvScan for a test and puts the earlier state back.
class OrvScanValue {
 public:
  explicit OrvScanValue(const wchar_t* name);
  ~OrvScanValue();
  OrvScanValue(const OrvScanValue&) = delete;
  OrvScanValue& operator=(const OrvScanValue&) = delete;
  void SetNumber(DWORD value);
  void SetText(const std::wstring& value);
  void Remove();

 private:
  std::wstring name_;
  bool existed_ = false;
  DWORD type_ = 0;
  std::string data_;
};

// Converts for readable failure messages (msvcrt prints wide texts badly).
std::string Utf8(const std::wstring& text);

}  // namespace enginetest
