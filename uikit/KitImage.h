#pragma once
// Owners of the UI kit's image and caption objects: an image goes back through the kit's release
// operation, a caption through its own. Both are null when the kit is absent.
#include <utility>

#include "contracts/Skivra.h"
#include "services/SuiteServices.h"

class KitImage {
 public:
  KitImage() = default;
  // A new, empty image of the kit, or null without the kit.
  static KitImage Create() {
    KitImage image;
    if (ISkivra* kit = services::Kit()) image.image_ = kit->CreateImage();
    return image;
  }
  ~KitImage() { reset(); }
  KitImage(const KitImage&) = delete;
  KitImage& operator=(const KitImage&) = delete;
  KitImage(KitImage&& o) noexcept : image_(std::exchange(o.image_, nullptr)) {}
  KitImage& operator=(KitImage&& o) noexcept {
    if (this != &o) {
      reset();
      image_ = std::exchange(o.image_, nullptr);
    }
    return *this;
  }

  IKitImage* get() const { return image_; }
  IKitImage* operator->() const { return image_; }
  explicit operator bool() const { return image_ != nullptr; }
  void reset() {
    if (!image_) return;
    if (ISkivra* kit = services::Kit()) kit->ReleaseImage(&image_);
    image_ = nullptr;
  }

 private:
  IKitImage* image_ = nullptr;
};

class KitCaption {
 public:
  KitCaption() = default;
  // A new caption object of the kit, or null without the kit.
  static KitCaption Create() {
    KitCaption caption;
    if (ISkivra2* kit = services::Kit2()) caption.caption_ = kit->CreateCaption();
    return caption;
  }
  ~KitCaption() { reset(); }
  KitCaption(const KitCaption&) = delete;
  KitCaption& operator=(const KitCaption&) = delete;
  KitCaption(KitCaption&& o) noexcept : caption_(std::exchange(o.caption_, nullptr)) {}
  KitCaption& operator=(KitCaption&& o) noexcept {
    if (this != &o) {
      reset();
      caption_ = std::exchange(o.caption_, nullptr);
    }
    return *this;
  }

  IKitCaption* get() const { return caption_; }
  IKitCaption* operator->() const { return caption_; }
  explicit operator bool() const { return caption_ != nullptr; }
  void reset() {
    if (IKitCaption* c = std::exchange(caption_, nullptr)) c->Release();
  }

 private:
  IKitCaption* caption_ = nullptr;
};
