#pragma once
// Test helper: a small plug-in library compiled from C source at run time with the system's C compiler, for the
// tests that load readers and writers from shared libraries.

#include "support/Shell.h"
#include "support/TempFolder.h"

#include <fstream>
#include <string>

namespace TessTest {

// Writes the source beside the library in the folder and compiles it; the library's path, or "" when no C compiler
// is at hand (the caller skips).
inline std::string BuildFbxTestPlugin(const TempFolder& folder, const char* source,
                                      const std::string& name = "libplugin.so")
{
    const std::string sourcePath = folder.Disk(name + ".c");
    {
        std::ofstream out(sourcePath);
        out << source;
    }
    const std::string library = folder.Disk(name);
    if (ShellStatus("cc -shared -fPIC -o " + ShellQuote(library) + " " + ShellQuote(sourcePath)) != 0) return "";
    return library;
}

} // namespace TessTest
