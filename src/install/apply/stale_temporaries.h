#pragma once
// The temporaries a failed run leaves (file_writes.h: NAME.new beside NAME, a
// file held open without sharing is enough): the next successful install or
// update takes them away, also beside a file it leaves alone, and so does the
// removal. Only the temporary of a name the installation ships is its own;
// the user's paths, and a name the payload ships itself, are never taken.
#include <string>
#include <unordered_set>
#include <vector>

#include "install/rules/install_folder.h"
#include "install/rules/names.h"
#include "os/file_system.h"

namespace vantrel {

// Keys of the shipped names that end in the writing suffix: files of the
// payload, never anyone's temporary. Empty for the usual payload.
std::unordered_set<std::string> shippedWritingNames(const std::vector<std::optional<RelativeName>>& names);

// Whether name.new, seen in a listing of name's folder, is a temporary of name to take away.
bool isStaleTemporary(const RelativeName& name, const std::unordered_set<std::string>& shippedWriting);

// After the removal of an installation: every temporary (NAME.new, and
// NAME.N.new where NAME.new was taken) of a shipped name still standing in the folders of dir, each folder listed once and no link
// entered, is removed as itself. The setup copies are no temporaries: they
// are lists, which the removal takes as such.
void removeStaleTemporaries(FileSystem& fs, const InstallFolder& dir, const std::vector<RelativeName>& shipped);

// After an update removed the files names (those its release drops): their
// NAME.new and NAME.N.new go too, each of their folders listed once. No name
// of shipped (keys of the running release's names) is taken, and names behind
// a link are the caller's to leave out.
void removeTemporariesOf(FileSystem& fs, const InstallFolder& dir, const std::vector<RelativeName>& names,
                         const std::unordered_set<std::string>& shipped);

}  // namespace vantrel
