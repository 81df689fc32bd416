/*
 * Keeps a table of plug-in slots that callers address by index, filled from the saved trust list
 * and from walks of the registry. Load has to come first, because it creates the finders that
 * Present uses. Present adds or refreshes slots through SlotFor; Clean, Trust and Untrust then
 * change a slot's state, and SaveTrust writes changes of trust to disk. The mutex guards the slots
 * but is not held during a registry walk or a removal.
 */
#include "suite/sorvane/machine/MachineModel.h"

#include "suite/sorvane/Text.h"
#include "suite/sorvane/machine/Backup.h"

namespace sorvane::machine {

// logPath_ and trustList_ use the member stateFolder_, which is declared before them; an
// unqualified use of the parameter would find it already moved from.
MachineModel::MachineModel(std::wstring stateFolder, std::wstring cataloguePath)
    : stateFolder_(std::move(stateFolder)),
      cataloguePath_(std::move(cataloguePath)),
      logPath_(stateFolder_ + L"\\machine.log"),
      trustList_(stateFolder_ + L"\\trusted.txt") {}

bool MachineModel::Load() {
  std::lock_guard lock(mutex());
  // The work is done once, and later calls return the first result.
  if (tried_) return loaded_;
  tried_ = true;
  // The result is ignored because the folder usually exists already. Only the last level is
  // created, so its parent must be there.
  CreateDirectoryW(stateFolder_.c_str(), nullptr);
  finders_ = finders::AllFinders();
  // Built in the order of finders_, so one type index serves both lists.
  for (const auto& finder : finders_) typeProperties_.push_back({{L"PluginTypeName", finder->TypeName()}});

  std::wstring why;
  if (!catalogue_.Load(cataloguePath_, &why)) AppendLine(logPath_, L"Catalogue not used, every plug-in is unknown: " + why);

  for (const auto& entry : trustList_.Load()) {
    int type = -1;
    for (size_t i = 0; i < finders_.size(); ++i)
      if (finders_[i]->Kind() == entry.kind) type = static_cast<int>(i);
    // Skips an entry whose kind has no finder, and a repeated id, of which the first entry wins.
    if (type < 0 || byId_.count(entry.id)) continue;
    auto plugin = std::make_shared<MachinePlugin>();
    plugin->id = entry.id;
    plugin->kind = entry.kind;
    for (const auto& [name, value] : {std::pair<const wchar_t*, const std::wstring&>{L"Title", entry.title},
                                      {L"LegacyID", entry.legacyId},
                                      {L"Company", entry.company},
                                      {L"Description", entry.description}})
      if (!value.empty()) plugin->properties.push_back({name, value});
    Slot& slot = slots_[SlotFor(plugin, type)];
    slot.trusted = true;
    slot.trustTime = entry.time;
  }
  loaded_ = true;
  return true;
}

// Gives a known id its old index with the new data, or appends a slot. Slots are never removed, so
// an index stays valid. The replaced plug-in is kept in retired_, since callers may hold
// references into it.
size_t MachineModel::SlotFor(std::shared_ptr<const MachinePlugin> plugin, int type) {
  auto it = byId_.find(plugin->id);
  if (it == byId_.end()) {
    byId_[plugin->id] = slots_.size();
    slots_.push_back(Slot{std::move(plugin), type});
    return slots_.size() - 1;
  }
  Slot& slot = slots_[it->second];
  retired_.push_back(std::move(slot.plugin));
  slot.plugin = std::move(plugin);
  return it->second;
}

// The reference outlives the lock because the plug-in is held by its slot, and later by retired_.
const Properties& MachineModel::PluginProperties(size_t plugin) {
  std::lock_guard lock(mutex());
  return slots_[plugin].plugin->properties;
}

std::wstring MachineModel::PluginKey(size_t plugin) {
  std::lock_guard lock(mutex());
  return slots_[plugin].plugin->id;
}

unsigned MachineModel::PluginFlags(size_t plugin) {
  std::lock_guard lock(mutex());
  const Slot& slot = slots_[plugin];
  // The extra bit shows while a restart is pending: flags of 8 are reported as 12.
  return slot.plugin->flags | (slot.restartNeeded ? 4u : 0u);
}

// The registry is read without the lock held: only the hand-over of the results takes it.
std::vector<size_t> MachineModel::Present(int type) {
  const finders::Finder& finder = *finders_[type];
  std::vector<finders::Sighting> seen;
  finder.Find(&seen);
  std::vector<std::shared_ptr<const MachinePlugin>> built;
  for (const auto& sighting : Merged(std::move(seen)))
    built.push_back(std::make_shared<MachinePlugin>(BuildPlugin(finder, sighting, catalogue_)));

  std::lock_guard lock(mutex());
  std::vector<size_t> present;
  for (auto& plugin : built) {
    size_t index = SlotFor(std::move(plugin), type);
    Slot& slot = slots_[index];
    // Found again, the plug-in is back, so Clean and Trust accept it once more. Its trust is left
    // as it was.
    slot.cleaned = false;
    slot.restartNeeded = false;
    present.push_back(index);
  }
  return present;
}

std::vector<size_t> MachineModel::Trusted(int type) {
  std::lock_guard lock(mutex());
  std::vector<size_t> trusted;
  for (size_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].type == type && slots_[i].trusted && !slots_[i].cleaned) trusted.push_back(i);
  return trusted;
}

