/*
 * Builds materials, shaders and tags for tests and moves them through files held in memory.
 * AddMaterialsAndTags fills a document using the small builders before it, and the tests look
 * elements up again with NthMember, NameOf and FileText. Bytes made elsewhere enter through
 * PythonFixture and are read with ReadOwnVersion. Elements are made on the heap and handed to the
 * list or parent they are inserted into, so a builder's result that is inserted nowhere stays with
 * the caller.
 */
#pragma once
// Test helper: materials, shaders and tags through in-memory files, flat
// preview pictures, and the older forms the Python writer makes
// (tests/tools/c4d_materials.py).

#include "../elements/ElementFiles.h"

#include "sdk/c4dfile/BaseDocument.h"
#include "sdk/c4dfile/BaseObject.h"
#include "sdk/c4dfile/BaseShader.h"
#include "sdk/c4dfile/ElementTypes.h"
#include "sdk/c4dfile/GeContainer.h"
#include "sdk/c4dfile/GeValue.h"
#include "sdk/c4dfile/Material.h"
#include "sdk/c4dfile/MaterialTags.h"
#include "sdk/c4dfile/SceneElements.h"

#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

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

inline const std::string kMaterialsTool = "/usr/bin/python3 " + TessTest::SourceDir() + "/tests/tools/c4d_materials.py";

inline GeString Text(const char* text)
{
    return GeString(text, EncodingCodePage);
}

inline std::string NameOf(const BaseList2D& element)
{
    // Zeroed first, so the result is a valid empty text even if nothing is copied into it.
    char text[128] = {};
    element.GetName().GetCString(text, sizeof text, EncodingCodePage);
    return text;
}

// A picture of one colour, which JPEG keeps exactly through a write and a
// read.
inline void FillPreview(BaseBitmap& bitmap, int32_t width, int32_t height, uint8_t r, uint8_t g, uint8_t b)
{
    // The depth of 24 bits goes with the three bytes per pixel of the row below, so the two must
    // change together. One row serves for the whole height: at width 8 it holds 24 bytes.
    bitmap.Init(width, height, 24, 0);
    std::vector<uint8_t> row;
    for (int32_t x = 0; x < width; ++x) row.insert(row.end(), {r, g, b});
    for (int32_t y = 0; y < height; ++y) bitmap.WritePixelRun(0, y, width, row.data(), 3, PixelModes::RGB, 0);
}

// Reads a list file in the version its header names; the file's error.
inline int32_t ReadOwnVersion(PrivateChunk& list, const Bytes& bytes)
{
    HyperFile file;
    // An open that fails without setting an error still gives -1, so a result of 0 cannot come
    // from a file that was not opened.
    if (!file.OpenMemory(kHyperFileSceneIdent, bytes.data(), int64_t(bytes.size())))
        return file.GetError() != 0 ? file.GetError() : -1;
    list.ReadObject(&file, true);
    return file.GetError();
}

// A fixture of the Python writer, all written by one run.
inline Bytes PythonFixture(const std::string& name)
{
    // Declared before the flag whose command writes into it, and kept for later calls. A failed
    // run gives empty bytes, and so does a name the script did not write, so callers should check
    // for empty.
    static TessTest::TempFolder folder;
    static const bool written = TessTest::ShellStatus(kMaterialsTool + " fixtures " + folder.Disk("")) == 0;
    if (!written) return {};
    std::ifstream in(folder.Disk(name + ".c4d"), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Counts from 0. Gives null when the list is too short and also when the element there is not a T,
// so the result needs a check before use.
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
    // Paths go in as UTF-8 and FileText reads them back the same way, while element names use the
    // code page.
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

inline TextureTag* AddTextureTag(BaseObject* object, BaseMaterial* material, int32_t projection)
{
    // The cast is unchecked and relies on the type number passed to AllocTag, so the two must stay
    // matched.
    auto* tag = static_cast<TextureTag*>(AllocTag(kTagTexture));
    tag->SetMaterial(material);
    tag->GetDataContainer().SetInt32(kTextureProjection, projection);
    object->GetTags().InsertLast(tag);
    // Being in the object's tag list and knowing the object are set in separate steps here.
    tag->SetObject(object);
    return tag;
}

// Two materials (one with channels, preview and a shader tree, one
// plug-in material) and a null "Holder" with texture tags of three
// projections, a display tag and a compositing tag stamped 4321.
inline void AddMaterialsAndTags(BaseDocument& document)
{
    // Order matters for the links: both materials exist before the texture tags that point to them
    // are made.
    auto* glass = new Material;
    glass->SetName(Text("Glass"));
    glass->GetDataContainer().SetVector(2100, GeVector(1.0, 0.5, 0.25));
    glass->SetChannelState(13, 1);
    FillPreview(glass->GetPreview(), 8, 6, 40, 80, 120);
    BaseShader* wood = NewShader(kShaderBitmap, "Wood");
    SetBitmapFile(*wood, "C:\\textures\\wood.jpg");
    BaseShader* layers = NewShader(1012166, "Layers");
    BaseShader* inner = NewShader(kShaderBitmap, "Inner");
    SetBitmapFile(*inner, "maps\\inner.png");
    // The tree is three deep: Glass holds Wood and Layers, Layers holds Inner and Gradient, and
    // Gradient holds Leaf. A reader that handles just one level of children loses Leaf.
    layers->InsertChildLast(inner);
    BaseShader* gradient = NewShader(1011100, "Gradient");
    gradient->InsertChildLast(NewShader(kShaderBitmap, "Leaf"));
    layers->InsertChildLast(gradient);
    glass->GetShaders().InsertLast(wood);
    glass->GetShaders().InsertLast(layers);
    document.GetMaterials()->InsertLast(glass);
    BaseMaterial* plug = AllocMaterial(1011117);
    plug->SetName(Text("Plug"));
    document.GetMaterials()->InsertLast(plug);

    BaseObject* holder = AllocObject(5140);
    holder->SetName(Text("Holder"));
    // Glass is used by two tags, Sphere and Flat, and Plug by one, so links must find the right
    // material and not merely the first.
    AddTextureTag(holder, glass, 0)->SetName(Text("Sphere"));
    TextureTag* cubic = AddTextureTag(holder, plug, 3);
    cubic->SetName(Text("Cubic"));
    cubic->GetDataContainer().SetVector(kTexturePosition, GeVector(1, 2, 3));
    TextureTag* flat = AddTextureTag(holder, glass, 2);
    flat->SetName(Text("Flat"));
    flat->SetParameter(ParameterId(kTextureTilesX), GeValue(4.0));
    BaseTag* display = AllocTag(kTagDisplay);
    display->GetDataContainer().SetInt32(10003, 30);
    holder->GetTags().InsertLast(display);
    // The tag takes its stamp while it is allocated, so the fixed clock has to be set before
    // AllocTag. It is removed straight after, so 4321 does not carry over to tags made later.
    SetCompositingClock([] { return int32_t(4321); });
    BaseTag* compositing = AllocTag(kTagCompositing);
    SetCompositingClock(nullptr);
    compositing->GetDataContainer().SetInt32(1000, 0);
    holder->GetTags().InsertLast(compositing);
    document.GetObjects()->InsertLast(holder);
}

} // namespace C4DMaterialTest
