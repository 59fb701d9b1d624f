/* hold_lock NAME SECONDS: takes the named mutex (waiting for it if need be),
   prints "held PID" and keeps it for SECONDS; killed, it leaves it abandoned. */
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) return 2;
    HANDLE mutex = CreateMutexW(NULL, FALSE, argv[1]);
    if (!mutex) {
        printf("cannot create: %lu\n", GetLastError());
        return 1;
    }
    WaitForSingleObject(mutex, INFINITE);
    printf("held %lu\n", GetCurrentProcessId());
    fflush(stdout);
    Sleep((DWORD)_wtoi(argv[2]) * 1000);
    ReleaseMutex(mutex);
    CloseHandle(mutex);
    return 0;
}
