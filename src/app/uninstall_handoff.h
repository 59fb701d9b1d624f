#pragma once
// The two-stage uninstall: the starter asks and hands the removal to a
// temporary copy of the program, which removes the installation and reports.
#include <span>
#include <string>

#include "app/uninstall_outcome.h"
#include "core/args.h"
#include "install/apply/removal_progress.h"
#include "os/message_boxes.h"
#include "os/platform.h"

namespace vantrel {

// --uninstall: find the installation, ask, copy self to the temporary folder,
// start the copy and wait for its report: the outcome is the removal's, known
// once it has ended (nothing of the program left then but this process's
// own file, which the copy deletes as soon as this process has ended).
UninstallOutcome uninstallStart(Platform& os, MessageBoxes& boxes, const Args& args);
// --uninstall-run: remove under the operation lock, tell the starter how it
// went, finish once the starter has ended, then report. Unless quiet, the
// removal runs behind screen, which shows it from the first wait to its end.
UninstallOutcome uninstallRun(Platform& os, MessageBoxes& boxes, std::span<const uint8_t> payload, const Args& args,
                              RemovalScreen& screen);
// The same with nothing shown while the removal runs.
UninstallOutcome uninstallRun(Platform& os, MessageBoxes& boxes, std::span<const uint8_t> payload, const Args& args);
// Deletes temporary copies left by earlier removals, sparing the running program's file.
void cleanTempCopies(Platform& os);
// Deletes an uninstall entry that no longer leads to an installation.
void registryCleanup(Platform& os);

// The copy's argument list, element 0 included.
Args copyArguments(const std::string& tmp, const std::string& dir, bool keep, uint32_t starterPid, bool quiet);
// Whether a file name is one of our temporary copies: "Vantrel-uninstall-*.exe", case exact.
bool isTempCopyName(const std::string& name);

}  // namespace vantrel
