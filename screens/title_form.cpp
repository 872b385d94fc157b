#include "screens/title_form.h"

#include "app/screen_flow.h"

namespace sorori {

namespace {

// Placeholder: the empty frame until the screen is built.
class PlaceholderForm : public rt::Form {
 public:
  explicit PlaceholderForm(rt::Runtime& runtime) : Form(runtime, screenSpec(kTitleScreen, {})) {
    onResize([this] { applySizeRule(*this); });
  }
};

}  // namespace

std::unique_ptr<rt::Form> makeTitleForm(rt::Runtime& runtime) { return std::make_unique<PlaceholderForm>(runtime); }

}  // namespace sorori
