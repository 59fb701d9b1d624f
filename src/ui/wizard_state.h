#pragma once
// The wizard's state record and its single instance. Message boxes take their
// owner window from it, so it exists in every mode (its window stays 0 there).
#include <windows.h>

#include <optional>
#include <string>

#include "core/error.h"
#include "install/rules/install_folder.h"

namespace vantrel::ui {

struct wizard {
    HWND hwnd = nullptr;
    HWND edit = nullptr;
    HWND free = nullptr;
    HWND desktop = nullptr;
    HWND start = nullptr;
    HWND bar = nullptr;
    HWND state = nullptr;
    HWND ok = nullptr;
    HWND cancel = nullptr;
    HWND browse = nullptr;
    HFONT font = nullptr;
    HFONT bold = nullptr;
    HBRUSH white = nullptr;
    int32_t dpi = 96;
    bool busy = false;
    Status err;
    std::string proposed;              // the folder the edit starts with
    std::optional<InstallFolder> dir;  // set when an install begins
    bool update = false;
};

extern wizard wiz;

}  // namespace vantrel::ui
