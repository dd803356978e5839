// The one function the unloadable test library needs, in a DLL of its own
// that is never put where the loader looks.
extern "C" __declspec(dllexport) void quellvanz_dependency_that_is_not_there() {}
