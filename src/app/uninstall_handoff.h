#pragma once
// The two-stage uninstall: the starter asks and hands the removal to a
// temporary copy of the program, which removes the installation and reports.
#include <span>
#include <string>

#include "core/args.h"
#include "install/removal_progress.h"
#include "os/message_boxes.h"
#include "os/platform.h"

namespace vantrel {

// --uninstall: find the installation, ask, copy self to the temporary folder, start the copy.
void uninstallStart(Platform& os, MessageBoxes& boxes, const Args& args);
// --uninstall-run: wait for the starter, remove, report. Unless quiet, the
// removal runs behind screen, which shows it from the first wait to its end.
void uninstallRun(Platform& os, MessageBoxes& boxes, std::span<const uint8_t> payload, const Args& args,
                  RemovalScreen& screen);
// The same with nothing shown while the removal runs.
void uninstallRun(Platform& os, MessageBoxes& boxes, std::span<const uint8_t> payload, const Args& args);
// Deletes temporary copies left by earlier removals, sparing the running program's file.
void cleanTempCopies(Platform& os);
// Deletes an uninstall entry that no longer leads to an installation.
void registryCleanup(Platform& os);

// The copy's argument list, element 0 included.
Args copyArguments(const std::string& tmp, const std::string& dir, bool keep, uint32_t starterPid, bool quiet);
// Whether a file name is one of our temporary copies: "Vantrel-uninstall-*.exe", case exact.
bool isTempCopyName(const std::string& name);

}  // namespace vantrel
