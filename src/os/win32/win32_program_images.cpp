#include "os/win32/win32_program_images.h"

#include <windows.h>

#include "core/winpath.h"
#include "os/win32/unique_handle.h"
#include "os/win32/wide.h"

namespace vantrel::win32 {
namespace {

struct ModuleTraits {
    using Value = HMODULE;
    static HMODULE none() { return nullptr; }
    static void close(HMODULE h) { ::FreeLibrary(h); }
};
using Module = UniqueHandle<ModuleTraits>;

class Win32ProgramImage : public ProgramImage {
public:
    explicit Win32ProgramImage(Module module) : module_(std::move(module)) {}
    // The span points into the mapped module, not a copy, so it must not outlive this image. A
    // resource that is missing or cannot be loaded gives an empty span.
    std::span<const uint8_t> resource(uint16_t type, const std::string& name) override {
        HRSRC info = ::FindResourceW(module_.get(), wide(name).c_str(), MAKEINTRESOURCEW(type));
        if (!info) return {};
        HGLOBAL loaded = ::LoadResource(module_.get(), info);
        DWORD size = ::SizeofResource(module_.get(), info);
        const void* data = loaded ? ::LockResource(loaded) : nullptr;
        if (!data) return {};
        return {static_cast<const uint8_t*>(data), size};
    }

private:
    Module module_;
};

}  // namespace

Result<std::unique_ptr<ProgramImage>> Win32ProgramImages::open(const std::string& path) {
    // The extended-length form, as every file call inside the installation takes.
    std::wstring w = wide(winpath::extendedLengthPath(path));
    Module module(::LoadLibraryExW(w.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    if (!module) return failure(lastError());
    return std::make_unique<Win32ProgramImage>(std::move(module));
}

}  // namespace vantrel::win32
