#pragma once
// What the FBX 7 and FBX 6 writers share for the records of materials, textures, media clips, containers,
// thumbnails and binding tables: the legacy material values, the texture fields, the clip names and embedded
// content, the container content and the thumbnail and binding-entry fields.
//
// The writers never leave the written scene changed: values that must appear in an object's property block only for
// the file (legacy material values, recomputed clip names, a completed binding-table URL) are put on the object just
// before its property block and taken away right after, by the scoped overrides below.

#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/core/FbxText.h"

#include <cstdint>
#include <vector>

namespace Tessarine::fbx {

class FbxBindingTableBase;
class FbxContainer;
class FbxDocument;
class FbxFieldFile;
class FbxFileTexture;
class FbxIOSettings;
class FbxLayeredTexture;
class FbxManager;
class FbxMediaClip;
class FbxObject;
class FbxSurfaceMaterial;
class FbxThumbnail;

// The export options the shading records read.
inline constexpr const char* kShadeEmbeddedOption = "Export|AdvOptGrp|Fbx|EMBEDDED";
inline constexpr const char* kShadeSkippedPropertiesOption = "Export|AdvOptGrp|Fbx|Embedded_Skipped_Properties";
// Property flag: a property that carries it is left out of the file.
inline constexpr uint32_t kShadePropertyNotSaved = 64;

// ---- Scoped property overrides ----

// Gives properties of objects values for the duration of one record and puts everything back when restored (or
// destroyed): a property made for the record is destroyed, an existing one gets its former value, a property hidden
// from the file gets its former flag.
class FbxShadePropertyOverrides {
public:
    FbxShadePropertyOverrides() = default;
    ~FbxShadePropertyOverrides() { Restore(); }
    FbxShadePropertyOverrides(const FbxShadePropertyOverrides&) = delete;
    FbxShadePropertyOverrides& operator=(const FbxShadePropertyOverrides&) = delete;

    // The owner's property of that name set to the doubles (count 1 or 3), made with the data type named when the
    // owner has none. An existing property of another data type is left alone (false).
    bool SetDoubles(FbxObject& owner, const char* name, const char* dataTypeName, const double* values, int count);
    // An existing text property set to the text (false when the owner has no such property).
    bool SetText(FbxObject& owner, const char* name, const char* text);
    // Hides the owner's property of that name from the file, when it has one.
    void Hide(FbxObject& owner, const char* name);
    // Undoes every change, in reverse order.
    void Restore();

private:
    enum class Kind { Created, Doubles, Text, Hidden };
    struct Entry {
        Kind kind = Kind::Created;
        FbxObjectProperty property;
        double doubles[3] = {0.0, 0.0, 0.0};
        int count = 0;
        FbxText text;
        bool flag = false;
        int32_t flagInherit = 0;
    };
    static Entry MakeEntry(Kind kind, const FbxObjectProperty& property)
    {
        Entry entry;
        entry.kind = kind;
        entry.property = property;
        return entry;
    }
    std::vector<Entry> mEntries;
};

// ---- Materials ----

// The values older readers expect on a Lambert or Phong material ("Emissive", "Ambient", "Diffuse", "Specular",
// "Shininess", "Opacity", "Reflectivity"), set on the material for its property block. A row whose inputs equal
// those of the material's template (its instance source, of the row's class) is left out: a property of that name
// the material already has is hidden from the file. "Reflectivity" is the reflection colour's mean times the
// reflection factor.
void FbxShadeSetLegacyMaterialValues(FbxSurfaceMaterial& material, FbxShadePropertyOverrides& overrides);

// ---- Textures ----

// The "Media" text of a file texture: the media name after its first "::" (the whole name without one), with
// "Video::" in front when not empty.
FbxText FbxShadeMediaText(const FbxText& mediaName);
// "None", "RGB_Intensity" or "Alpha_Black" for alpha sources 0, 1, 2; "None" for any other value.
const char* FbxShadeAlphaSourceText(int32_t source);
// The template of a file texture: its instance source when that is a file texture, else null.
const FbxFileTexture* FbxShadeTextureTemplate(const FbxFileTexture& texture);
// The fields of a "Texture" record before its property block ("Type", "Version" 202, "TextureName") and after it
// ("Media" ... "Cropping"); each is left out when the template holds the same value.
void FbxShadeWriteTextureHead(FbxFieldFile& file, const FbxFileTexture& texture);
void FbxShadeWriteTextureTail(FbxFieldFile& file, const FbxFileTexture& texture);
// "BlendModes" (always) and, with alphas, "Alphas": one value per layer, bounded by the layer records.
void FbxShadeWriteLayerModes(FbxFieldFile& file, const FbxLayeredTexture& texture, bool alphas);

// ---- Media clips ----

// The names a clip record carries: the absolute name and the name relative to the folder of the file being
// written. Until restored they are the clip's "Path" and "RelPath" values (set on the properties themselves, so
// that no texture connected to the clip follows).
void FbxShadeOverrideClipNames(FbxFieldFile& file, FbxMediaClip& clip, const char* fileName, bool storeFileName,
                               FbxShadePropertyOverrides& overrides);
// The embedding check of a clip: when neither name names an existing file, the file name goes to entry 6 of the
// manager's notification report (when it has one) and the answer is false, with no field written; otherwise one
// "Content" field with the file's bytes (empty when the file was embedded before in this file) and the content
// operation's answer. A file too large for the file's raw values is refused with the container's status.
bool FbxShadeWriteClipContent(FbxFieldFile& file, FbxManager* manager, const char* fileName,
                              const char* relativeName);
// The "Content" fields of a container: its template path, then each extension path of its template.
void FbxShadeWriteContainerContent(FbxFieldFile& file, const FbxContainer& container);

// ---- Thumbnails and binding tables ----

// Whether the thumbnail's format, size or pixels differ from those of its instance source (true without one).
bool FbxShadeThumbnailDiffers(const FbxThumbnail& thumbnail);
// "Format", "Size", "ImageEncoding" 0 and "ImageData": one byte array (FBX 7, left out without pixels) or one int
// per byte (FBX 6). Only the bytes the thumbnail holds are read.
void FbxShadeWriteThumbnailImage(FbxFieldFile& file, const FbxThumbnail& thumbnail, bool byteArray);
// One "Entry" field of four texts per entry, in order.
void FbxShadeWriteBindingEntries(FbxFieldFile& file, const FbxBindingTableBase& table);
// Whether the option lists the property name among the properties whose files are not embedded.
bool FbxShadeEmbeddingSkipped(const FbxIOSettings* options, const char* propertyName);

} // namespace Tessarine::fbx
