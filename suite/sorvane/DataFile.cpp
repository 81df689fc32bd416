/*
 * Reads the engine's data file into types and plug-ins. ParseData cuts the text into lines and
 * feeds them to a Parser, which remembers the open section. Properties of a type are stored at
 * once, but a plug-in is gathered in plugin_ and stored by FinishPlugin when the next section
 * starts or the text ends. Types refer to plug-ins by index, so several types can share one.
 */
#include "suite/sorvane/DataFile.h"

#include <map>

#include "suite/sorvane/Text.h"

namespace sorvane {
namespace {

// Any other value, a misspelt one included, counts as no.
bool IsYes(const std::wstring& v) { return v == L"1" || EqualsNoCase(v, L"true") || EqualsNoCase(v, L"yes"); }

class Parser {
 public:
  explicit Parser(EngineData* data) : data_(data) {}

  bool Line(int number, const std::wstring& raw, std::wstring* error) {
    std::wstring line = Trim(raw);
    if (line.empty() || line[0] == L'#' || line[0] == L';') return true;
    // The first and last characters differ, so the line has at least two and size - 2 cannot wrap
    // below zero.
    if (line.front() == L'[' && line.back() == L']') return StartSection(number, Trim(line.substr(1, line.size() - 2)), error);
    // The first equals sign splits the line, so a value may contain more: a=b=c gives the name a
    // and the value b=c.
    size_t eq = line.find(L'=');
    if (eq == std::wstring::npos) return Fail(number, L"expected name=value", error);
    std::wstring name = Trim(line.substr(0, eq));
    std::wstring value = Trim(line.substr(eq + 1));
    if (name.empty()) return Fail(number, L"empty name", error);
    switch (section_) {
      case Section::kType:
        data_->types.back().properties.push_back({name, value});
        return true;
      case Section::kPlugin:
        return PluginValue(number, name, value, error);
      case Section::kNone:
        break;
    }
    return Fail(number, L"value outside [Type] or [Plugin]", error);
  }

  bool Finish(std::wstring* error) { return FinishPlugin(0, error); }

 private:
  enum class Section { kNone, kType, kPlugin };

  bool StartSection(int number, const std::wstring& name, std::wstring* error) {
    // The open plug-in has to be stored before a new type is added, because FinishPlugin attaches
    // it to the last type and counts the types for its key.
    if (!FinishPlugin(number, error)) return false;
    if (EqualsNoCase(name, L"Type")) {
      data_->types.emplace_back();
      section_ = Section::kType;
      return true;
    }
    if (EqualsNoCase(name, L"Plugin")) {
      // FinishPlugin takes the last type without checking, and this check guarantees that there is
      // one.
      if (data_->types.empty()) return Fail(number, L"[Plugin] before the first [Type]", error);
      plugin_ = PluginData{};
      explicitKey_ = false;
      section_ = Section::kPlugin;
      return true;
    }
    return Fail(number, L"unknown section", error);
  }

  bool PluginValue(int number, const std::wstring& name, const std::wstring& value, std::wstring* error) {
    if (EqualsNoCase(name, L"Key")) {
      plugin_.key = value;
      explicitKey_ = true;
    } else if (EqualsNoCase(name, L"Flags")) {
      // Base 0 lets the prefix choose the number system: 0x10 is 16, 010 is 8 and 10 is 10. Text
      // that is no number gives 0.
      plugin_.flags = static_cast<unsigned>(wcstoul(value.c_str(), nullptr, 0));
    } else if (EqualsNoCase(name, L"Trusted")) {
      plugin_.trusted = IsYes(value);
    } else if (EqualsNoCase(name, L"TrustTime")) {
      if (!ParseTime(value, &plugin_.trustTime)) return Fail(number, L"TrustTime is not YYYY-MM-DD HH:MM[:SS]", error);
    } else if (EqualsNoCase(name, L"CleanFails")) {
      plugin_.cleanFails = IsYes(value);
    } else if (EqualsNoCase(name, L"TrustFails")) {
      plugin_.trustFails = IsYes(value);
    } else if (EqualsNoCase(name, L"UntrustFails")) {
      plugin_.untrustFails = IsYes(value);
    } else {
      // Unrecognised names are kept in order, repeats included. A repeated setting handled above
      // takes its last value instead.
      plugin_.properties.push_back({name, value});
    }
    return true;
  }

  bool FinishPlugin(int number, std::wstring* error) {
    if (section_ != Section::kPlugin) return true;
    // Closing the section first means a second call cannot store the same plug-in twice.
    section_ = Section::kNone;
    TypeData& type = data_->types.back();
    // Without a Key the position makes one: the third plug-in of the second type becomes 2-3.
    if (!explicitKey_)
      plugin_.key = std::to_wstring(data_->types.size()) + L"-" + std::to_wstring(type.plugins.size() + 1);
    if (plugin_.key.empty() || plugin_.key.find_first_of(L"= \t") != std::wstring::npos)
      return Fail(number, L"a Key must be a word without '='", error);
    // A key met before names the same plug-in: this type finds it as well.
    auto known = keys_.find(plugin_.key);
    if (known != keys_.end()) {
      // Just the index is added. Other values given in this repeated section are dropped in favour
      // of the first one's.
      type.plugins.push_back(known->second);
      return true;
    }
    // A year of 0 means no TrustTime was given, so the plug-in counts as trusted from the moment
    // of loading.
    if (plugin_.trusted && plugin_.trustTime.wYear == 0) GetLocalTime(&plugin_.trustTime);
    // The size before push_back is the index the plug-in is about to get, and the key has to be
    // read before plugin_ is moved away.
    keys_[plugin_.key] = data_->plugins.size();
    type.plugins.push_back(data_->plugins.size());
    data_->plugins.push_back(std::move(plugin_));
    return true;
  }

  // Returns false in every case, so callers can report an error and leave in one statement.
  static bool Fail(int number, const wchar_t* what, std::wstring* error) {
    *error = L"line " + std::to_wstring(number) + L": " + what;
    return false;
  }

  EngineData* data_;
  Section section_ = Section::kNone;
  PluginData plugin_;
  bool explicitKey_ = false;
  // Maps a key to its index in data_->plugins, with case mattering. An index stays right when the
  // vector grows, where a pointer would not.
  std::map<std::wstring, size_t> keys_;
};

}  // namespace

// The pointer leads into the given list and is valid until that list changes.
const std::wstring* FindProperty(const Properties& properties, const std::wstring& name) {
  for (const auto& p : properties)
    if (EqualsNoCase(p.name, name)) return &p.value;
  return nullptr;
}

bool ParseData(const std::wstring& text, EngineData* data, std::wstring* error) {
  *data = EngineData{};
  Parser parser(data);
  size_t start = 0;
  int number = 1;
  // Text ending in a line break gives one last empty line, which Line accepts. With "[Type]\n"
  // start goes 0, 7, 8, and 8 is past the size of 7, so the loop ends.
  while (start <= text.size()) {
    size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos) end = text.size();
    if (!parser.Line(number, text.substr(start, end - start), error)) return false;
    start = end + 1;
    ++number;
  }
  return parser.Finish(error);
}

}  // namespace sorvane
