/*
 * Defines the ole32.dll library and its COM procedures; whichever is used first loads the library
 * for the others.
 */
#include "os/win32/dll/ole32.h"

namespace vantrel::win32 {

SystemLibrary ole32(L"ole32.dll");

decltype(pCoInitializeEx) pCoInitializeEx(ole32, "CoInitializeEx");
decltype(pCoUninitialize) pCoUninitialize(ole32, "CoUninitialize");
decltype(pCoCreateInstance) pCoCreateInstance(ole32, "CoCreateInstance");
decltype(pCoTaskMemFree) pCoTaskMemFree(ole32, "CoTaskMemFree");

}  // namespace vantrel::win32
