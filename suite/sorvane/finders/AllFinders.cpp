// The kinds of plug-in the machine scan knows, in the order their types are listed.
#include "suite/sorvane/finders/ActiveXControls.h"
#include "suite/sorvane/finders/BrowserHelperObjects.h"
#include "suite/sorvane/finders/ContextMenus.h"
#include "suite/sorvane/finders/Extensions.h"
#include "suite/sorvane/finders/StartupEntries.h"
#include "suite/sorvane/finders/Toolbars.h"
#include "suite/sorvane/finders/UrlSearchHooks.h"

namespace sorvane::finders {

// Builds new finders on each call and passes their ownership to the caller. The order of the
// push_back calls is the order of the result, so a new finder belongs where its type should be
// listed, and one not added here is missing from the list.
std::vector<std::unique_ptr<Finder>> AllFinders() {
  std::vector<std::unique_ptr<Finder>> all;
  all.push_back(std::make_unique<Toolbars>());
  all.push_back(std::make_unique<BrowserHelperObjects>());
  all.push_back(std::make_unique<Extensions>());
  all.push_back(std::make_unique<UrlSearchHooks>());
  all.push_back(std::make_unique<ActiveXControls>());
  all.push_back(std::make_unique<ContextMenus>());
  all.push_back(std::make_unique<StartupEntries>());
  return all;
}

}  // namespace sorvane::finders
