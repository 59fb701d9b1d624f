#include "install/apply/made_folders.h"

#include "core/winpath.h"

namespace vantrel {

bool MadeFolders::make(int64_t entry, const std::string& folder) {
    std::vector<std::string> missing;  // the folder first, its topmost missing parent last
    for (std::string p = folder; !fs_.stat(p);) {
        missing.push_back(p);
        std::string up = winpath::parent(p);
        if (up == p) break;
        p = std::move(up);
    }
    if (missing.empty()) return true;
    fs_.makeFolders(folder);  // a real problem shows up when the files are written
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        if (fs_.stat(*it)) made_.emplace_back(entry, *it);
    return false;
}

void MadeFolders::removeMadeAfter(int64_t entry) {
    for (auto it = made_.rbegin(); it != made_.rend() && it->first > entry; ++it) fs_.removeOne(it->second);
}

}  // namespace vantrel
