#pragma once
// Registry data as the system's registry editor exports it: "Windows Registry Editor Version 5.00",
// UTF-16LE with a byte-order mark, CR LF lines, long hex data folded with a backslash. The reader takes
// back what the writer writes (and the plain exports of that editor); it refuses removals ("[-key]",
// "=-") and anything it cannot read exactly.
#include <string>
#include <vector>

#include "suite/sorvane/backup/Registry.h"

namespace sorvane::machine {

std::string RegFileBytes(const std::vector<RegSection>& sections);
bool ParseRegFile(const std::string& bytes, std::vector<RegSection>* sections, std::wstring* problem);

}  // namespace sorvane::machine
