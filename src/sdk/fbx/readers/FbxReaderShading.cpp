// Shading records of FBX 7, 6 and 5 files: textures, materials, videos, implementations, binding tables and
// containers.
#include "sdk/fbx/readers/FbxReaderShading.h"

#include "sdk/fbx/core/FbxBindingEntry.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxFile.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/core/FbxPathTools.h"
#include "sdk/fbx/geometry/FbxGeometryAccess.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerContainer.h"
#include "sdk/fbx/scene/FbxContainer.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/readers/FbxFileReader7.h"
#include "sdk/fbx/readers/FbxObjectCreation.h"
#include "sdk/fbx/readers/FbxReaderMeshValues.h"
#include "sdk/fbx/readers/FbxReaderObjects.h"
#include "sdk/fbx/readers/FbxReaderProperties.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxDocument.h"
#include "sdk/fbx/scene/FbxLight.h"
#include "sdk/fbx/scene/FbxMediaClip.h"
#include "sdk/fbx/shading/FbxBindingTable.h"
#include "sdk/fbx/shading/FbxBindingTableBase.h"
#include "sdk/fbx/shading/FbxFileTexture.h"
#include "sdk/fbx/shading/FbxLayeredTexture.h"
#include "sdk/fbx/shading/FbxSurfaceLambert.h"
#include "sdk/fbx/shading/FbxSurfaceMaterial.h"
#include "sdk/fbx/shading/FbxSurfacePhong.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <strings.h>
#include <initializer_list>
#include <utility>
#include <vector>

namespace Tessarine::fbx {

namespace {

// Fills texture, material, video, implementation, binding-table and container objects from the
// fields of the record that the container has open. The FBX 7 and 6 entry points wrap their reader
// in a ShadeReader and share one body per kind of record, while FBX 5 textures and materials have
// bodies of their own for their defaults and legacy layout. The container's read position is
// shared state, so a field or block that was begun must be ended before its neighbours are read. A
// material is created from fields of the same record that its reader later rewinds. ReadMedia5
// must run after textures, cameras and lights are connected to the document, because it finds
// clips by names stored in them.
constexpr const char* kShadeExtractFolderOption = "Import|IncludeGrp|EmbedTexture|ExtractFolder";

// What a shading record reader needs of either reader: the container, options, progress and the property block.
struct ShadeReader {
    // The pointers here are borrowed from the wrapped reader. A ShadeReader is built as a
    // temporary for one record and owns nothing. The container may be null, so the record bodies
    // test it before they read.
    FbxFieldFile* file = nullptr;
    FbxManager* manager = nullptr;
    FbxErrorState* status = nullptr;
    const FbxPropertyTemplateMap* templates = nullptr;
    // 7 for the FBX 7 reader, otherwise the version of the older reader's context. The members
    // below treat every older version other than 6 as FBX 5.
    int version = 7;
    // Each constructor sets one of r7 and r6 and leaves the other null. The methods test r7 and
    // otherwise dereference r6, so a new constructor must keep exactly one of them set.
    FbxFileReader7Private* r7 = nullptr;
    FbxReaderContext6* r6 = nullptr;

    explicit ShadeReader(FbxFileReader7Private& reader)
        : file(reader.container), manager(reader.manager), status(reader.status), templates(reader.templates),
          version(7), r7(&reader)
    {}
    explicit ShadeReader(FbxReaderContext6& reader)
        : file(reader.container), manager(reader.manager), status(reader.status), templates(reader.templates),
          version(reader.version), r6(&reader)
    {}

