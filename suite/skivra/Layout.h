#pragma once
// The layout object of a window: anchored controls follow the window's size.
// Flags: 1 the width follows the window's width, 2 the height its height, 4 the control keeps its
// distance to the right edge, 8 to the bottom edge.
#include <vector>

#include "contracts/Skivra.h"
#include "suite/skivra/Attachment.h"
#include "suite/skivra/Reserved.h"

namespace skivra {

class KitLayout final : public IKitLayout, private Attachment {
 public:
  static constexpr UINT_PTR kAttachmentId = 1;
  // The window's layout object, made on first request; owned by the window.
  static KitLayout* For(HWND window);

  KIT_RESERVED(0)
  KIT_RESERVED(1)
  KIT_RESERVED(2)
  KIT_RESERVED(3)
  // Nonzero when the window has such a control; other numbers are accepted and change nothing.
  int CONTRACT_CALL Anchor(int controlId, int flags) override;

 private:
  friend class Attachment;
  explicit KitLayout(HWND window);

  struct Anchored {
    int id;
    int flags;
    RECT wanted;  // where the anchors put it, before sizes were cut at zero
    RECT placed;  // where it was put; a control found elsewhere was moved by its owner
  };

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void FollowSize(int width, int height);
  RECT ChildRect(HWND child) const;

  SIZE client_{};
  std::vector<Anchored> anchored_;
};

}  // namespace skivra
