#pragma once
// Test helper: materials, shaders and tags through in-memory files, flat
// preview pictures, and the older forms the Python writer makes
// (tests/tools/c4d_materials.py).

#include "../elements/ElementFiles.h"

#include "sdk/c4dfile/BaseShader.h"
#include "sdk/c4dfile/GeContainer.h"
#include "sdk/c4dfile/GeValue.h"
#include "sdk/c4dfile/Material.h"
#include "sdk/c4dfile/MaterialTags.h"

#include "support/Shell.h"
#include "support/TempFolder.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace C4DMaterialTest
{

using namespace Tessarine::c4dfile;
using C4DElementTest::Bytes;
using C4DElementTest::ReadFromChunk;
using C4DElementTest::WriteFile;
using C4DElementTest::WriteInChunk;

inline const std::string kMaterialsTool = "/usr/bin/python3 " TESS_SOURCE_DIR "/tests/tools/c4d_materials.py";

inline GeString Text(const char* text)
{
    return GeString(text, EncodingCodePage);
}

inline std::string NameOf(const BaseList2D& element)
{
    char text[128] = {};
    element.GetName().GetCString(text, sizeof text, EncodingCodePage);
    return text;
}

// A picture of one colour, which JPEG keeps exactly through a write and a
// read.
inline void FillPreview(BaseBitmap& bitmap, int32_t width, int32_t height, uint8_t r, uint8_t g, uint8_t b)
{
    bitmap.Init(width, height, 24, 0);
    std::vector<uint8_t> row;
    for (int32_t x = 0; x < width; ++x) row.insert(row.end(), {r, g, b});
    for (int32_t y = 0; y < height; ++y) bitmap.WritePixelRun(0, y, width, row.data(), 3, PixelModes::RGB, 0);
}

// Reads a list file in the version its header names; the file's error.
inline int32_t ReadOwnVersion(PrivateChunk& list, const Bytes& bytes)
{
    HyperFile file;
    if (!file.OpenMemory(kHyperFileSceneIdent, bytes.data(), int64_t(bytes.size())))
        return file.GetError() != 0 ? file.GetError() : -1;
    list.ReadObject(&file, true);
    return file.GetError();
}

// A fixture of the Python writer, all written by one run.
inline Bytes PythonFixture(const std::string& name)
{
    static TessTest::TempFolder folder;
    static const bool written = TessTest::ShellStatus(kMaterialsTool + " fixtures " + folder.Disk("")) == 0;
    if (!written) return {};
    std::ifstream in(folder.Disk(name + ".c4d"), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

template <typename T> T* NthMember(const RootList2D& list, int n)
{
    BaseList2D* element = list.GetFirst();
    while (element != nullptr && n-- > 0) element = element->GetNext();
    return dynamic_cast<T*>(element);
}

inline BaseShader* NewShader(int32_t type, const char* name)
{
    auto* shader = new BaseShader;
    shader->SetType(type);
    shader->SetName(Text(name));
    return shader;
}

inline void SetBitmapFile(BaseShader& shader, const std::string& path)
{
    GeFilename name;
    name.SetName(GeString(path.c_str(), EncodingUtf8));
    shader.GetDataContainer().SetFilename(kShaderBitmapFilename, name);
}

inline std::string FileText(const GeFilename& name)
{
    char text[512] = {};
    name.GetName().GetCString(text, sizeof text, EncodingUtf8);
    return text;
}

} // namespace C4DMaterialTest