    bool BoolOption(const char* path, bool defaultValue) const
    {
        return r7 ? r7->BoolOption(path, defaultValue) : r6->BoolOption(path, defaultValue);
    }
    // Without settings the older reader answers an empty text, which MediaFolder takes as no
    // folder preference.
    FbxText TextOption(const char* path) const
    {
        if (r7) return r7->TextOption(path, "");
        return r6->settings ? r6->settings->GetTextOption(path, "") : FbxText();
    }
    // FBX 5 records report no progress through this helper.
    void Progress(const FbxObject& object) const
    {
        if (r7) r7->AdvanceProgress(&object);
        else if (version == 6) r6->AdvanceProgress(&object);
    }
    // The property block of the file's version.
    bool Properties(FbxObject& object) const
    {
        if (r7) return ReadProperties70(*r7, &object);
        if (version == 6) return ReadProperties6(*r6, object, true);
        return ReadProperties5(*r6, object);
    }
    // Extraction is on unless the option says otherwise. It governs both the writing of embedded
    // content and the search for files beside the FBX file.
    bool Extract() const { return BoolOption(kShadeExtractOption, true); }
    // The media folder for extracted content: the folder option when set, else the file's default media folder.
    const char* MediaFolder() const
    {
        const FbxText preferred = TextOption(kShadeExtractFolderOption);
        return file->GetMediaFolder(true, preferred.IsEmpty() ? nullptr : preferred.GetChars());
    }
};

bool ShadeSameIgnoringCase(const char* a, const char* b) { return FbxCompareNoCase(a, b) == 0; }

// ---- Textures ----

// "ModelUVTranslation", "ModelUVScaling", "Texture_Alpha_Source" (always written when alwaysAlpha) and "Cropping".
void ShadeReadTexturePlacement(FbxFieldFile& file, FbxTexture& texture, bool alwaysAlpha)
{
    // The values are read into named locals first, because C++ leaves the evaluation order of
    // function arguments open. Reading inside the SetUVTranslation call through nested arguments
    // could swap u and v. The other multi-value fields follow the same pattern.
    if (file.FieldReadBegin("ModelUVTranslation")) {
        const double u = file.FieldReadDouble();
        const double v = file.FieldReadDouble();
        texture.SetUVTranslation(FbxVec2d(u, v));
        file.FieldReadEnd();
    }
    if (file.FieldReadBegin("ModelUVScaling")) {
        const double u = file.FieldReadDouble();
        const double v = file.FieldReadDouble();
        texture.SetUVScaling(FbxVec2d(u, v));
        file.FieldReadEnd();
    }
    // With alwaysAlpha an absent field still writes code 0, through the empty default text.
    // Without it an absent field leaves the texture's present alpha source alone, so a value set
    // by the property block survives.
    if (alwaysAlpha) {
        texture.SetAlphaSource(ShadeAlphaSourceFromText(file.FieldReadTextField("Texture_Alpha_Source", "")));
    } else if (file.FieldReadBegin("Texture_Alpha_Source")) {
        texture.SetAlphaSource(ShadeAlphaSourceFromText(file.FieldReadText()));
        file.FieldReadEnd();
    }
    if (file.FieldReadBegin("Cropping")) {
        const int32_t a = file.FieldReadInt();
        const int32_t b = file.FieldReadInt();
        const int32_t c = file.FieldReadInt();
        const int32_t d = file.FieldReadInt();
        texture.SetCropping(a, b, c, d);
        file.FieldReadEnd();
    }
}

// FBX 7 and 6 file textures.
bool ShadeReadFileTexture(const ShadeReader& reader, FbxFileTexture& texture)
{
    FbxFieldFile& file = *reader.file;
    // In this reader each name is replaced only when its field is present, so a texture that
    // already has a name or path keeps it. ReadTexture5 differs: there an absent field stores an
    // empty text.
    if (file.FieldReadBegin("TextureName")) {
        texture.SetName(FbxObject::StripNamePrefix(file.FieldReadText()));
        file.FieldReadEnd();
    }
    if (file.FieldReadBegin("FileName")) {
        texture.SetFileName(file.FieldReadText());
        file.FieldReadEnd();
    }
    if (file.FieldReadBegin("RelativeFilename")) {
        texture.AssignRelativeFileName(file.FieldReadText());
        file.FieldReadEnd();
    }
    // This has to follow both file name fields, since the search checks the absolute name first
    // and then builds a candidate from the relative one.
    if (reader.Extract()) ShadeResolveTextureFile(file, texture);
    if (file.FieldReadBegin("Media")) {
        texture.AssignMediaName(FbxObject::StripNamePrefix(file.FieldReadText()));
        file.FieldReadEnd();
    }
    reader.Progress(texture);
    // The result of the property block is dropped, so a file texture counts as read even when its
    // block fails. Layered and procedural textures do pass that result on.
    reader.Properties(texture);
    // The placement fields come after the property block so that explicit translation, scaling,
    // alpha source and cropping fields have the last word.
    ShadeReadTexturePlacement(file, texture, false);
    return true;
}

// Sizes the layer list from the number of blend modes, then lays the alphas of an FBX 7 file over
// the defaults. The blend modes must come first, because the layer count they give is the limit
// for the alphas.
bool ShadeReadLayeredTexture(const ShadeReader& reader, FbxLayeredTexture& texture)
{
    FbxFieldFile& file = *reader.file;
    file.FieldReadIntField("Version", 100);
    std::vector<int32_t> modes;
    ReadNamedField(file, "BlendModes", modes, ReadFieldInts);
    const int32_t layers = static_cast<int32_t>(modes.size());
    // An absent "BlendModes" field gives zero layers. The record count is checked as well as the
    // resize result, so the loop writes only to layers that exist.
    if (texture.ResizeLayers(layers) && texture.GetLayerRecordCount() == layers) {
        for (int32_t i = 0; i < layers; ++i) {
            const int32_t mode = modes[size_t(i)];
            // Modes outside 0 to 30 become eNormal: the list {1, 45} gives mode 1 for the first
            // layer and eNormal for the second. The alpha of 1.0 stays for layers that get no
            // value from "Alphas".
            texture.SetTextureBlendMode(i, mode < 0 || mode > 30 ? int32_t(FbxLayeredTexture::eNormal) : mode);
            texture.SetTextureAlpha(i, 1.0);
        }
    }
    if (reader.version == 7) {
        std::vector<double> alphas;
        if (ReadNamedField(file, "Alphas", alphas, ReadFieldDoubles)) {
            size_t count = alphas.size();
            const size_t known = size_t(texture.GetLayerRecordCount());
            if (count > known) {
                // Too many alphas set an error but do not stop the read. With two layers and three
                // alphas, the first two are applied and the third is ignored.
                if (reader.status) reader.status->SetError(3, "Invalid parameter while reading layered texture Alphas");
                count = known;
            }
            for (size_t i = 0; i < count; ++i) {
                double alpha = alphas[i];
                // NaN is tested first because its comparisons with 0 and 1 are both false, so it
                // would otherwise pass through the clamp unchanged. Examples: NaN gives 0, -0.2
                // gives 0, 1.7 gives 1 and 0.4 stays.
                alpha = std::isnan(alpha) ? 0.0 : alpha < 0.0 ? 0.0 : alpha > 1.0 ? 1.0 : alpha;
                texture.SetTextureAlpha(int32_t(i), alpha);
            }
        }
    }
    reader.Progress(texture);
    return reader.Properties(texture);
}

// Picks the body by the object's class. A reader without a container answers true with the object
// untouched.
bool ShadeReadTexture(const ShadeReader& reader, FbxObject& object)
{
    if (reader.file == nullptr) return true;
    if (object.Is(FbxLayeredTexture::StaticClassId()))
        return ShadeReadLayeredTexture(reader, static_cast<FbxLayeredTexture&>(object));
    if (object.Is(FbxFileTexture::StaticClassId()))
        return ShadeReadFileTexture(reader, static_cast<FbxFileTexture&>(object));
    // Procedural textures (and any other class): progress and the property block.
    reader.Progress(object);
    return reader.Properties(object);
}

// ---- Materials ----

FbxObject* ShadeCreateMaterial(const ShadeReader& reader, const FbxObjectRecord& record)
{
    FbxFieldFile& file = *reader.file;
    FbxManager* manager = reader.manager;
    // The record's subtype decides the shading model. Only when it is empty is the "ShadingModel"
    // field read, with "Phong" for a record that has none. That read moves the container's
    // position, which is why ShadeReadMaterial rewinds.
    FbxText shading(record.subtype ? record.subtype : "");
    if (shading.IsEmpty()) shading = FbxText(file.FieldReadTextField("ShadingModel", "Phong"));

    FbxObject* material = nullptr;
    FbxObject* reference = record.reference;
    // A reference that is not a surface material is ignored, and the material is then created by
    // class as if the record had none.
    if (reference != nullptr && !reference->Is(FbxSurfaceMaterial::StaticClassId())) reference = nullptr;
    const FbxClassHandle adsk = manager->FindClassByName("ADSKSurfaceMaterialDefinition");
    if (reference != nullptr) {
        // The clone takes the record's own name. If cloning fails, the result is null; the shading
        // model is not tried instead.
        material = reference->Clone(1, nullptr);
        if (material != nullptr) {
            material->SetName(record.name);
            if (!material->Is(FbxSurfaceMaterial::StaticClassId())) {
                material->Destroy();
                material = nullptr;
            }
        }
    } else if (adsk.IsValid()) {
        // When the manager knows this class, it is used for every material without a usable
        // reference, whatever shading model the record names.
        material = CreateOrCloneObjectOfClass(manager, adsk, record.name, nullptr, reader.templates, "");
    } else if (ShadeSameIgnoringCase(shading.GetChars(), "Phong") || ShadeSameIgnoringCase(shading.GetChars(), "Blinn")) {
        // "Blinn" has no class of its own here and becomes a Phong material. The comparison
        // ignores case, so "phong" and "PHONG" match too.
        material = CreateOrCloneObjectOfClass(manager, FbxSurfacePhong::StaticClassId(), record.name, nullptr,
                                              reader.templates, "");
    } else if (ShadeSameIgnoringCase(shading.GetChars(), "Lambert")) {
        material = CreateOrCloneObjectOfClass(manager, FbxSurfaceLambert::StaticClassId(), record.name, nullptr,
                                              reader.templates, "");
    } else {
        // Only FBX 7 files may pick a registered class through the shading model's name. For older
        // versions the handle stays invalid and the plain surface material below is used.
        const FbxClassHandle named =
                reader.version == 7 ? manager->FindClassByName(shading.GetChars()) : FbxClassHandle();
        if (named.IsValid()) {
            material = CreateOrCloneObjectOfClass(manager, named, record.name, nullptr, reader.templates, "");
        } else {
            material = CreateOrCloneObjectOfClass(manager, FbxSurfaceMaterial::StaticClassId(), record.name, nullptr,
                                                  reader.templates, "");
            // The plain class does not express the shading model, so the name from the file is
            // kept in the property.
            if (material != nullptr) material->FindProperty("ShadingModel").SetText(shading.GetChars());
        }
    }
    // A class found by name can be of any kind, so the result is checked once more. An object of
    // the wrong kind is destroyed here because no caller would receive it.
    if (material != nullptr && !material->Is(FbxSurfaceMaterial::StaticClassId())) {
        material->Destroy();
        material = nullptr;
    }
    if (material == nullptr) return nullptr;
    // An absent field counts as 0 and sets the property to false.
    material->FindProperty("MultiLayer").SetBool(file.FieldReadIntField("MultiLayer", 0) != 0);
    return material;
}

// Old files name the channels "Emissive", "Diffuse", ...: their values move to the standard properties.
void ShadeConvertOldChannels(FbxObject& material)
{
    // Materials outside the Lambert class, such as the plain surface material, keep their values
    // under the old names.
    if (!material.Is(FbxSurfaceLambert::StaticClassId())) return;
    const bool phong = material.Is(FbxSurfacePhong::StaticClassId());
    auto colour = [&material](const char* old, const char* colourName, const char* factorName) {
        const FbxObjectProperty property = material.FindProperty(old);
        if (!property.IsValid()) return;
        double value[3] = {0.0, 0.0, 0.0};
        // A material without the old property returns above, so its standard colour and factor
        // keep their values. Otherwise the colour is copied and the factor becomes 1, which
        // applies that colour unscaled.
        property.GetDouble3(value);
        material.FindProperty(colourName).SetDouble3(value);
        material.FindProperty(factorName).SetDouble(1.0);
    };
    auto scalar = [&material](const char* old, const char* name, bool complement) {
        const FbxObjectProperty property = material.FindProperty(old);
        if (!property.IsValid()) return;
        const double value = property.GetDouble();
        // The complement turns opacity into transparency: an "Opacity" of 0.75 gives a
        // "TransparencyFactor" of 0.25.
        material.FindProperty(name).SetDouble(complement ? 1.0 - value : value);
    };
    colour("Emissive", "EmissiveColor", "EmissiveFactor");
    colour("Ambient", "AmbientColor", "AmbientFactor");
    colour("Diffuse", "DiffuseColor", "DiffuseFactor");
    scalar("Opacity", "TransparencyFactor", true);
    // These targets are set only on Phong materials; a Lambert material keeps its old specular,
    // shininess and reflectivity values where they are.
    if (phong) {
        colour("Specular", "SpecularColor", "SpecularFactor");
        scalar("Shininess", "ShininessExponent", false);
        scalar("Reflectivity", "ReflectionFactor", false);
    }
}

bool ShadeReadMaterial(const ShadeReader& reader, FbxObject& material)
{
    if (reader.file == nullptr) return true;
    // The creation read the record's first fields; they are read again from the start of the record.
    reader.file->FieldReadRewindBlock();
    // A record without a "Version" field counts as 100 and so takes the old-channel conversion
    // below. Versions from 102 on skip it.
    const int32_t version = reader.file->FieldReadIntField("Version", 100);
    reader.Progress(material);
    reader.Properties(material);
    // The conversion reads the old channels from the object's properties, not from the file, so it
    // must follow the property block that puts them there.
    if (version < 102) ShadeConvertOldChannels(material);
    return true;
}

// ---- Videos ----

bool ShadeReadVideo(const ShadeReader& reader, FbxObject& object)
{
    // A video that is an instance of another video reads only its property block. Its name and
    // "Content" fields are not looked at, so nothing is extracted for it.
    FbxObject* source = object.GetInstanceSource();
    if (source != nullptr && source->Is(FbxVideo::StaticClassId())) {
        reader.Progress(object);
        return reader.Properties(object);
    }
    if (reader.version != 5) reader.Progress(object);
    reader.Properties(object);
    // An object of another class still gets its properties before this answers false.
    if (!object.Is(FbxVideo::StaticClassId()) || reader.file == nullptr) return false;
    FbxFieldFile& file = *reader.file;
    auto& video = static_cast<FbxVideo&>(object);
    video.SetUseMipMap(file.FieldReadBoolField("UseMipMap", false));
    // The older formats have these two fields only in records with a version above 100. An absent
    // "Version" counts as 0 and skips them.
    if (reader.version != 7 && file.FieldReadIntField("Version", 0) > 100) {
        video.SetOriginalFormat(file.FieldReadBoolField("OriginalFormat", false));
        video.SetOriginalFilename(file.FieldReadTextField("OriginalFilename", ""));
    }
    // The absolute name comes from the video object, where the property block may have put it,
    // while the relative name is a field of the record. Properties must therefore have run before
    // this line.
    FbxText fileName = video.GetFileName();
    FbxText relativeName(file.FieldReadTextField("RelativeFilename", ""));
    if (reader.version == 7) {
        video.SetOriginalFormat(true);
        // The original name is taken before the extraction below, so it stays the one the file
        // gave even if the embedded content is written under another name.
        video.SetOriginalFilename(fileName.GetChars());
    }
    const bool extract = reader.Extract();
    // With extraction off the field is not opened at all, and the names from the file are stored
    // unchanged further down.
    if (extract && file.FieldReadBegin("Content")) {
        // The container writes the bytes only inside the media folder: names from the file never leave it.
        const char* folder = reader.version == 5 ? nullptr : reader.MediaFolder();
        file.FieldReadEmbeddedFile(fileName, relativeName, folder, nullptr);
        file.FieldReadEnd();
    }
    // The names are stored after the extraction step, so a change that step made to them reaches
    // the video.
    video.SetFileName(fileName.GetChars());
    video.SetRelativeFileName(relativeName.GetChars());
    if (extract) {
        // If the stored absolute name does not exist on disk, a file found through the relative
        // name replaces it. An empty result means the name stays as it is. The last argument lets
        // a folder count as a match here, unlike for textures.
        const FbxText found = ShadeFindBesideFile(file, video.GetFileName().GetChars(),
                                                  video.GetRelativeFileName().GetChars(), false);
        if (!found.IsEmpty()) video.SetFileName(found.GetChars());
    }
    // The test is on the name held after extraction, not on the file found beside the FBX file. A
    // video that ends up without an absolute name is reported as failed.
    return !fileName.IsEmpty();
}

// ---- Implementations, binding tables and binding operators ----

bool ShadeReadImplementation(const ShadeReader& reader, FbxObject& object)
{
    // A null container is a failure here, whereas the texture, material and container bodies
    // answer true.
    if (reader.file == nullptr) return false;
    FbxFieldFile& file = *reader.file;
    file.FieldReadIntField("Version", 100);
    reader.Progress(object);
    const bool result = reader.Properties(object);
    // Implementations and other classes end with their properties; only binding tables have
    // "Entry" fields to read.
    if (!object.Is(FbxBindingTableBase::StaticClassId())) return result;
    auto& table = static_cast<FbxBindingTableBase&>(object);
    const int entries = file.FieldInstanceCount("Entry");
    // The count limits the loop, and a field that cannot be opened ends it early.
    for (int i = 0; i < entries && file.FieldReadBegin("Entry"); ++i) {
        FbxBindingEntry* entry = table.AppendEntry();
        if (entry != nullptr) {
            // One entry holds four values in a fixed order: source text, source type, destination
            // text, destination type. Each read moves to the next value, so these lines cannot be
            // reordered. When no entry could be appended, the values are skipped and the field is
            // still closed.
            entry->SetSourceText(file.FieldReadText());
            entry->SetSideType(true, file.FieldReadText());
            entry->SetDestinationText(file.FieldReadText());
            entry->SetSideType(false, file.FieldReadText());
        }
        file.FieldReadEnd();
    }
    // FBX 6 binding tables can carry their files inside the record. Each extracted file is added
    // to two lists, one of absolute and one of relative names.
    if (reader.version == 6 && object.Is(FbxBindingTable::StaticClassId()) && reader.Extract()) {
        FbxText absoluteList, relativeList;
        bool any = false;
        while (file.FieldReadBegin("File")) {
            if (file.FieldReadBlockBegin()) {
                FbxText fileName(file.FieldReadTextField("Filename", ""));
                FbxText relativeName(file.FieldReadTextField("RelativeFilename", ""));
                if (file.FieldReadBegin("Content")) {
                    const bool ok = file.FieldReadEmbeddedFile(fileName, relativeName, reader.MediaFolder(), nullptr);
                    file.FieldReadEnd();
                    if (ok) {
                        // The two lists stay parallel: the second part of one belongs to the
                        // second part of the other, as in "a|b" and "c|d". A flag decides on the
                        // separator rather than a test for empty text, since a file with an empty
                        // relative name must still take its place. Files that fail to extract are
                        // left out of both.
                        if (any) {
                            absoluteList += "|";
                            relativeList += "|";
                        }
                        absoluteList += fileName;
                        relativeList += relativeName;
                        any = true;
                    }
                }
                file.FieldReadBlockEnd();
            }
            file.FieldReadEnd();
        }
        // If no file was extracted, both properties keep what the property block gave them.
        if (any) {
            object.FindProperty("DescAbsoluteURL").SetText(absoluteList.GetChars());
            object.FindProperty("DescRelativeURL").SetText(relativeList.GetChars());
        }
    }
    return result;
}

// ---- Containers ----

// Extracts the current "Content" field as the template file of a dot-separated template name. The folders come
// from the container's template-folder rule (plain names only, below the media folder's "templates"); the file is
// written through the container's confined extraction. Sets path to the written template file.
bool ShadeExtractTemplate(FbxFieldFile& file, const char* templateName, FbxText& path)
{
    const FbxText folder(file.GetContainerTemplateFolder(templateName, true));
    // Only the part after the last dot names the file: "a.b.c" gives "c.template". A name without
    // a dot is used whole.
    const char* dot = std::strrchr(templateName, '.');
    const FbxText leaf = FbxText(dot ? dot + 1 : templateName) + ".template";
    // An empty folder leaves path as the caller had it, and the return also keeps the index of the
    // last character below from falling before the start of the text.
    if (folder.IsEmpty()) return false;
    // The extraction works on copies, so leaf still holds the plain file name when the path is put
    // together.
    FbxText fileName = leaf, relativeName = leaf;
    const bool ok = file.FieldReadEmbeddedFile(fileName, relativeName, folder.GetChars(), nullptr);
    const char last = folder.GetChars()[folder.GetLength() - 1];
    // The path is set even when the extraction failed; only the return value tells the two apart.
    // A separator is added where the folder lacks one, so "x/y" and "x/y/" both give
    // "x/y/c.template".
    path = folder;
    if (last != '\\' && last != '/') path += "/";
    path += leaf;
    return ok;
}

bool ShadeReadContainer(const ShadeReader& reader, FbxObject& object)
{
    if (reader.file == nullptr) return true;
    FbxFieldFile& file = *reader.file;
    file.FieldReadIntField("Version", 100);
    reader.Progress(object);
    // The property block comes before the content because the template's name is itself a
    // property.
    reader.Properties(object);
    if (!reader.Extract() || !file.FieldReadBegin("Content")) return true;
    const FbxText name = object.FindProperty("templateName").GetText();
    FbxText path;
    bool result = ShadeExtractTemplate(file, name.GetChars(), path);
    file.FieldReadEnd();
    auto* container = object.Is(FbxContainer::StaticClassId()) ? static_cast<FbxContainer*>(&object) : nullptr;
    // Objects without a container template still have their content extracted, but the path is
    // stored nowhere.
    FbxContainerTemplate* containerTemplate = container ? container->GetContainerTemplate() : nullptr;
    if (containerTemplate == nullptr) return result;
    containerTemplate->ContainerTemplatePath.Set(path);
    // The templates the main one extends follow it, one "Content" each, in the order the main template lists them;
    // each goes through the same confined extraction.
    FbxDynArray<FbxText*> extended;
    // The parse fills the list with the names of the extended templates. An empty path means the
    // main template got no folder, so there is nothing to parse and the loop below does not run.
    if (!path.IsEmpty()) containerTemplate->ParseTemplateFile(path.GetChars(), extended);
    for (int32_t i = 0; i < extended.GetCount(); ++i) {
        // Fewer "Content" fields than names ends the loop, and the remaining names are not
        // extracted.
        if (!file.FieldReadBegin("Content")) break;
        FbxText extendedPath;
        result = ShadeExtractTemplate(file, extended[i]->GetChars(), extendedPath);
        file.FieldReadEnd();
    }
    // The parsed names are separate objects held by this list, so they are deleted here after
    // their last use.
    extended.DeleteAll();
    return result;
}

} // namespace

// ---- Shared pieces ----

int32_t ShadeAlphaSourceFromText(const char* text)
{
    // The comparison respects case. Null and unknown texts share code 0, so a caller cannot tell
    // them apart.
    if (text == nullptr) return 0;
    if (std::strcmp(text, "RGB_Intensity") == 0) return 1;
    if (std::strcmp(text, "Alpha_Black") == 0) return 2;
    return 0;
}

// Looks for a replacement when the absolute name is not found on disk. An empty result tells the
// caller to keep its name, and it covers several cases: the absolute name exists, there is no
// relative name, or the candidate does not exist.
FbxText ShadeFindBesideFile(FbxFieldFile& file, const char* absoluteName, const char* relativeName, bool folderTest)
{
    if (absoluteName != nullptr && *absoluteName && FbxFileTools::Exists(absoluteName)) return FbxText();
    if (relativeName == nullptr || *relativeName == 0) return FbxText();
    // The platform's file functions map '\' separators and find each component again ignoring case when the
    // exact path does not exist.
    const FbxText candidate = FbxPathTools::Clean(file.BuildMediaFolderPath(relativeName));
    if (candidate.IsEmpty() || !FbxFileTools::Exists(candidate.GetChars())) return FbxText();
    // A relative name can lead to a folder, which would pass the existence test. Callers that need
    // a real file ask for this check.
    if (folderTest && FbxPathTools::FolderExists(candidate.GetChars())) return FbxText();
    return candidate;
}

void ShadeResolveTextureFile(FbxFieldFile& file, FbxFileTexture& texture)
{
    const FbxText found = ShadeFindBesideFile(file, texture.GetFileName(), texture.GetRelativeFileName(), true);
    // Only the absolute name is replaced; the relative name stays as the file gave it.
    if (!found.IsEmpty()) texture.SetFileName(found.GetChars());
}

// ---- Record readers the objects dispatch calls ----

bool ReadTexture7(FbxFileReader7Private& reader, FbxObject& object, const FbxObjectRecord&)
{
    return ShadeReadTexture(ShadeReader(reader), object);
}

bool ReadTexture6(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord&)
{
    return ShadeReadTexture(ShadeReader(reader), object);
}

FbxObject* CreateMaterial7(FbxFileReader7Private& reader, const FbxObjectRecord& record)
{
    // ShadeCreateMaterial uses the container at once, so the test for null has to be made before
    // the call.
    if (reader.container == nullptr) return nullptr;
    return ShadeCreateMaterial(ShadeReader(reader), record);
}

FbxObject* CreateMaterial6(FbxReaderContext6& reader, const FbxObjectRecord& record)
{
    if (reader.container == nullptr) return nullptr;
    return ShadeCreateMaterial(ShadeReader(reader), record);
}

bool ReadMaterial7(FbxFileReader7Private& reader, FbxObject& object, const FbxObjectRecord&)
{
    return ShadeReadMaterial(ShadeReader(reader), object);
}

bool ReadMaterial6(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord&)
{
    return ShadeReadMaterial(ShadeReader(reader), object);
}

bool ReadVideo7(FbxFileReader7Private& reader, FbxObject& object, const FbxObjectRecord&)
{
    return ShadeReadVideo(ShadeReader(reader), object);
}

bool ReadVideo6(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord&)
{
    return ShadeReadVideo(ShadeReader(reader), object);
}

bool ReadImplementation7(FbxFileReader7Private& reader, FbxObject& object, const FbxObjectRecord&)
{
    return ShadeReadImplementation(ShadeReader(reader), object);
}

bool ReadImplementation6(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord&)
{
    return ShadeReadImplementation(ShadeReader(reader), object);
}

bool ReadContainer7(FbxFileReader7Private& reader, FbxObject& object, const FbxObjectRecord&)
{
    return ShadeReadContainer(ShadeReader(reader), object);
}

bool ReadContainer6(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord&)
{
    return ShadeReadContainer(ShadeReader(reader), object);
}

// ---- FBX 5 ----

namespace {

// Gives the position of the text in the list: with {"X", "Y", "Z"}, "Y" gives 1. Null and unknown
// texts give 0, the same as the first name. The order of each list therefore defines the stored
// codes, and a name inserted in the middle would shift those after it.
int32_t ShadeCodeOf(const char* text, std::initializer_list<const char*> names)
{
    int32_t code = 0;
    for (const char* name : names) {
        if (text != nullptr && std::strcmp(text, name) == 0) return code;
        ++code;
    }
    return 0;
}

// The legacy layout: the "Texture" field is current; its first value names the texture and its block holds the
// rest.
void ShadeReadLegacyTexture5(FbxFieldFile& file, FbxFileTexture& texture)
{
    // The name is a value of the field itself and must be read before the block is opened. A
    // texture without a block gets only its name.
    texture.SetName(FbxObject::StripNamePrefix(file.FieldReadText()));
    if (!file.FieldReadBlockBegin()) return;
    // This media name is the key by which ReadMedia5 later finds the texture's clip and sets its
    // file name.
    texture.AssignMediaName(FbxObject::StripNamePrefix(file.FieldReadTextField("Media", "")));
    if (file.FieldReadBegin("Translation")) {
        const double x = file.FieldReadDouble();
        const double y = file.FieldReadDouble();
        texture.SetTranslation(x, y);
        file.FieldReadEnd();
    }
    if (file.FieldReadBegin("Rotation")) {
        const double x = file.FieldReadDouble();
        const double y = file.FieldReadDouble();
        const double z = file.FieldReadDouble();
        texture.SetRotation(x, y, z);
        file.FieldReadEnd();
    }
    if (file.FieldReadBegin("Scaling")) {
        const double x = file.FieldReadDouble();
        const double y = file.FieldReadDouble();
        texture.SetScale(x, y);
        file.FieldReadEnd();
    }
    if (file.FieldReadBegin("TextureAlpha")) {
        double alpha = file.FieldReadDouble();
        alpha = std::isnan(alpha) ? 0.0 : alpha < 0.0 ? 0.0 : alpha > 1.0 ? 1.0 : alpha;
        texture.SetDefaultAlpha(alpha);
        file.FieldReadEnd();
    }
    // The legacy layout writes the alpha source even when its field is absent, so such a texture
    // gets code 0.
    ShadeReadTexturePlacement(file, texture, true);
    texture.SetMappingType(ShadeCodeOf(file.FieldReadTextField("Texture_Mapping_Type", ""),
                                       {"None", "Planar", "Spherical", "Cylindrical", "Box", "Face", "UV",
                                        "Environment"}));
    texture.SetPlanarMappingNormal(
            ShadeCodeOf(file.FieldReadTextField("Texture_Planar_Mapping_Normal", ""), {"X", "Y", "Z"}));
    // The flag is written in either case, so a texture without the field is set to unswapped.
    bool swap = false;
    if (file.FieldReadBegin("SwapUV")) {
        swap = file.FieldReadBool();
        file.FieldReadEnd();
    }
    texture.SetSwapUV(swap);
    texture.WriteMaterialUse(file.FieldReadIntField("MaterialMode", 0));
    texture.SetTextureUse(ShadeCodeOf(file.FieldReadTextField("TextureUse", ""),
                                      {"Standard", "ShadowMap", "LightMap", "SphericalReflexionMap",
                                       "SphereReflexionMap", "BumpNormalMap"}));
    const int32_t wrapU = file.FieldReadIntField("WrapU", 0);
    const int32_t wrapV = file.FieldReadIntField("WrapV", 0);
    texture.WriteWrapModes(wrapU, wrapV);
    texture.WriteBlendMode(file.FieldReadIntField("BlendMode", 0));
    file.FieldReadBlockEnd();
}

void ShadeReadLegacyMaterial5(FbxFieldFile& file, FbxObject& material)
{
    material.SetName(FbxObject::StripNamePrefix(file.FieldReadText()));
    if (!file.FieldReadBlockBegin()) return;
    // The model name is stored in lower case, so "Phong" becomes "phong". It changes only the
    // property, not the class of the material object.
    FbxText shading(file.FieldReadTextField("ShadingModel", "phong"));
    shading = shading.ToLower();
    material.FindProperty("ShadingModel").SetText(shading.GetChars());
    auto colour = [&file, &material](const char* field, const char* colourName, const char* factorName) {
        // An absent field leaves both the colour and its factor as they were. When present, three
        // values are read in file order and the factor is set to 1.
        if (!file.FieldReadBegin(field)) return;
        double value[3];
        for (double& v : value) v = file.FieldReadDouble();
        file.FieldReadEnd();
        material.FindProperty(colourName).SetDouble3(value);
        material.FindProperty(factorName).SetDouble(1.0);
    };
    colour("Ambient", "AmbientColor", "AmbientFactor");
    colour("Diffuse", "DiffuseColor", "DiffuseFactor");
    colour("Specular", "SpecularColor", "SpecularFactor");
    colour("Emissive", "EmissiveColor", "EmissiveFactor");
    const double white[3] = {1.0, 1.0, 1.0};
    if (file.FieldReadBegin("Shininess")) {
        double shininess = file.FieldReadDouble();
        file.FieldReadEnd();
        // Files below version 3000 use another scale for this value: a stored 128 becomes 100.
        if (file.GetFileVersion() < 3000) shininess /= 1.28;
        material.FindProperty("ShininessExponent").SetDouble(shininess);
    }
    if (file.FieldReadBegin("Reflectivity")) {
        const double reflectivity = file.FieldReadDouble();
        file.FieldReadEnd();
        material.FindProperty("ReflectionFactor").SetDouble(reflectivity);
        // With a white reflection colour, the factor alone sets the strength equally in all three
        // channels.
        material.FindProperty("ReflectionColor").SetDouble3(white);
    }
    if (file.FieldReadBegin("Alpha")) {
        const double alpha = file.FieldReadDouble();
        file.FieldReadEnd();
        // Alpha is opacity, so its complement is stored: 0.3 in the file gives a factor of 0.7.
        // White makes that factor count equally for each channel.
        material.FindProperty("TransparencyFactor").SetDouble(1.0 - alpha);
        material.FindProperty("TransparentColor").SetDouble3(white);
    }
    file.FieldReadBlockEnd();
}

} // namespace

bool ReadTexture5(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord&)
{
    // Objects of other texture classes count as read, with nothing taken from the record.
    if (reader.container == nullptr || !object.Is(FbxFileTexture::StaticClassId())) return true;
    FbxFieldFile& file = *reader.container;
    auto& texture = static_cast<FbxFileTexture&>(object);
    // In the legacy layout the texture's values sit in a block behind its name, so that case has
    // its own reader.
    if (file.IsLegacyLayout()) {
        ShadeReadLegacyTexture5(file, texture);
        return true;
    }
    texture.SetName(FbxObject::StripNamePrefix(file.FieldReadTextField("TextureName", "")));
    texture.SetFileName(file.FieldReadTextField("FileName", ""));
    texture.AssignRelativeFileName(file.FieldReadTextField("RelativeFilename", ""));
    texture.AssignMediaName(FbxObject::StripNamePrefix(file.FieldReadTextField("Media", "")));
    ReadProperties5(reader, texture);
    // As in the newer formats, the placement fields follow the property block and take precedence
    // over it.
    ShadeReadTexturePlacement(file, texture, true);
    return true;
}

bool ReadMaterial5(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord&)
{
    if (reader.container == nullptr) return true;
    FbxFieldFile& file = *reader.container;
    if (file.IsLegacyLayout()) {
        ShadeReadLegacyMaterial5(file, object);
        return true;
    }
    file.FieldReadIntField("Version", 100);
    FbxText shading(file.FieldReadTextField("ShadingModel", "phong"));
    shading = shading.ToLower();
    // This is set before the property block is read, so a shading model given in that block
    // replaces it.
    object.FindProperty("ShadingModel").SetText(shading.GetChars());
    object.FindProperty("MultiLayer").SetBool(file.FieldReadIntField("MultiLayer", 0) != 0);
    ReadProperties5(reader, object);
    return true;
}

bool ReadVideo5(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord&)
{
    // Legacy files keep their clips in the "Media" section (ReadMedia5).
    if (reader.container == nullptr || reader.container->IsLegacyLayout()) return true;
    return ShadeReadVideo(ShadeReader(reader), object);
}

// Works out the path of one clip. The caller must have the clip's block open and a container
// present, as neither is tested here. The result can be empty, and ReadMedia5 then leaves the clip
// out.
FbxText ReadMediaClip5(FbxReaderContext6& reader)
{
    FbxFieldFile& file = *reader.container;
    FbxText fileName(file.FieldReadTextField("Filename", ""));
    FbxText relativeName(file.FieldReadTextField("RelativeFilename", ""));
    const bool extract = reader.BoolOption(kShadeExtractOption, true);
    if (file.FieldReadBegin("Content")) {
        bool extracted = false;
        if (extract) extracted = file.FieldReadEmbeddedFile(fileName, relativeName, nullptr, nullptr);
        file.FieldReadEnd();
        // After a successful extraction the name is returned as that call left it. With the option
        // off it is returned as read, without a look at the disk. Only a failed extraction goes on
        // to the search below.
        if (extracted || !extract) return fileName;
    }
    // Without content (or with the option off) the name is used as read.
    if (!extract) return fileName;
    // Both names are looked up in the folder of the FBX file, the absolute one first, and the
    // first that exists wins. If neither exists, the path built from the file name is returned, or
    // the relative one when there was no file name.
    const FbxText a = fileName.IsEmpty() ? FbxText() : FbxText(file.PathInFileFolder(fileName.GetChars()));
    const FbxText b = relativeName.IsEmpty() ? FbxText() : FbxText(file.PathInFileFolder(relativeName.GetChars()));
    if (!a.IsEmpty() && FbxFileTools::Exists(a.GetChars())) return a;
    if (!b.IsEmpty() && FbxFileTools::Exists(b.GetChars())) return b;
    if (!fileName.IsEmpty()) return a;
    return b;
}

bool ReadMedia5(FbxReaderContext6& reader, FbxDocument* document)
{
    if (reader.container == nullptr || document == nullptr) return true;
    FbxFieldFile& file = *reader.container;
    // Pairs of clip name and path, in file order. The path may point to a file that does not
    // exist.
    std::vector<std::pair<FbxText, FbxText>> clips;
    if (file.IsLegacyLayout() && file.FieldReadBegin("Media")) {
        if (file.FieldReadBlockBegin()) {
            // Clips lie two levels down: the "Media" block holds one outer "Video" field, whose
            // block holds an inner "Video" field per clip. Every field or block that opens is
            // closed at the same depth, also when a clip is skipped.
            if (file.FieldReadBegin("Video")) {
                if (file.FieldReadBlockBegin()) {
                    while (file.FieldReadBegin("Video")) {
                        const FbxText name(FbxObject::StripNamePrefix(file.FieldReadText()));
                        bool known = false;
                        for (const auto& clip : clips) known = known || clip.first == name;
                        // The block is opened last in this condition, so a clip without a name, or
                        // whose name is already listed, never opens a block that would then need
                        // closing. For clips sharing a name, the first one listed supplies the
                        // path.
                        if (!name.IsEmpty() && !known && file.FieldReadBlockBegin()) {
                            if (std::strcmp(file.FieldReadTextField("Type", ""), "Clip") == 0) {
                                const FbxText path = ReadMediaClip5(reader);
                                if (!path.IsEmpty()) clips.emplace_back(name, path);
                            }
                            file.FieldReadBlockEnd();
                        }
                        file.FieldReadEnd();
                    }
                    file.FieldReadBlockEnd();
                }
                file.FieldReadEnd();
            }
            file.FieldReadBlockEnd();
        }
        file.FieldReadEnd();
    }
    // Files without the legacy layout collect no clips and end here too.
    if (clips.empty()) return true;
    // The pointer it returns leads into the clip list, which no longer changes from this point on.
    // Null means that no clip has the name.
    auto clipPath = [&clips](const char* name) -> const FbxText* {
        for (const auto& clip : clips)
            if (clip.first == name) return &clip.second;
        return nullptr;
    };
    const bool extract = reader.BoolOption(kShadeExtractOption, true);
    const FbxObjectProperty root = document->RootProperty();
    for (int i = 0; i < root.GetSrcObjectCount(); ++i) {
        FbxObject* object = root.GetSrcObject(i);
        if (object == nullptr) continue;
        if (object->Is(FbxFileTexture::StaticClassId())) {
            auto* texture = static_cast<FbxFileTexture*>(object);
            if (const FbxText* path = clipPath(texture->MediaNameText().GetChars())) {
                texture->SetFileName(FbxPathTools::CleanFileName(path->GetChars()).GetChars());
                // A relative name already on the texture is kept; only an empty one is derived
                // from the clip's path.
                if (*texture->GetRelativeFileName() == 0)
                    texture->AssignRelativeFileName(file.MakeRelativeToFileFolder(path->GetChars()));
                // This follows both assignments, because the search needs the new absolute name
                // and the relative name.
                if (extract) ShadeResolveTextureFile(file, *texture);
            }
        } else if (object->Is(FbxCamera::StaticClassId())) {
            auto* camera = static_cast<FbxCamera*>(object);
            if (const FbxText* path = clipPath(camera->ReadBackgroundMediaName()))
                camera->WriteBackgroundFileName(FbxPathTools::CleanFileName(path->GetChars()).GetChars());
        } else if (object->Is(FbxLight::StaticClassId())) {
            auto* light = static_cast<FbxLight*>(object);
            FbxText current;
            // Until now the light's file name holds the name of a clip, and here the clip's path
            // takes its place. A name that matches no clip is left alone.
            light->FileName.Get(current);
            if (const FbxText* path = clipPath(current.GetChars()))
                light->FileName.Set(FbxPathTools::CleanFileName(path->GetChars()));
        }
    }
    return true;
}

// ---- Texture references of FBX 5 legacy geometry ----

void AppendLegacyTextureIds5(FbxTextureChannel& element, FbxFileTexture* const* textures, int32_t count,
                             const int32_t* ids, int32_t idCount, FbxErrorState* status)
{
    // Appends one index per id, adding each texture to the direct array the first time its id
    // turns up. Starting from empty arrays and a count of at least 8, the ids {4, 7, 4} give
    // textures 4 and 7 in the direct array and the indices 0, 1, 0.
    FbxLayerChannelArray* direct = element.GetDirectArray();
    FbxLayerChannelArray* indices = element.GetIndexArray();
    if (direct == nullptr || indices == nullptr || ids == nullptr) return;
    std::vector<std::pair<int32_t, int32_t>> positions; // (id, position in the direct array), in id order
    bool reported = false;
    for (int32_t i = 0; i < idCount; ++i) {
        const int32_t id = ids[i];
        if (textures == nullptr || id < 0 || id >= count) {
            if (!reported && status) status->SetError(3, "Texture id %d out of range", id);
            reported = true;
            // An id out of range still gets an entry, so the index array stays aligned with the
            // ids. The error is set once per call, however many ids are wrong.
            AddIntValue(indices, -1);
            continue;
        }
        // The smallest possible second value makes the search stop at the entry for this id if
        // there is one, and otherwise at the place where it belongs.
        auto at = std::lower_bound(positions.begin(), positions.end(), std::make_pair(id, INT32_MIN));
        int32_t position;
        if (at != positions.end() && at->first == id) {
            position = at->second;
        } else {
            FbxFileTexture* texture = textures[id];
            // The position is taken from the array itself, as it may already hold textures from
            // before this call.
            position = direct->Add(&texture, kFbxReferenceType);
            // Inserting at the place the search found keeps the list sorted by id, which the next
            // search depends on.
            positions.insert(at, {id, position});
        }
        AddIntValue(indices, position);
    }
}

void CompleteTextureReferences5(FbxLayerContainer& geometry, FbxFileTexture* const* textures, int32_t count,
                                FbxErrorState* status)
{
    int32_t withTextures = 0;
    for (int32_t l = 0; l < geometry.GetLayerCount(); ++l) {
        const FbxGeometryLayer* layer = geometry.GetLayer(l);
        if (layer && layer->GetTextures(kFbxLayerTextureDiffuse)) ++withTextures;
    }
    // The completion is meant for geometry with diffuse textures on at least two layers; with
    // fewer, the arrays stay as they are.
    if (withTextures <= 1 || textures == nullptr || count <= 0) return;
    bool reported = false;
    for (int32_t l = 0; l < geometry.GetLayerCount(); ++l) {
        FbxGeometryLayer* layer = geometry.GetLayer(l);
        FbxTextureChannel* element = layer ? layer->GetTextures(kFbxLayerTextureDiffuse) : nullptr;
        // Only this mode has indices that point into the direct array, so elements in other modes
        // are passed over.
        if (element == nullptr || element->GetReferenceMode() != FbxLayerChannel::eIndexToDirect) continue;
        FbxLayerChannelArray* direct = element->GetDirectArray();
        FbxLayerChannelArray* indices = element->GetIndexArray();
        if (direct == nullptr || indices == nullptr) continue;
        const int32_t indexCount = indices->GetCount();
        for (int32_t k = 0; k < indexCount; ++k) {
            const int32_t index = indices->GetIntAt(k);
            int32_t size = direct->GetCount();
            // Each texture of the list at most once, in list order: an index is covered or the list has ended.
            while (index >= size && size < count) {
                // The direct array's size is also the position of the next texture to take from
                // the list. With two entries, an index of 3 and a list of at least four, textures
                // 2 and 3 are added. With an index of 5 and a list of four, the same two are added
                // and the index is then reported.
                FbxFileTexture* texture = textures[size];
                // A failed add must leave the loop, because the size would not grow and its
                // condition would stay true.
                if (direct->Add(&texture, kFbxReferenceType) < 0) break;
                size = direct->GetCount();
            }
            // An index of -1, which AppendLegacyTextureIds5 writes for an id out of range, is
            // below any size and so neither adds textures nor reports an error. One error is set
            // per geometry, for the first index that stays uncovered.
            if (index >= size && !reported) {
                if (status) status->SetError(3, "Texture index %d out of range", index);
                reported = true;
            }
        }
    }
}

} // namespace Tessarine::fbx
