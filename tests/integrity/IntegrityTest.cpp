// The integrity check against a manifest beside the test program, and the guarded load.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "integrity/Integrity.h"
#include "integrity/Manifest.h"
#include "integrity/Sha256.h"

namespace {

std::wstring ExeFolder() {
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder = path;
  return folder.substr(0, folder.find_last_of(L'\\'));
}

// The first call only measures. With a length of -1 the count includes the terminating null, so
// the string is sized one less: "ab" gives n = 3 and a string of 2 bytes.
std::string Utf8(const std::wstring& text) {
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n > 0 ? n - 1 : 0), '\0');
  // This call writes n bytes, the last of them a null that lands on the string's own terminator.
  // Empty text gives n = 1 and needs no second call.
  if (n > 1) ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), n, nullptr, nullptr);
  return out;
}

// CREATE_ALWAYS empties an existing file, so each manifest replaces the one before. Share mode 0
// makes the open fail while another handle has the file open for reading or writing, which
// TamperAfterCheck depends on.
bool WriteBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) != 0;
  ::CloseHandle(file);
  return ok;
}

// Gives two lower-case digits per byte, high half first: 0xBA becomes "ba".
std::string Hex(const integrity::Digest& digest) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char b : digest) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

std::string HexOf(const std::string& bytes) {
  integrity::Digest digest{};
  // EXPECT rather than ASSERT, because a gtest ASSERT can only return from a void function. After
  // a failure the test is marked failed but goes on.
  EXPECT_TRUE(integrity::Sha256OfBytes(bytes.data(), bytes.size(), &digest));
  return Hex(digest);
}

// The manifest lies beside the test program, one level above the module, so its lines name the
// module as "sub dir\Module.dll".
const std::wstring kManifest = ExeFolder() + L"\\modules.sha256";

// gtest builds a new fixture object for each test, so a test may change content without affecting
// the next one.
class IntegrityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The space in the folder name makes the manifest reader keep spaces that belong to a path.
    folder = ExeFolder() + L"\\sub dir";
    ::CreateDirectoryW(folder.c_str(), nullptr);
    file = folder + L"\\Module.dll";
    ASSERT_TRUE(WriteBytes(file, content));
  }
  // The files go first because RemoveDirectoryW removes only an empty folder. Tests that put
  // further files there delete them at their end.
  void TearDown() override {
    ::DeleteFileW(file.c_str());
    ::DeleteFileW(kManifest.c_str());
    ::RemoveDirectoryW(folder.c_str());
  }
  // A failed ASSERT here leaves only this helper. The test is marked failed, but its body carries
  // on.
  void Manifest(const std::string& text) { ASSERT_TRUE(WriteBytes(kManifest, text)); }

  std::string content = "module bytes \x01\x02\x03";
  std::wstring folder, file;
};

// Fixed answers from outside the code. The other tests take their expected digests from the same
// hash functions, so they rest on this one.
TEST(Sha256, KnownDigests) {
  EXPECT_EQ("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855", HexOf(""));
  EXPECT_EQ("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", HexOf("abc"));
  // This message has 56 bytes. With at least 9 bytes of SHA-256 padding it no longer fits one
  // 64-byte block, so a second block is hashed.
  EXPECT_EQ("248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1",
            HexOf("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"));
}

TEST(Sha256, FileDigestCoversMoreThanOneChunk) {
  const std::wstring path = ExeFolder() + L"\\big.bin";
  std::string big(200000, 'x');
  // Since 7 is odd, the pattern passes through all 256 byte values before it repeats: i = 37 gives
  // 259, stored as 3.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  ASSERT_TRUE(WriteBytes(path, big));
  HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, handle);
  integrity::Digest digest{};
  EXPECT_TRUE(integrity::Sha256OfFile(handle, &digest));
  ::CloseHandle(handle);
  ::DeleteFileW(path.c_str());
  // The digest of the same bytes in memory is the reference for the one read from the file.
  EXPECT_EQ(HexOf(big), Hex(digest));
}

