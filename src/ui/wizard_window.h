#pragma once
// The one-page setup wizard.
#include <cstdint>
#include <span>

#include "os/platform.h"

namespace vantrel::ui {

// Shows the page and runs its message loop until the window is destroyed.
void runWizard(Platform& os, std::span<const uint8_t> payload);

}  // namespace vantrel::ui
