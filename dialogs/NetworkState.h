#pragma once
// Whether the machine looks connected: the system's Internet connection state first, then any
// network adapter with a default gateway.

namespace dialogs {

bool IsNetworkAvailable();

// Tests only: makes IsNetworkAvailable answer through `check` (null: ask the system again).
using NetworkCheck = bool (*)();
void SetNetworkCheckForTesting(NetworkCheck check);

}  // namespace dialogs
