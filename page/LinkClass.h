#pragma once
// The "HyperLink" window class of the page's templates belongs to the UI kit's environment. A
// suite without its UI kit has none, and every template with a link would fail to be created;
// there the module registers a plain link of its own so that the page still works, with reduced
// looks. Nothing is registered when the class exists already.
#include <windows.h>

namespace page {

void EnsureLinkClass(HINSTANCE module);

}  // namespace page
