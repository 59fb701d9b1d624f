#pragma once
#include "os/message_boxes.h"
#include "ui/text_calls.h"

namespace vantrel::ui {

// The portable logic's message boxes, shown with msgBox.
class Win32MessageBoxes : public MessageBoxes {
public:
    int show(const std::string& title, const std::string& text, unsigned style) override {
        return msgBox(title, text, style);
    }
};

}  // namespace vantrel::ui
