#include "install/shortcuts.h"

#include "core/text.h"
#include "core/winpath.h"
#include "install/product.h"

namespace vantrel {
namespace {

bool failed(int32_t hr) { return hr < 0; }

Error hresultError(int32_t hr) { return makeError("HRESULT 0x" + formatHex8(static_cast<uint32_t>(hr))); }

bool isNameChar(char c) {
    return c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Undoes what a link session set up, in reverse order, on every way out.
class LinkSession {
public:
    explicit LinkSession(ShellLinks& shell) : shell_(shell) { shell_.comInitialize(); }
    ~LinkSession() {
        if (persist_) shell_.releasePersistFile();
        if (link_) shell_.releaseShellLink();
        shell_.comUninitialize();
    }
    LinkSession(const LinkSession&) = delete;
    LinkSession& operator=(const LinkSession&) = delete;
    void haveLink() { link_ = true; }
    void havePersist() { persist_ = true; }

private:
    ShellLinks& shell_;
    bool link_ = false;
    bool persist_ = false;
};

}  // namespace

// One pass from left to right: values go straight to the output and are not scanned again, so a $
// inside a value stays. For "${APPDATA}\\X" the brace closes at 9, the name is the 7 characters
// from 2, and scanning resumes at 10.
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
            out += env.variable(text.substr(i + 2, close - i - 2));
            i = close + 1;
            continue;
        }
        size_t j = i + 1;
        while (j < text.size() && isNameChar(text[j])) ++j;
        // No name follows: the $ itself is kept, so "$$A" gives "$" and then the value of A.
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
    ShellLinks& shell = os.shell;
    LinkSession session(shell);
    if (int32_t hr = shell.createShellLink(); failed(hr))
        return makeError("CoCreateInstance(ShellLink): HRESULT 0x" + formatHex8(static_cast<uint32_t>(hr)));
    session.haveLink();
    int32_t hr = shell.setPath(target);
    if (!failed(hr)) hr = shell.setWorkingDirectory(workdir);
    if (!failed(hr)) hr = shell.setDescription(product::kDisplayName);
    if (!failed(hr)) hr = shell.setIconLocation(target, 0);
    if (failed(hr)) return hresultError(hr);
    if (hr = shell.queryPersistFile(); failed(hr)) return hresultError(hr);
    session.havePersist();
    os.fs.makeFolders(winpath::parent(lnk));
    if (hr = shell.save(lnk, true); failed(hr)) return hresultError(hr);
    return std::nullopt;
}

}  // namespace vantrel
