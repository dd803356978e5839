// A "quellvanz.dll" that the loader finds and maps but that refuses to be
// loaded: its initialisation fails.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) { return reason == DLL_PROCESS_ATTACH ? FALSE : TRUE; }
