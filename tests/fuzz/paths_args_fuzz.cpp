// Fuzzes the path rules, the name rules, the case rules and the argument look-ups. Besides
// crashes it checks properties that must hold for every input: cleaning is
// idempotent, and quoting round-trips through the Windows splitting.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/args.h"
#include "core/file_names.h"
#include "core/text.h"
#include "core/winpath.h"
#include "install/rules/names.h"

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);

    std::string cleaned = winpath::clean(input);
    if (winpath::clean(cleaned) != cleaned) std::abort();
    (void)winpath::parent(input);
    (void)winpath::lastElement(input);
    (void)winpath::isRoot(input);
    (void)winpath::isAbsolute(input);
    size_t half = input.size() / 2;
    (void)winpath::join({input.substr(0, half), input.substr(half)});

    // The file system's comparison: a key is its own key; and an archive
    // name's one form is a fixed point, relative, with no doubled separator.
    const std::string key = fileNameKey(input);
    if (fileNameKey(key) != key || !sameFileName(input, key)) std::abort();
    if (auto name = RelativeName::of(input)) {
        const std::string& text = name->text();
        auto again = RelativeName::of(text);
        if (!again || again->text() != text) std::abort();
        if (text.empty() || text[0] == '\\' || text.find("\\\\") != std::string::npos || text.find('/') != std::string::npos)
            std::abort();
    }

    // The switch names' comparison: ASCII text is its own upper-cased form, ignoring case.
    const bool ascii = std::all_of(input.begin(), input.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii && !equalFoldAscii(input, toUpperAscii(input))) std::abort();
    (void)equalFoldAscii(input, "--silent");
    (void)fromUtf16(toUtf16(input));

    // Elements separated by NUL bytes; the program name stays simple.
    Args argv = {"C:\\Program Files\\prog.exe"};
    std::string element;
    for (char c : input) {
        if (c == '\0') {
            argv.push_back(element);
            element.clear();
        } else {
            element += c;
        }
    }
    argv.push_back(element);
    if (splitCommandLine(buildCommandLine(argv)) != argv) std::abort();
    Args rest(argv.begin() + 1, argv.end());
    (void)flag(rest, "--uninstall");
    (void)value(rest, "--dir");
    (void)parseDecimal(element);
    return 0;
}