// One manifest line per case; the file is "<host>\sub dir\Module.dll".
TEST_F(IntegrityTest, AnswersFromTheManifest) {
  const std::string digest = HexOf(content);
  std::string upper = digest;
  for (char& c : upper) c = static_cast<char>(toupper(c));
  // A well-formed digest of other bytes, so the "another digest" case is refused for its value and
  // not for its form.
  const std::string other = HexOf("something else");
  const std::string full = Utf8(file);
  // The accepted lines have 64 hex digits at the very start, then two spaces or a space and an
  // asterisk, then a full path or one relative to the program's folder. Most refused cases break
  // one of these: "short digest" drops the first digit and leaves 63.
  struct Case {
    const char* name;
    std::string manifest;
    bool expected;
  } cases[] = {
      {"relative name", digest + "  sub dir\\Module.dll\n", true},
      {"another case", digest + "  SUB DIR\\module.DLL\n", true},
      {"forward slashes", digest + "  ./sub dir/Module.dll\n", true},
      {"binary marker", digest + " *sub dir\\Module.dll\n", true},
      {"CR LF among other lines", other + "  a.dll\r\n" + digest + "  sub dir\\Module.dll\r\n", true},
      {"full path", digest + "  " + full + "\n", true},
      {"upper-case digits", upper + "  sub dir\\Module.dll\n", true},
      {"no final line end", digest + "  sub dir\\Module.dll", true},
      {"another digest", other + "  sub dir\\Module.dll\n", false},
      {"not listed", digest + "  sub dir\\Other.dll\n", false},
      {"only the base name", digest + "  Module.dll\n", false},
      {"one space", digest + " sub dir\\Module.dll\n", false},
      {"short digest", digest.substr(1) + "  sub dir\\Module.dll\n", false},
      {"empty manifest", "", false},
      {"leading space", " " + digest + "  sub dir\\Module.dll\n", false},
  };
  // The manifest changes on each round while the module stays the same, so the answers come out
  // right only if each call reads the manifest again.
  for (const Case& c : cases) {
    Manifest(c.manifest);
    EXPECT_EQ(c.expected, integrity::IsModuleIntact(file.c_str())) << c.name;
  }
}

TEST_F(IntegrityTest, RefusesWithoutManifestOrRegularFile) {
  EXPECT_FALSE(integrity::IsModuleIntact(file.c_str()));  // no manifest
  // The second line lists the folder itself with the digest of no bytes, so its refusal below
  // cannot come from a missing entry.
  Manifest(HexOf(content) + "  sub dir\\Module.dll\n" + HexOf("") + "  sub dir\n");
  // Shows that the manifest works; otherwise the refusals that follow would prove nothing.
  EXPECT_TRUE(integrity::IsModuleIntact(file.c_str()));
  EXPECT_FALSE(integrity::IsModuleIntact(folder.c_str()));  // a folder, even if "listed"
  EXPECT_FALSE(integrity::IsModuleIntact((folder + L"\\Missing.dll").c_str()));
  EXPECT_FALSE(integrity::IsModuleIntact(L""));
  EXPECT_FALSE(integrity::IsModuleIntact(nullptr));
  // NUL can be opened like a file but is a device.
  EXPECT_FALSE(integrity::IsModuleIntact(L"NUL"));
}

TEST_F(IntegrityTest, OneChangedByteIsRefused) {
  Manifest(HexOf(content) + "  sub dir\\Module.dll\n");
  ASSERT_TRUE(integrity::IsModuleIntact(file.c_str()));
  // Flips the lowest bit of the fourth byte, turning 'u' (0x75) into 't' (0x74). The length stays
  // the same, so only the digest can show the change.
  content[3] ^= 1;
  ASSERT_TRUE(WriteBytes(file, content));
  EXPECT_FALSE(integrity::IsModuleIntact(file.c_str()));
}

TEST_F(IntegrityTest, PathsAreResolvedBeforeComparing) {
  Manifest(HexOf(content) + "  sub dir\\Module.dll\n");
  // The manifest keeps its plain relative name; here it is the caller's path that has detours, and
  // on the next line forward slashes.
  EXPECT_TRUE(integrity::IsModuleIntact((ExeFolder() + L"\\sub dir\\..\\sub dir\\.\\Module.dll").c_str()));
  EXPECT_TRUE(integrity::IsModuleIntact((ExeFolder() + L"/sub dir/Module.dll").c_str()));
}

TEST_F(IntegrityTest, NonAsciiNamesMatch) {
  const std::wstring named = folder + L"\\插件.dll";
  ASSERT_TRUE(WriteBytes(named, content));
  // The manifest holds the name as UTF-8 while the caller passes UTF-16, so the two match only if
  // the manifest is decoded as UTF-8.
  Manifest(HexOf(content) + "  sub dir\\" + Utf8(L"插件.dll") + "\n");
  EXPECT_TRUE(integrity::IsModuleIntact(named.c_str()));
  ::DeleteFileW(named.c_str());
}

