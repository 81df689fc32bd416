// Hostile files the page reads and writes. "Brambix.xml" and the suite's customisation file with a
// DTD bomb, an external entity, malformed or truncated content, the wrong encoding, 50 MB of
// elements or nesting 10,000 deep: refused or read within bounded time and memory, and the page
// still starts and scans. The big files are made in the case's temporary suite folder.
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/page/PageHarness.h"
#include "tests/page/SuiteLayout.h"
#include "tests/reliability_faults/FaultCase.h"

using namespace pagetest;

namespace {

constexpr wchar_t kConfigFile[] = L"lang\\config\\Brambix.xml";
constexpr wchar_t kCustomisationFile[] = L"Config\\TessalyCustomize.xml";
constexpr wchar_t kSoftNameTitle[] = L"插件名称";  // column 0's title from the configuration
// Far above what the page takes with its real files (see the figure the child prints), far below
// what reading 50 MB into a document would take.
constexpr SIZE_T kPeakMemoryBound = 400u << 20;

enum class Content { kDtdBomb, kExternalEntity, kMalformed, kTruncated, kWrongEncoding, kFiftyMegabytes, kDeepNesting };

struct FileCase {
  bool config;  // else the customisation file
  Content content;
};

const char* ContentName(Content c) {
  switch (c) {
    case Content::kDtdBomb: return "DtdBomb";
    case Content::kExternalEntity: return "ExternalEntity";
    case Content::kMalformed: return "Malformed";
    case Content::kTruncated: return "Truncated";
    case Content::kWrongEncoding: return "WrongEncoding";
    case Content::kFiftyMegabytes: return "FiftyMegabytes";
    case Content::kDeepNesting: return "DeepNesting";
  }
  return "";
}

std::string TestName(const FileCase& c) { return std::string(c.config ? "Config" : "Customisation") + ContentName(c.content); }
void PrintTo(const FileCase& c, std::ostream* out) { *out << TestName(c); }

std::string Utf8Of(const std::wstring& text) { return Utf8(text); }

std::wstring FromUtf16(const std::string& bytes) {
  const size_t skip = bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE' ? 2 : 0;
  std::wstring text((bytes.size() - skip) / 2, L'\0');
  if (!text.empty()) memcpy(text.data(), bytes.data() + skip, text.size() * 2);
  return text;
}

std::string Utf16Bytes(const std::wstring& text) {
  std::string bytes("\xFF\xFE", 2);
  bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * 2);
  return bytes;
}

// The body the file would have if it were sound: the real configuration, or a customisation that
// hides the report link.
std::string SoundBody(bool config, const std::wstring& folder) {
  if (config) {
    const std::wstring text = FromUtf16(ReadBytes(folder + L"\\" + kConfigFile));
    const size_t root = text.find(L"<Brambix>");
    return Utf8Of(text.substr(root));
  }
  return "<Root.TessalyCustomize><Safe><Item WndCaption=\"REPORT_VICIOUS_PLUGIN\" Action=\"Hide\"/></Safe>"
         "</Root.TessalyCustomize>\n";
}

