#pragma once
// The page module's first-use initialisation: localisation, the localised resource module, the
// configuration file's path and the UI configuration load. Runs once per process; later calls,
// also after a first run that found nothing, return at once.
class UIConfig;

namespace page {

void InitialiseOnFirstUse(UIConfig& config);

}  // namespace page
