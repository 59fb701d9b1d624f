#pragma once
// The silent install: /S or --silent, optional --dir.
#include <functional>
#include <span>
#include <string>

#include "core/args.h"
#include "os/platform.h"

namespace vantrel {

// Returns the exit status; a failure's text goes to reportLine.
int silentInstall(Platform& os, std::span<const uint8_t> payload, const Args& args,
                  const std::function<void(const std::string&)>& reportLine);

}  // namespace vantrel
