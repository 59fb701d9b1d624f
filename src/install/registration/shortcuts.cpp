/*
 * Finds the Start menu and desktop folders and writes links. The shell's own answer for a folder
 * comes first; only when it has none is a fallback path built from environment variables. A link
 * that cannot be saved comes back as an error carrying the failure's code.
 */
#include "install/registration/shortcuts.h"

#include "core/text.h"
#include "install/rules/product.h"

namespace vantrel {
namespace {

bool isNameChar(char c) {
    return c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

std::string expandVariables(Environment& env, const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        if (text[i] != '$') {
            out += text[i++];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '{') {
            size_t close = text.find('}', i + 2);
            if (close == std::string::npos) {  // no closing brace: kept as written
                out += text.substr(i);
                break;
            }
            // For ${APPDATA}\X the brace closes at 9, so the name is the 7 characters from 2 and
            // the scan goes on at 10. The value goes straight to out, so a $ inside it is not
            // expanded again.
            out += env.variable(text.substr(i + 2, close - i - 2));
            i = close + 1;
            continue;
        }
        size_t j = i + 1;
        while (j < text.size() && isNameChar(text[j])) ++j;
        // A $ with no name after it stays as written.
        if (j == i + 1) {
            out += text[i++];
            continue;
        }
        out += env.variable(text.substr(i + 1, j - i - 1));
        i = j;
    }
    return out;
}

std::string knownFolder(Platform& os, KnownFolder id, const std::string& fallback) {
    if (auto path = os.shell.knownFolderPath(id)) return *path;
    return expandVariables(os.env, fallback);
}

std::string startMenuDir(Platform& os) {
    return knownFolder(os, KnownFolder::Programs, "${APPDATA}\\Microsoft\\Windows\\Start Menu\\Programs");
}

std::string desktopDir(Platform& os) { return knownFolder(os, KnownFolder::Desktop, "${USERPROFILE}\\Desktop"); }

Status shortcut(Platform& os, const std::string& lnk, const std::string& target, const std::string& workdir) {
    auto failure = os.shell.save(lnk, Shortcut{target, workdir, product::kDisplayName, target, 0});
    if (!failure) return std::nullopt;
    // A failing HRESULT is negative as a signed number; the cast keeps its bits, so -2147024891
    // becomes 0x80070005.
    std::string text = "HRESULT 0x" + formatHex8(static_cast<uint32_t>(failure->hresult));
    // Only a link object that could not be made says so; every later step gives the bare code.
    if (failure->step == LinkStep::CreateObject) text = "CoCreateInstance(ShellLink): " + text;
    return makeError(text);
}

}  // namespace vantrel
