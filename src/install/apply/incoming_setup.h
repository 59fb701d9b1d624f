#pragma once
// The running setup's copy on its way to becoming the installation's
// uninstall.exe. It is written into the folder before the first payload file
// and put in place after the last one: whenever the install is killed, some
// whole setup in the folder lists every file it wrote.
#include <memory>
#include <string>
#include <vector>

#include "core/error.h"
#include "install/rules/install_folder.h"
#include "install/rules/names.h"
#include "os/platform.h"

namespace vantrel {

class IncomingSetup {
public:
    // Copies the running program into dir under a free incoming name
    // (uninstall.exe.new, or uninstall.exe.N.new while an interrupted
    // install's whole copy stands there: its list still counts). An earlier
    // run's whole copy that is byte for byte this setup is taken as it is,
    // so that rerunning the same setup after a full disk needs no room for a
    // second copy. Nothing is written when the running program is
    // dir\uninstall.exe itself, or when uninstall.exe is byte for byte the
    // running setup (the same setup run again).
    static Result<IncomingSetup> write(Platform& os, const InstallFolder& dir);

    // Moves the copy over uninstall.exe. A running uninstall.exe (a removal's
    // starter waiting for this install, or one still asking its questions)
    // cannot be replaced but can be renamed: it is set aside under a free
    // name first. keepInstalled: uninstall.exe is the list of a file that
    // stayed (a dropped file held open) and is set aside as well, under a
    // name nothing stands at. Fails, with the copy left whole under its
    // incoming name, when uninstall.exe stays in the way.
    Status commit(FileSystem& fs, bool keepInstalled = false);

    IncomingSetup(IncomingSetup&&) = default;
    IncomingSetup& operator=(IncomingSetup&&) = default;

private:
    IncomingSetup(InstallFolder dir, std::string path, std::unique_ptr<OutputFile> file)
        : dir_(std::move(dir)), path_(std::move(path)), file_(std::move(file)) {}
    InstallFolder dir_;
    std::string path_;                   // empty: the running program is the installed one
    std::unique_ptr<OutputFile> file_;   // open for its move; null for an earlier run's copy
};

// Deletes the incoming and set-aside copies that the installed uninstall.exe
// now stands for; one that still runs stays (and its list still counts), and
// so does one whose list names a file of stayed: a release's list goes only
// once nothing it alone names is left.
void removeSupersededCopies(Platform& os, const InstallFolder& dir, const std::vector<RelativeName>& stayed);

}  // namespace vantrel
