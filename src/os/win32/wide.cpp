/*
 * Turns a Windows error code into one line of text that is never empty.
 */
#include "os/win32/wide.h"

#include "os/win32/unique_handle.h"

namespace vantrel::win32 {

std::string systemMessage(DWORD code) {
    // FormatMessageW stores its own allocation through put(); LocalFree releases it on every
    // return.
    LocalMem<wchar_t*> buffer;
    DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                   FORMAT_MESSAGE_IGNORE_INSERTS,
                               nullptr, code, 0, reinterpret_cast<wchar_t*>(buffer.put()), 0, nullptr);
    std::string text;
    if (n && buffer) text = narrow(buffer.get(), n);
    // One line: line breaks become spaces, trailing space and dots go.
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    while (!text.empty() && (text.back() == ' ' || text.back() == '.')) text.pop_back();
    // "Denied.\r\n" has become "Denied" by here; an unknown code, or text of only dots and spaces,
    // gets the number.
    if (text.empty()) text = "системная ошибка " + std::to_string(code);
    return text;
}

}  // namespace vantrel::win32
