#pragma once
// Control identifiers of the main window; tests find the controls by them.

namespace unlatcher {

enum ControlId : int {
  kPromptLabelId = 1001,
  kPathCaptionId = 1002,
  kPathEditId = 1003,
  kClearButtonId = 1004,
  kUnlockButtonId = 1005,
};

}  // namespace unlatcher
