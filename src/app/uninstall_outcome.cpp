#include "app/uninstall_outcome.h"

namespace vantrel {

UninstallOutcome UninstallOutcome::failed(const std::string& why) {
    // A box's text may run over lines; a deployment tool's log takes one.
    std::string line;
    bool gap = false;
    for (char c : why) {
        if (c == '\n' || c == '\r') {
            gap = !line.empty();
            continue;
        }
        if (gap) line += ' ';
        gap = false;
        line += c;
    }
    if (line.empty()) line = "Не удалось удалить Vantrel.";
    return UninstallOutcome(1, line);
}

UninstallOutcome UninstallOutcome::fromReport(const std::string& heard) {
    const size_t end = heard.find('\n');
    if (end == std::string::npos)
        return failed("Не удалось удалить Vantrel: копия программы удаления завершилась, не сообщив, чем кончилось удаление.");
    if (end == 0) return removed();
    return failed(heard.substr(0, end));
}

}  // namespace vantrel
