#pragma once
// The names a file of the installation is written under before it is moved
// over its own: NAME.new, then NAME.1.new, NAME.2.new and so on while the
// earlier ones stay taken. Every stage that writes, sweeps or counts such a
// temporary reads the names through these functions, so the suffix and the
// numbering have this one home.
#include <string>
#include <string_view>

namespace vantrel {

// Every replaced file is written under its name plus this suffix, then moved
// over its name. Should that name stay taken, NAME.1.new, NAME.2.new and so on.
inline constexpr std::string_view kWritingSuffix = ".new";
// How many numbered names are tried before a write gives up: enough for any
// number of runs killed half-way, or uninstallers left waiting at once.
inline constexpr int kWritingNames = 100;

// The one loop over numbered names: attempt(n) for n = 0, 1, … up to
// kWritingNames - 1, until it gives an answer; an empty answer means name n
// is taken. Empty when every name was.
template <class Attempt>
auto firstFreeName(Attempt&& attempt) -> decltype(attempt(0)) {
    for (int n = 0; n < kWritingNames; ++n)
        if (auto answer = attempt(n)) return answer;
    return {};
}

// The numbered names of one kind, a suffix's: NAME+suffix for 0, then
// NAME.n+suffix (n of at most four digits). The writing names are one kind,
// the setup copies set aside (setup_copies.h) another.
std::string numberedName(std::string_view name, int n, std::string_view suffix);
// NAME of NAME+suffix (the suffix in any letter case, something before it),
// or empty for any other name.
std::string_view withoutSuffix(std::string_view name, std::string_view suffix);
// NAME of NAME.N+suffix, or empty when name is no such name; NAME+suffix
// alone gives empty.
std::string_view withoutNumberedSuffix(std::string_view name, std::string_view suffix);

// The same for the writing names.
inline std::string writingName(std::string_view name, int n) { return numberedName(name, n, kWritingSuffix); }
// Whether a name (as written, or its key) ends in the writing suffix in any
// letter case, with something before it: the one test of "NAME.new".
inline bool endsInWritingSuffix(std::string_view name) { return !withoutSuffix(name, kWritingSuffix).empty(); }
// NAME of NAME.new; only for a name endsInWritingSuffix accepts.
inline std::string_view withoutWritingSuffix(std::string_view name) { return withoutSuffix(name, kWritingSuffix); }
// NAME of NAME.N.new (N the decimal number of a later temporary name), or
// empty when name is no such name. NAME.new alone gives empty.
inline std::string_view withoutNumberedWritingSuffix(std::string_view name) {
    return withoutNumberedSuffix(name, kWritingSuffix);
}

}  // namespace vantrel
