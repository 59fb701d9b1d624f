// The control for the planting test: loads DLLs by bare name with the default
// search order, as a setup program without protection would.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR line, int show) {
    (void)instance, (void)previous, (void)line, (void)show;
    LoadLibraryW(L"version.dll");
    LoadLibraryW(L"uxtheme.dll");
    return 0;
}
