#pragma once
// Where the engine's files are, and which source it reads (README.md, "Choosing the source").
#include <string>

namespace sorvane {

// The data file to read: SORVANE_DATA when set, else the "Data" setting of <engine folder>\Sorvane.ini
// (relative to the engine's folder unless absolute); empty when neither names one: scan the machine.
std::wstring DataPath();

// The machine scan's own files: SORVANE_STATE when set, else <engine folder>\sorvane.
std::wstring StateFolder();
// The catalogue of known plug-ins: SORVANE_CATALOGUE when set, else <engine folder>\sorvane\catalogue.xml.
std::wstring CataloguePath();

}  // namespace sorvane
