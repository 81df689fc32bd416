// Prints the engine's figures, one line each "name: value unit":
//   facade_scan_ms, bare_loop_ms, facade_scan_ratio  the facade's Scan over a fake engine of 10,000
//       entries in 10 types with a callback that does nothing, beside a bare loop that reads the same
//       properties from the same engine (medians over runs in pairs; the ratio is the
//       median of the pairs' ratios)
//   uiconfig_load_ms, uiconfig_first_load_ms  UIConfig::Load of the shipped Brambix.xml through the
//       suite's UI kit (median after a first load, and that first load)
// Usage: engine_bench.exe <suite folder>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchClock.h"
#include "engine/IBrambix.h"
#include "engine/EngineProperty.h"
#include "framework/ComPtr.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/engine/fakes/FakeEngine.h"
#include "uikit/UIConfig.h"

using bench::Median;
using bench::NowMs;

namespace {

constexpr int kTypes = 10;
constexpr int kEntriesPerType = 1000;
constexpr int kRuns = 31;

double TimeMs(const std::function<void()>& work) {
  const double start = NowMs();
  work();
  return NowMs() - start;
}

double MedianMs(int runs, const std::function<void()>& work) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) times.push_back(TimeMs(work));
  return Median(times);
}

void BuildEngine(fake::Engine& engine) {
  for (int t = 0; t < kTypes; ++t) {
    fake::Type* type = engine.AddType(L"插件类型 " + std::to_wstring(t));
    for (int e = 0; e < kEntriesPerType; ++e) {
      const int n = t * kEntriesPerType + e;
      fake::Entry* entry = engine.AddEntry(L"浏览器插件 " + std::to_wstring(n));
      entry->props.Set(L"Sort", L"工具栏");
      entry->props.Set(L"LegacyScore", std::to_wstring(n % 200 - 100));
      entry->props.Set(L"IsVotable", L"1");
      entry->props.Set(L"Company", L"某某网络科技有限公司|Some Network Co.|www.example.com");
      entry->props.Set(L"Description", L"在浏览器中添加工具条并修改默认搜索引擎。");
      entry->props.Set(L"LegacyID", std::to_wstring(1000 + n));
      entry->props.Set(L"CleanType", std::to_wstring(1 + n % 5));
      entry->trusted = n % 7 == 0;
      type->entries.push_back(entry);
    }
  }
}

class NullScanCallback : public IBrambixScanCallback {
 public:
  void OnProgress(const ScanProgress*) override {}
  void OnItem(const PluginItem*) override {}
  void OnFinished(const ScanSummary*) override {}
};

int __stdcall GoOn(void*, int, const wchar_t*, int, int) { return 1; }

// What a caller needs at the least to read everything the facade reads, without records,
// callbacks or bookkeeping.
void BareLoop(IAntiPluginControl* control) {
  static const wchar_t* const kProperties[] = {L"Title",   L"Sort",        L"LegacyScore", L"IsVotable",
                                               L"Company", L"Description", L"LegacyID"};
  wchar_t buffer[engine::kTextCapacity];
  volatile int sink = 0;
  control->ResetCache();
  const int types = control->TypeCount();
  for (int t = 0; t < types; ++t) {
    IAntiPluginType* type = nullptr;
    if (control->GetType(t, &type) != 0 || !type) continue;
    type->GetProperty(L"PluginTypeName", buffer, engine::kTextCapacity);
    if (type->Enumerate(&GoOn, nullptr)) {
      const int entries = type->EntryCount();
      for (int e = 0; e < entries; ++e) {
        IAntiPluginEntry* entry = nullptr;
        if (type->GetEntry(e, &entry) != 0 || !entry) continue;
        sink = sink + entry->GetProperty(L"CleanType", buffer, 5) + entry->IsTrusted();
        for (const wchar_t* name : kProperties) sink = sink + entry->GetProperty(name, buffer, engine::kTextCapacity);
        sink = sink + entry->GetProperty(L"CleanType", buffer, 20);
        entry->Release();
      }
    }
    type->Release();
  }
}

bool MeasureFacade(double* facadeMs, double* bareMs, double* ratio) {
  using namespace enginetest;
  fake::Engine engine;
  BuildEngine(engine);
  engine.control.countHeldAtResetCache = false;
  fake::SetCurrentEngine(&engine);
  TempFolder folder;
  const std::wstring sorvane = folder.File(L"Sorvane.dll"), kelpra = folder.File(L"Kelpra.dll");
  if (!CopyTo(FakeModule(L"fake_sorvane.dll"), sorvane) || !CopyTo(FakeModule(L"fake_kelpra.dll"), kelpra)) return false;
  WriteManifestFor({sorvane, kelpra});
  bool ok = false;
  {
    FakeSorvaneBinding binding(sorvane);
    IBrambix* facade = nullptr;
    ModulePaths paths{};
    for (auto& f : paths.folder) engine::CopyToField(f, folder.path().c_str());
    if (binding.ok() && CreateBrambix(&facade) == S_OK && facade->Init(&paths) == S_OK) {
      NullScanCallback callback;
      // Timed in pairs, one right after the other, so that both of a pair see the machine in the
      // same state; the figure is the median over the pairs.
      facade->Scan(&callback);
      BareLoop(&engine.control);
      std::vector<double> facadeTimes, bareTimes, ratios;
      for (int run = 0; run < kRuns; ++run) {
        facadeTimes.push_back(TimeMs([&] { facade->Scan(&callback); }));
        bareTimes.push_back(TimeMs([&] { BareLoop(&engine.control); }));
        ratios.push_back(facadeTimes.back() / bareTimes.back());
      }
      *facadeMs = Median(facadeTimes);
      *bareMs = Median(bareTimes);
      *ratio = Median(ratios);
      ok = true;
    }
    if (facade) facade->Release();
  }
  RemoveManifest();
  fake::SetCurrentEngine(nullptr);
  return ok;
}

bool MeasureUIConfig(const std::wstring& suite, double* firstMs, double* medianMs) {
  // The UI kit is found beside the host program, which is this one.
  const std::wstring kit = enginetest::ExeFolder() + L"\\Skivra.dll";
  if (!enginetest::CopyTo(suite + L"\\Skivra.dll", kit)) return false;
  const std::wstring file = suite + L"\\lang\\config\\Brambix.xml";
  fw::ComApartment com;
  const double start = NowMs();
  if (!UIConfig().Load(file, L"Brambix")) return false;
  *firstMs = NowMs() - start;
  bool ok = true;
  // A store loads once; each run takes a new one.
  *medianMs = MedianMs(21, [&] { ok = UIConfig().Load(file, L"Brambix") && ok; });
  return ok;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  double facadeMs = 0, bareMs = 0, ratio = 0;
  if (MeasureFacade(&facadeMs, &bareMs, &ratio)) {
    std::printf("facade_scan_ms: %.2f ms\n", facadeMs);
    std::printf("bare_loop_ms: %.2f ms\n", bareMs);
    std::printf("facade_scan_ratio: %.3f ratio\n", ratio);
  } else {
    std::fprintf(stderr, "the facade could not be set up over the fake engine\n");
  }
  double firstMs = 0, loadMs = 0;
  if (argc > 1 && MeasureUIConfig(argv[1], &firstMs, &loadMs)) {
    std::printf("uiconfig_load_ms: %.2f ms\n", loadMs);
    std::printf("uiconfig_first_load_ms: %.2f ms\n", firstMs);
  } else {
    std::fprintf(stderr, "UIConfig::Load was not measured (no suite folder, UI kit or Brambix.xml)\n");
  }
  std::fflush(stdout);
  return 0;
}
