#pragma once
// How an uninstall ended, as the uninstall command tells whoever started it
// (a deployment tool, a script, Windows' list of programs): an exit status,
// and for a failure one line on the standard error naming what stayed.
#include <string>

namespace vantrel {

class UninstallOutcome {
public:
    // The installation is gone (the user's data kept as asked), or there was none.
    static UninstallOutcome removed() { return UninstallOutcome(0, ""); }
    // The user declined a question: nothing changed.
    static UninstallOutcome declined() { return UninstallOutcome(2, ""); }
    // The removal could not be done or finished; why, in the words a box shows.
    static UninstallOutcome failed(const std::string& why);

    int exitStatus() const { return status_; }
    // The line for the standard error, LF included; empty unless it failed.
    std::string errorLine() const { return status_ == 1 ? line_ + "\n" : ""; }

    // What the temporary copy tells its starter through the channel between
    // them: the failure's text, or nothing, ended by a line feed.
    std::string report() const { return line_ + "\n"; }
    // What the starter makes of what it heard: a copy that closed the
    // channel without a whole report (killed, crashed) has not removed anything
    // for sure.
    static UninstallOutcome fromReport(const std::string& heard);

private:
    UninstallOutcome(int status, std::string line) : status_(status), line_(std::move(line)) {}
    int status_;
    std::string line_;  // one line, no line feed in it
};

}  // namespace vantrel
