#pragma once
// Shading records of FBX files: file, layered and procedural textures, surface materials, videos, shader
// implementations with their binding tables and operators, and containers with their embedded template files.
// The per-record readers the objects dispatch calls are declared in FbxReaderObjects.h; this header gives the
// pieces the other readers share with them.

#include "sdk/fbx/core/FbxText.h"

#include <cstdint>

namespace Tessarine::fbx {

class FbxDocument;
class FbxFieldFile;
class FbxErrorState;
class FbxFileTexture;
class FbxLayerContainer;
class FbxMediaClip;
class FbxTextureChannel;
struct FbxReaderContext6;

// The option that enables extraction of embedded content and the relative-name fallback.
inline constexpr const char* kShadeExtractOption = "Import|AdvOptGrp|FileFormat|Fbx|ExtractEmbeddedData";

// Texture "Texture_Alpha_Source" text -> 0 none, 1 RGB intensity, 2 black; any other text (any other case) 0.
int32_t ShadeAlphaSourceFromText(const char* text);

// Where the file a texture or clip names really lies. When the absolute name names no existing file, the relative
// name (Windows separators allowed) is joined to the folder of the FBX file and cleaned; the folders and the file
// are looked up again ignoring case. Answers the candidate when it exists (and, with folderTest, is not a folder),
// else the empty text.
FbxText ShadeFindBesideFile(FbxFieldFile& file, const char* absoluteName, const char* relativeName, bool folderTest);

// The fallback applied to a texture: its absolute name becomes the candidate above when there is one.
void ShadeResolveTextureFile(FbxFieldFile& file, FbxFileTexture& texture);

// The FBX 5 media pass, after the objects section: the clips of the legacy "Media" section bound to the textures,
// camera backgrounds and light files that name them. Always true; a 5.8-layout file changes nothing.
bool ReadMedia5(FbxReaderContext6& reader, FbxDocument* document);

// The file name of the current FBX 5 "Video" clip block ("Filename", "RelativeFilename", embedded "Content").
FbxText ReadMediaClip5(FbxReaderContext6& reader);

// The FBX 5 legacy "CHARACTER" blocks of the current block level into the scene (under the option
// "Import|AdvOptGrp|FileFormat|Fbx|Character", which the caller checks). Nothing for a 5.8-layout file.
bool ReadLegacyCharacters5(FbxReaderContext6& reader, FbxDocument* scene);

// ---- Texture references of FBX 5 legacy geometry (used by the FBX 5 geometry reader) ----

// Per-polygon texture ids of a by-polygon texture element: each id names a texture of the model's texture list
// (textures, count entries). The first time an id is met its texture joins the element's direct array; every id
// appends the texture's position to the index array. Only the ids given are read. An id outside the list is
// skipped with status code 3: its polygon gets the index -1 (no texture), so the indices stay one per polygon.
void AppendLegacyTextureIds5(FbxTextureChannel& element, FbxFileTexture* const* textures, int32_t count,
                             const int32_t* ids, int32_t idCount, FbxErrorState* status);

// The texture-reference completion of old FBX 5 geometry: when more than one layer has a diffuse texture element,
// each index-to-direct element whose indices reach past its direct array gets the list's textures appended, in
// list order, until the indices are covered. The direct array never grows past the texture list: an index beyond
// it is reported with status code 3 and left as it is.
void CompleteTextureReferences5(FbxLayerContainer& geometry, FbxFileTexture* const* textures, int32_t count,
                                FbxErrorState* status);

} // namespace Tessarine::fbx
