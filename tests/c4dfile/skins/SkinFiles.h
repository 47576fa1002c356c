#pragma once
// Test helper: the skin and weight tag files of the independent Python
// writer and reader (tests/tools/c4d_skins.py).

#include "elements/ElementFiles.h"

#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <string>

namespace C4DSkinTest
{

using C4DElementTest::Bytes;

inline const std::string kSkinTool = "/usr/bin/python3 " + TessTest::SourceDir() + "/tests/tools/c4d_skins.py";

// A fixture of the Python writer (all written by one run of it).
inline Bytes SkinFixture(const std::string& name)
{
    static const TessTest::TempFolder folder;
    static const int status = TessTest::ShellStatus(kSkinTool + " fixtures " + folder.Disk());
    if (status != 0) return {};
    return TessTest::ReadBytes(folder.Disk(name + ".c4d"));
}

// The Python reader's description of an object list.
inline std::string SkinDescribe(const Bytes& bytes)
{
    TessTest::TempFolder folder;
    TessTest::WriteBytes(folder.Disk("list.c4d"), bytes);
    return TessTest::ShellOutput(kSkinTool + " describe " + folder.Disk("list.c4d"));
}

} // namespace C4DSkinTest