const char kUtf8Declaration[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

std::string HostileBytes(const FileCase& c, const std::wstring& folder) {
  const std::string body = SoundBody(c.config, folder);
  const std::string root = c.config ? "Brambix" : "Root.TessalyCustomize";
  switch (c.content) {
    case Content::kDtdBomb: {
      std::string dtd = "<!DOCTYPE " + root + " [\n<!ENTITY l0 \"lollollollollollollollollollol\">\n";
      for (int i = 1; i <= 12; ++i)
        dtd += "<!ENTITY l" + std::to_string(i) + " \"" + [&] {
          std::string refs;
          for (int k = 0; k < 10; ++k) refs += "&l" + std::to_string(i - 1) + ";";
          return refs;
        }() + "\">\n";
      dtd += "]>\n";
      // The bomb goes off in the element text of the first element the readers walk into.
      std::string bombed = body;
      bombed.insert(bombed.find('>') + 1, "&l12;");
      return kUtf8Declaration + dtd + bombed;
    }
    case Content::kExternalEntity: {
      const std::string secret = Utf8(folder) + "\\secret.txt";
      std::string dtd = "<!DOCTYPE " + root + " [\n<!ENTITY secret SYSTEM \"file:///" + secret + "\">\n]>\n";
      std::string withEntity = body;
      withEntity.insert(withEntity.find('>') + 1, "&secret;");
      return kUtf8Declaration + dtd + withEntity;
    }
    case Content::kMalformed: {
      std::string broken = body;
      broken.replace(broken.rfind("</"), 2, "<");  // the last end tag becomes a start tag
      return kUtf8Declaration + broken;
    }
    case Content::kTruncated: {
      const std::string whole = Utf16Bytes(L"<?xml version=\"1.0\" encoding=\"utf-16\"?>\n" + [&] {
        std::wstring w(body.size(), L'\0');
        w.resize(static_cast<size_t>(::MultiByteToWideChar(CP_UTF8, 0, body.data(), static_cast<int>(body.size()),
                                                           w.data(), static_cast<int>(w.size()))));
        return w;
      }());
      return whole.substr(0, whole.size() * 2 / 3 | 1);  // mid-way, and mid-character
    }
    case Content::kWrongEncoding:
      // UTF-8 bytes that say they are UTF-16, without a byte-order mark.
      return "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n" + body;
    case Content::kFiftyMegabytes: {
      std::string big = kUtf8Declaration + body;
      const std::string filler = c.config ? "<TextItem Used=\"0\" Name=\"Filler\" Type=\"string\" Value=\"x\"/>\n"
                                          : "<Item WndCaption=\"FILLER\" Action=\"show\"/>\n";
      std::string block;
      while (block.size() < (1u << 20)) block += filler;
      std::string fill;
      fill.reserve(50u << 20);
      while (fill.size() < (50u << 20)) fill += block;
      const size_t at = big.find(c.config ? "<Text>" : "<Safe>");
      big.insert(at + 6, fill);
      return big;
    }
    case Content::kDeepNesting: {
      std::string open, close;
      for (int i = 0; i < 10000; ++i) {
        open += "<d>";
        close += "</d>";
      }
      std::string deep = body;
      deep.insert(deep.find('>') + 1, open + close);
      return kUtf8Declaration + deep;
    }
  }
  return {};
}

std::wstring CaseOf(const FileCase& c) {
  return std::wstring(c.config ? L"config" : L"customisation") + L"|" + std::to_wstring(static_cast<int>(c.content));
}

class HostileFiles : public ::testing::TestWithParam<FileCase> {};

TEST_P(HostileFiles, RefusedOrReadAndThePageStarts) {
  const FileCase c = GetParam();
  LayoutSpec spec;
  spec.prepare = [c](const std::wstring& folder) {
    if (!WriteBytes(folder + L"\\secret.txt", "SECRET-TEXT")) return false;
    ::CreateDirectoryW((folder + L"\\Config").c_str(), nullptr);
    const std::wstring path = folder + L"\\" + (c.config ? kConfigFile : kCustomisationFile);
    return WriteBytes(path, HostileBytes(c, folder));
  };
  reliability::RunCase(spec, "ChildFile.PageStarts", CaseOf(c));
}

std::vector<FileCase> Cases() {
  std::vector<FileCase> cases;
  for (bool config : {true, false})
    for (Content content : {Content::kDtdBomb, Content::kExternalEntity, Content::kMalformed, Content::kTruncated,
                            Content::kWrongEncoding, Content::kFiftyMegabytes, Content::kDeepNesting})
      cases.push_back({config, content});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Reliability, HostileFiles, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<FileCase>& info) { return TestName(info.param); });

// ---- The child.

SIZE_T PeakMemory() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof(counters);
  ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters));
  return counters.PeakPagefileUsage > counters.PeakWorkingSetSize ? counters.PeakPagefileUsage
                                                                    : counters.PeakWorkingSetSize;
}

TEST(ChildFile, PageStarts) {
  const std::wstring name = reliability::CaseName();
  ASSERT_FALSE(name.empty());
  const bool config = name.rfind(L"config|", 0) == 0;
  const auto content = static_cast<Content>(_wtoi(name.c_str() + name.find(L'|') + 1));

  HostedPage page;
  ASSERT_TRUE(page.Create());
  page.Activate();
  page.Click(kStart);
  ASSERT_TRUE(page.WaitForIdle()) << "the scan did not end";
  EXPECT_GT(ListView_GetItemCount(page.Item(kList)), 0);

  const std::wstring column = ColumnTitle(page.Item(kList), 0);
  const bool hidden = !Shown(page.Item(kReportLink));
  const bool read = config ? column == kSoftNameTitle : hidden;
  // A document with a type declaration or broken content is never taken.
  if (content != Content::kWrongEncoding && content != Content::kFiftyMegabytes) {
    EXPECT_FALSE(read) << "the hostile file was read";
  }
  if (!config) {
    EXPECT_EQ(column, kSoftNameTitle);  // the configuration itself was sound
  }
  EXPECT_EQ(column.find(L"SECRET"), std::wstring::npos);
  EXPECT_EQ(column.find(L"lol"), std::wstring::npos);

  EXPECT_EQ(page.entry()->QueryClose(), 1);
  page.Release();
  const SIZE_T peak = PeakMemory();
  std::printf("peak memory: %u MB; file %s\n", static_cast<unsigned>(peak >> 20), read ? "read" : "refused");
  EXPECT_LT(peak, kPeakMemoryBound);
}

}  // namespace
