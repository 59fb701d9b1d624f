#pragma once
// Message boxes that answer from a script (OK once it runs out) and remember
// every box they showed, in order.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "os/message_boxes.h"

namespace vantrel::testing {

class ScriptedBoxes : public MessageBoxes {
public:
    struct Shown {
        std::string title, text;
        unsigned style;
    };
    std::deque<int> answers;
    std::vector<Shown> shown;
    // Runs as each box shows, before it is answered: a test can look at the
    // machine at that moment.
    std::function<void()> onShow;

    int show(const std::string& title, const std::string& text, unsigned style) override {
        shown.push_back({title, text, style});
        if (onShow) onShow();
        if (answers.empty()) return box::kOk;
        int a = answers.front();
        answers.pop_front();
        return a;
    }
    // The texts of the boxes shown, in order.
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const Shown& s : shown) out.push_back(s.text);
        return out;
    }
};

}  // namespace vantrel::testing
