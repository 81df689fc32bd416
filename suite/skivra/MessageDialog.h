#pragma once
// The kit's message boxes: modal dialogs of the kit's own, built in memory, owned by the caller's
// window. Controls a program (or a test) can find: each button under its own id, the text under
// kMessageTextId (its window text is the message without marks), the icon under kMessageIconId.
// Escape and the close box answer 2.
#include <windows.h>

#include <string>
#include <vector>

#include "contracts/Skivra.h"

namespace skivra {

inline constexpr int kMessageTextId = 1100;
inline constexpr int kMessageIconId = 1101;
inline constexpr int kAnswerCancel = 2;

struct MessageButton {
  int id;
  std::wstring text;
};

struct MessageRequest {
  HWND owner = nullptr;
  std::wstring text;
  bool marked = false;  // the text carries the kit's inline marks
  std::wstring caption;
  std::vector<MessageButton> buttons;
  int style = 0;  // the icon is chosen by bits 4 to 7, as for the system's message box
};

// The id of the button pressed, or 2 when the box was closed otherwise or could not be shown.
int RunMessageDialog(const MessageRequest& request);

// Style 1 gives OK and Cancel (answers 1 and 2); any other style gives one OK button (answer 1).
std::vector<MessageButton> StandardButtons(int style);
// The caller's records; an empty or missing list gives one OK button.
std::vector<MessageButton> ButtonsFromRecords(int count, const KitButton* records);

}  // namespace skivra
