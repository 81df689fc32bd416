#pragma once
// New DOM documents for the suite's readers: MSXML 6.0, or 3.0 where 6.0 is missing, set up so that
// nothing a document names outside itself is fetched and no document type is processed.
#include <msxml2.h>

namespace skivra {

HRESULT CreateSafeXmlDocument(IXMLDOMDocument** out);

}  // namespace skivra