bool MachineModel::Clean(size_t plugin) {
  std::shared_ptr<const MachinePlugin> target;
  {
    std::lock_guard lock(mutex());
    if (slots_[plugin].cleaned) return false;
    // This shared pointer keeps the footprint alive after the lock is released, even if a walk
    // replaces the slot's plug-in meanwhile.
    target = slots_[plugin].plugin;
  }
  const Footprint& footprint = target->footprint;
  // A plug-in known only from the trust list has an empty footprint until Present finds it.
  if (footprint.keys.empty() && footprint.values.empty() && footprint.files.empty()) {
    Record(L"Clean " + target->id + L": nothing of it was found by a scan");
    return false;
  }
  CleanOutcome outcome = CleanWithBackup(footprint, BackupFolder());
  if (!outcome.cleaned) {
    Record(L"Clean " + target->id + L": " + outcome.error);
    return false;
  }
  Record(L"Clean " + target->id + L": backup " + outcome.backupId + (outcome.restartNeeded ? L", restart needed" : L""));
  std::lock_guard lock(mutex());
  // The slot is looked up anew, since slots_ may have grown and moved while the lock was free.
  Slot& slot = slots_[plugin];
  slot.cleaned = true;
  slot.restartNeeded = outcome.restartNeeded;
  if (slot.trusted) {
    slot.trusted = false;
    SaveTrust();
  }
  return true;
}

bool MachineModel::Trust(size_t plugin) {
  std::lock_guard lock(mutex());
  Slot& slot = slots_[plugin];
  if (slot.cleaned) return false;
  // The copy brings back both the flag and the earlier time if saving fails, which matters when
  // the plug-in was trusted before.
  Slot before = slot;
  slot.trusted = true;
  GetLocalTime(&slot.trustTime);
  if (SaveTrust()) return true;
  slot = before;
  return false;
}

bool MachineModel::Untrust(size_t plugin) {
  std::lock_guard lock(mutex());
  Slot& slot = slots_[plugin];
  // Not being trusted already counts as success, and nothing is written.
  if (!slot.trusted) return true;
  slot.trusted = false;
  if (SaveTrust()) return true;
  slot.trusted = true;
  return false;
}

bool MachineModel::IsTrusted(size_t plugin) {
  std::lock_guard lock(mutex());
  return slots_[plugin].trusted && !slots_[plugin].cleaned;
}

bool MachineModel::TrustTime(size_t plugin, SYSTEMTIME* time) {
  std::lock_guard lock(mutex());
  const Slot& slot = slots_[plugin];
  if (!slot.trusted || slot.cleaned) return false;
  *time = slot.trustTime;
  return true;
}

// Rewrites the whole list from the trusted slots of every type; the caller holds the mutex. A
// property that is absent is saved as empty text.
bool MachineModel::SaveTrust() {
  std::vector<TrustedPlugin> entries;
  for (const auto& slot : slots_) {
    if (!slot.trusted) continue;
    const Properties& p = slot.plugin->properties;
    auto text = [&](const wchar_t* name) {
      const std::wstring* value = FindProperty(p, name);
      return value ? *value : std::wstring();
    };
    entries.push_back({slot.plugin->id, slot.plugin->kind, slot.trustTime, text(L"Title"), text(L"LegacyID"),
                       text(L"Company"), text(L"Description")});
  }
  if (trustList_.Save(entries)) return true;
  AppendLine(logPath_, L"Cannot write the trust list " + trustList_.path());
  return false;
}

void MachineModel::Record(const std::wstring& line) { AppendLine(logPath_, line); }

}  // namespace sorvane::machine
