#pragma once
// The progress callback of a test that does not watch an extraction's progress.
#include <cstdint>
#include <string>

namespace vantrel::testing {

inline void ignoreProgress(int64_t, int64_t, const std::string&) {}

}  // namespace vantrel::testing
