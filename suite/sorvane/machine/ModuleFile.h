#pragma once
// A plug-in's module file: where the registration's text points, and what the file says of itself.
#include <string>

namespace sorvane::machine {

// The file that a registration's text names: environment variables expanded, quotes and command-line
// arguments taken off. "rundll32 file,Entry" names the file. Empty when the text names no path.
std::wstring ModulePathOf(const std::wstring& text);

struct ModuleFacts {
  bool exists = false;
  bool signedFile = false;  // carries an Authenticode certificate table (not verified)
  std::wstring company;     // CompanyName of the version resource
  std::wstring description; // FileDescription of the version resource
};

// Reads the file through the 64-bit view of the file system when x64 is set.
ModuleFacts ReadModuleFacts(const std::wstring& path, bool x64);

}  // namespace sorvane::machine