TEST_F(IntegrityTest, GuardedLoadLoadsOnlyAnIntactModule) {
  const std::wstring probe = folder + L"\\probe.dll";
  // Copied below the program's folder so that a manifest line can name it by a relative path.
  ASSERT_TRUE(::CopyFileW(PROBE_MODULE, probe.c_str(), FALSE));
  HANDLE handle = ::CreateFileW(probe.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, handle);
  integrity::Digest digest{};
  // The digest is taken from the copy at run time, so the test holds for whatever bytes the probe
  // was built into.
  ASSERT_TRUE(integrity::Sha256OfFile(handle, &digest));
  ::CloseHandle(handle);

  Manifest(HexOf("not it") + "  sub dir\\probe.dll\n");
  EXPECT_EQ(nullptr, integrity::LoadSiblingModule(probe.c_str()));
  // A null result alone would not show that the refused module stayed out of the process; this
  // does.
  EXPECT_EQ(nullptr, ::GetModuleHandleW(probe.c_str()));

  Manifest(Hex(digest) + "  sub dir\\probe.dll\n");
  HMODULE module = integrity::LoadSiblingModule(probe.c_str());
  ASSERT_NE(nullptr, module);
  // The type must match Probe's declaration, including __stdcall.
  auto fn = reinterpret_cast<int(__stdcall*)()>(::GetProcAddress(module, "Probe"));
  ASSERT_NE(nullptr, fn);
  // Running the function shows that the module was loaded as code. It is freed before the delete,
  // since Windows does not delete the file of a mapped image.
  EXPECT_EQ(42, fn());
  ::FreeLibrary(module);
  ::DeleteFileW(probe.c_str());
}

// Between the check and the load someone tries to put other bytes in the checked file's place.
std::vector<std::wstring> g_tamperedPaths;
bool g_tamperingRefused = false;

// The hook is a plain function pointer without a context argument, so it reports through the two
// globals.
void TamperAfterCheck(const wchar_t* path) {
  g_tamperedPaths.push_back(path);
  // True only when both attempts fail. The delete is tried only after the write has been refused.
  g_tamperingRefused = !WriteBytes(path, "other bytes") && !::DeleteFileW(path);
}

TEST_F(IntegrityTest, CheckedFileCannotBeSwappedBeforeItIsLoaded) {
  const std::wstring probe = folder + L"\\probe.dll";
  ASSERT_TRUE(::CopyFileW(PROBE_MODULE, probe.c_str(), FALSE));
  HANDLE handle = ::CreateFileW(probe.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, handle);
  integrity::Digest digest{};
  ASSERT_TRUE(integrity::Sha256OfFile(handle, &digest));
  ::CloseHandle(handle);
  Manifest(Hex(digest) + "  sub dir\\probe.dll\n");

  integrity::SetAfterCheckHookForTesting(&TamperAfterCheck);
  for (bool resourcesOnly : {true, false}) {
    SCOPED_TRACE(resourcesOnly ? "resource module" : "sibling module");
    g_tamperedPaths.clear();
    // Reset on each round, so that a hook that did not run cannot pass on the result of the round
    // before.
    g_tamperingRefused = false;
    HMODULE module = resourcesOnly ? integrity::LoadCheckedResourceModule(probe.c_str())
                                   : integrity::LoadSiblingModule(probe.c_str());
    // Exactly one entry: the hook ran once in this load, and with the probe's own path.
    EXPECT_EQ(g_tamperedPaths, std::vector<std::wstring>{probe});
    EXPECT_TRUE(g_tamperingRefused) << "the checked file could be changed before the load";
    EXPECT_NE(nullptr, module);
    // The checks in this loop are EXPECTs, so a failed load does not leave the test before the
    // hook is cleared; hence the null test here.
    if (module) ::FreeLibrary(module);
  }
  // The hook outlives this test unless it is cleared, and would then overwrite or delete files in
  // later ones.
  integrity::SetAfterCheckHookForTesting(nullptr);
  // Unchanged, and free to change once nothing holds it.
  EXPECT_TRUE(integrity::IsModuleIntact(probe.c_str()));
  // Succeeds only if the loads left no handle or mapping that blocks deletion.
  EXPECT_TRUE(::DeleteFileW(probe.c_str()));
}

TEST(ManifestParse, SkipsMalformedLinesAndKeepsTheRest) {
  integrity::Manifest manifest;
  const std::string digest(64, 'a');
  // Of the five lines only the one for x.dll counts. The others are plain text, an empty line, 64
  // characters that are not hex digits, and a digest without a name.
  manifest.Parse("garbage\n\n" + digest + "  x.dll\n" + std::string(64, 'g') + "  y.dll\n" + digest + "  \n");
  EXPECT_EQ(1u, manifest.size());
}

}  // namespace
