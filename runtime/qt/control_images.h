#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include <QImage>

#include "runtime/draw/control_look.h"

namespace rt::qt {

using draw::ControlLook;
using draw::ControlLookHash;

// Controls drawn once per look and device pixel ratio and then only copied: the text
// layout, the fitted font and the bevel of a block or label are the same every frame.
// A look is kept only once it is shown a second time; the first time it is drawn in
// place, so a control whose look is new each time it is shown (the clock counting its
// seconds) costs no image and no drawing into one. The images are kept until they
// outgrow `byteBudget`, then all dropped at once and drawn again as they are needed.
class ControlImages {
 public:
  explicit ControlImages(std::size_t byteBudget = 16u << 20) : budget_(byteBudget) {}

  // Whether an image of `look` is small enough to keep: a quarter of the budget at most.
  bool keeps(const ControlLook& look) const {
    return 4u * 4u * static_cast<std::size_t>(look.width) * static_cast<std::size_t>(look.height) <= budget_;
  }

  // The image of a look that keeps(), in device pixels, drawn by `draw` into a fresh image
  // the second time the look is asked for; null the first time (draw it in place). The
  // pointer holds until the next call.
  template <typename Draw>
  const QImage* find(const ControlLook& look, Draw&& draw) {
    auto it = images_.find(look);
    if (it != images_.end()) return &it->second;
    if (const auto seen = seen_.find(look); seen != seen_.end()) {
      seen_.erase(seen);
    } else {
      if (seen_.size() >= kSeenLimit) seen_.clear();
      seen_.insert(look);
      return nullptr;
    }
    QImage image(look.width, look.height, QImage::Format_RGB32);
    draw(image);
    const std::size_t size = static_cast<std::size_t>(image.sizeInBytes());
    if (bytes_ + size > budget_) clear();
    bytes_ += size;
    return &images_.emplace(look, std::move(image)).first->second;
  }

  std::size_t count() const { return images_.size(); }
  std::size_t bytes() const { return bytes_; }
  void clear() {
    images_.clear();
    bytes_ = 0;
  }

 private:
  // Looks shown once, not yet kept; forgotten all at once past this many.
  static constexpr std::size_t kSeenLimit = 512;

  std::unordered_map<ControlLook, QImage, ControlLookHash> images_;
  std::unordered_set<ControlLook, ControlLookHash> seen_;
  std::size_t bytes_ = 0;
  std::size_t budget_;
};

}  // namespace rt::qt
