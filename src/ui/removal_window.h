#pragma once
// The small window an interactive removal shows while it runs.
#include "install/apply/removal_progress.h"

namespace vantrel::ui {

// Shows the removal's progress from its first wait to its end: the removal
// runs on a worker thread and only posts to the window, whose thread (the
// caller's) pumps its messages meanwhile, so it moves and repaints. It cannot
// be closed: a removal stopped half-way would leave a broken installation.
class RemovalWindow : public RemovalScreen {
public:
    void show(const std::function<void(RemovalProgress&)>& removal) override;
};

}  // namespace vantrel::ui
