#pragma once
// The clean log "plug.log" beside the host executable: UTF-16LE without a byte-order mark, CR LF line
// ends, one dated block per clean job, only ever appended to.
#include <windows.h>

#include <string>

#include "engine/IBrambix.h"

namespace engine {

// Appends the job's block (a header line and one line per entry with a readable "Title"); an
// empty job or one without titles writes nothing. S_OK, or E_FAIL when the file cannot be opened.
HRESULT WriteCleanLog(const EntryList& entries);

// Full path of the log; empty when it would not fit 259 characters.
std::wstring CleanLogPath();

}  // namespace engine
