#pragma once
// Which NAME.new and NAME.N.new (writing_names.h) are the installation's own
// temporaries: the one home of that rule, for the sweeps that take them (the
// removal's, an update's of the files it drops, the extraction's beside each
// file) and for the look at what a removal left. Only the temporary of a name
// of the installation's is its own, never one of the user's paths, and never
// a name a payload ships itself.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "install/rules/names.h"

namespace vantrel {

using NameKeys = std::unordered_set<std::string>;

// The key of NAME.new for the key of NAME.
std::string writingKeyOf(std::string_view key);
// The keys of the names key could be a writing temporary of, the first
// looked up first: NAME of NAME.new, NAME of NAME.N.new where NAME.new was
// taken. Empty views where there is none (no NAME.new at all: both).
std::array<std::string_view, 2> possibleOwners(std::string_view key);
// The key in names that key is a writing temporary of (the first of
// possibleOwners there), empty when it is none's.
std::string_view temporaryOwner(std::string_view key, const NameKeys& names);
// Whether key is a temporary of one of names that no name of shipped is itself.
bool isTemporaryOf(const std::string& key, const NameKeys& names, const NameKeys& shipped);

// Keys of the shipped names that end in the writing suffix: files of the
// payload, never anyone's temporary. Empty for the usual payload.
NameKeys shippedWritingNames(const std::vector<std::optional<RelativeName>>& names);
// Whether name.new, seen in a listing of name's folder, is a temporary of name to take away.
bool isStaleTemporary(const RelativeName& name, const NameKeys& shippedWriting);

}  // namespace vantrel
