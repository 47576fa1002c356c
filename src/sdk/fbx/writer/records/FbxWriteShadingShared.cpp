/*
 * Helpers shared by the FBX writers for shading records. FbxShadePropertyOverrides keeps a journal
 * of temporary property changes: a setter notes the old state, then changes the property, and
 * Restore plays the notes back. The legacy material values and the clip names go through that
 * journal, so the property block has to be written after they are set and before Restore runs. The
 * remaining functions only read their objects and send fields straight to the field file. Texture
 * fields and legacy values are compared with an instance source of a fitting class, and what
 * matches it is mostly left out.
 */
#include "sdk/fbx/writer/records/FbxWriteShadingShared.h"

#include "sdk/fbx/core/FbxFile.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxValueType.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/scene/FbxContainer.h"
#include "sdk/fbx/scene/FbxMediaClip.h"
#include "sdk/fbx/scene/FbxThumbnail.h"
#include "sdk/fbx/scene/FbxUserNotification.h"
#include "sdk/fbx/shading/FbxBindingTableBase.h"
#include "sdk/fbx/shading/FbxFileTexture.h"
#include "sdk/fbx/shading/FbxLayeredTexture.h"
#include "sdk/fbx/shading/FbxSurfaceLambert.h"
#include "sdk/fbx/shading/FbxSurfacePhong.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Tessarine::fbx {

// ---- Scoped property overrides ----

bool FbxShadePropertyOverrides::SetDoubles(FbxObject& owner, const char* name, const char* dataTypeName,
                                           const double* values, int count)
{
    // The type and the count are checked before anything is touched, so a refusal here leaves no
    // entry behind. Counts other than 1 and 3 have no matching property setter.
    const FbxValueType* dataType = FbxManager::GetDataTypeFromName(dataTypeName);
    if (dataType == nullptr || (count != 1 && count != 3)) return false;
    FbxObjectProperty property = owner.FindProperty(name);
    if (property.IsValid()) {
        FbxValueType existing;
        property.GetDataType(existing);
        // The type must match exactly, since the old value is saved and put back through the
        // double accessors. Returning before the entry is stored means Restore won't touch this
        // property.
        if (existing != *dataType) return false;
        Entry entry = MakeEntry(Kind::Doubles, property);
        entry.count = count;
        // Only as many doubles are read as will be written. The count is kept in the entry because
        // Restore picks the same one- or three-value setter from it.
        if (count == 3) property.GetDouble3(entry.doubles);
        else entry.doubles[0] = property.GetDouble();
        mEntries.push_back(entry);
    } else {
        property = FbxObjectProperty::Create(&owner, *dataType, name, "", true);
        if (!property.IsValid()) return false;
        // Recorded before the value is set: even if the setter below fails and false is returned,
        // Restore still destroys the new property.
        mEntries.push_back(MakeEntry(Kind::Created, property));
    }
    return count == 3 ? property.SetDouble3(values) : property.SetDouble(values[0]);
}

bool FbxShadePropertyOverrides::SetText(FbxObject& owner, const char* name, const char* text)
{
    // Unlike SetDoubles, this never creates a property, so a missing one is a plain false with
    // nothing to undo.
    FbxObjectProperty property = owner.FindProperty(name);
    if (!property.IsValid()) return false;
    Entry entry = MakeEntry(Kind::Text, property);
    // The old text is held in the entry's own FbxText, and it has to be read before SetText
    // replaces it.
    entry.text = property.GetText();
    mEntries.push_back(entry);
    return property.SetText(text ? text : "");
}

void FbxShadePropertyOverrides::Hide(FbxObject& owner, const char* name)
{
    FbxObjectProperty property = owner.FindProperty(name);
    if (!property.IsValid()) return;
    Entry entry = MakeEntry(Kind::Hidden, property);
    // Both the flag and its inherit type are saved. A property that merely inherited the flag
    // would otherwise come back with the right value but possibly as a local setting.
    entry.flag = property.GetFlag(kShadePropertyNotSaved);
    entry.flagInherit = property.GetFlagInheritType(kShadePropertyNotSaved);
    mEntries.push_back(entry);
    property.ModifyFlag(kShadePropertyNotSaved, true);
}

// Walks the entries backwards because one property may have several. If a value went from 1 to 2
// and then to 3, the entries hold 1 and 2; undoing 2 first and 1 last ends at 1, while forward
// order would end at 2. It also means a property made here gets its later changes undone before it
// is destroyed. The entries refer to properties of the owners, so this must run while those
// objects still exist.
void FbxShadePropertyOverrides::Restore()
{
    for (auto it = mEntries.rbegin(); it != mEntries.rend(); ++it) {
        FbxObjectProperty& property = it->property;
        switch (it->kind) {
        case Kind::Created:
            property.Destroy();
            break;
        case Kind::Doubles:
            if (it->count == 3) property.SetDouble3(it->doubles);
            else property.SetDouble(it->doubles[0]);
            break;
        case Kind::Text:
            property.SetText(it->text.GetChars());
            break;
        case Kind::Hidden:
            // The value goes first and the inherit type second, so the saved inherit type has the
            // last word whatever ModifyFlag does to it.
            property.ModifyFlag(kShadePropertyNotSaved, it->flag);
            property.SetFlagInheritType(kShadePropertyNotSaved, it->flagInherit);
            break;
        }
    }
    // Emptying the list makes a second call harmless, so an explicit Restore followed by the
    // destructor undoes things once, and the object can be used for another record.
    mEntries.clear();
}

// ---- Materials ----

namespace {

// Selects the formula that turns a row's inputs into the written value, in the switch of
// FbxShadeSetLegacyMaterialValues.
enum class LegacyRule { ColourTimesFactor, Single, Opacity, Reflectivity };

// One legacy value: the property name to write, its data type and the material properties it is
// computed from. The data type must fit the rule: ColourTimesFactor yields three doubles, the
// other rules yield one.
struct LegacyRow {
    const char* name;
    const char* dataType;
    const char* colour; // the colour, or the single value
    const char* factor; // null for a single value
    LegacyRule rule;
    // Rows with this set are skipped for a material that isn't a Phong.
    bool phongOnly;
};

// A Phong material uses all seven rows, a Lambert material only Emissive, Ambient, Diffuse and
// Opacity. Properties are set in this order.
const LegacyRow kLegacyRows[] = {
        {"Emissive", "Vector3D", FbxSurfaceMaterial::sEmissive, FbxSurfaceMaterial::sEmissiveFactor,
         LegacyRule::ColourTimesFactor, false},
        {"Ambient", "Vector3D", FbxSurfaceMaterial::sAmbient, FbxSurfaceMaterial::sAmbientFactor,
         LegacyRule::ColourTimesFactor, false},
        {"Diffuse", "Vector3D", FbxSurfaceMaterial::sDiffuse, FbxSurfaceMaterial::sDiffuseFactor,
         LegacyRule::ColourTimesFactor, false},
        {"Specular", "Vector3D", FbxSurfaceMaterial::sSpecular, FbxSurfaceMaterial::sSpecularFactor,
         LegacyRule::ColourTimesFactor, true},
        {"Shininess", "double", FbxSurfaceMaterial::sShininess, nullptr, LegacyRule::Single, true},
        {"Opacity", "double", FbxSurfaceMaterial::sTransparentColor, FbxSurfaceMaterial::sTransparencyFactor,
         LegacyRule::Opacity, false},
        {"Reflectivity", "double", FbxSurfaceMaterial::sReflection, FbxSurfaceMaterial::sReflectionFactor,
         LegacyRule::Reflectivity, true},
};

// A single value sits in colour[0] and the rest stays zero, so SameInputs can compare every kind
// of row in the same way.
struct LegacyInputs {
    double colour[3] = {0.0, 0.0, 0.0};
    double factor = 0.0;
};

LegacyInputs ReadLegacyInputs(const FbxObject& material, const LegacyRow& row)
{
    LegacyInputs in;
    if (row.factor == nullptr) {
        in.colour[0] = material.FindProperty(row.colour).GetDouble();
    } else {
        material.FindProperty(row.colour).GetDouble3(in.colour);
        in.factor = material.FindProperty(row.factor).GetDouble();
    }
    return in;
}

// Exact comparison without tolerance: the smallest difference from the template makes the row
// count as changed.
bool SameInputs(const LegacyInputs& a, const LegacyInputs& b)
{
    return a.colour[0] == b.colour[0] && a.colour[1] == b.colour[1] && a.colour[2] == b.colour[2]
           && a.factor == b.factor;
}

} // namespace

void FbxShadeSetLegacyMaterialValues(FbxSurfaceMaterial& material, FbxShadePropertyOverrides& overrides)
{
    // Materials that are neither Phong nor Lambert are left untouched, with no overrides recorded.
    const bool phong = material.Is(FbxSurfacePhong::StaticClassId());
    if (!phong && !material.Is(FbxSurfaceLambert::StaticClassId())) return;
    // The template counts only when it is of the material's own kind (a Phong source serves a Lambert material).
    const FbxObject* source = material.GetInstanceSource();
    const FbxObject* templ = nullptr;
    // A Phong material made from a plain Lambert gets no template here, so all its rows are set,
    // including those whose inputs happen to agree.
    if (source != nullptr && source->Is(phong ? FbxSurfacePhong::StaticClassId() : FbxSurfaceLambert::StaticClassId()))
        templ = source;

    for (const LegacyRow& row : kLegacyRows) {
        if (row.phongOnly && !phong) continue;
        const LegacyInputs in = ReadLegacyInputs(material, row);
        // The inputs are compared, not the results. Colour 1 with factor 0.5 and colour 0.5 with
        // factor 1 give the same product, yet the row is still written.
        if (templ != nullptr && SameInputs(in, ReadLegacyInputs(*templ, row))) {
            // The template carries the value: the instance writes none, not even one it holds itself.
            overrides.Hide(material, row.name);
            continue;
        }
        double value[3] = {0.0, 0.0, 0.0};
        int count = 1;
        switch (row.rule) {
        case LegacyRule::ColourTimesFactor:
            // Colour (0.8, 0.4, 0.2) with factor 0.5 gives (0.4, 0.2, 0.1).
            for (int i = 0; i < 3; ++i) value[i] = in.colour[i] * in.factor;
            count = 3;
            break;
        case LegacyRule::Single:
            value[0] = in.colour[0];
            break;
        case LegacyRule::Opacity:
            // Transparency turned into opacity: a transparent colour of (0.5, 0.5, 0.5) with
            // factor 0.5 gives 1 - 0.5 * 0.5 = 0.75, and a factor of 0 gives 1, fully opaque.
            value[0] = 1.0 - ((in.colour[0] + in.colour[1] + in.colour[2]) / 3.0) * in.factor;
            break;
        case LegacyRule::Reflectivity:
            // The colour's mean times the factor, the factor taken once.
            value[0] = ((in.colour[0] + in.colour[1] + in.colour[2]) / 3.0) * in.factor;
            break;
        }
        // The answer is not used: when the material already has a property of this name with
        // another type, it keeps its own value and the loop goes on.
        overrides.SetDoubles(material, row.name, row.dataType, value, count);
    }
}

// ---- Textures ----

FbxText FbxShadeMediaText(const FbxText& mediaName)
{
    const int separator = mediaName.Find("::");
    const FbxText rest = separator < 0 ? mediaName : mediaName.Mid(separator + 2, mediaName.GetLength());
    if (rest.IsEmpty()) return rest;
    return FbxText("Video::") + rest;
}

const char* FbxShadeAlphaSourceText(int32_t source)
{
    switch (source) {
    case FbxTexture::eRGBIntensity:
        return "RGB_Intensity";
    case FbxTexture::eBlack:
        return "Alpha_Black";
    default:
        return "None";
    }
}

const FbxFileTexture* FbxShadeTextureTemplate(const FbxFileTexture& texture)
{
    const FbxObject* source = texture.GetInstanceSource();
    // The class check is what makes the downcast below valid; an instance source of another class
    // counts as no template.
    if (source == nullptr || !source->Is(FbxFileTexture::StaticClassId())) return nullptr;
    return static_cast<const FbxFileTexture*>(source);
}

namespace {

// Null and the empty string compare as equal, so a null name on one side and an empty one on the
// other write no field.
bool SameText(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : "") == 0; }

} // namespace

void FbxShadeWriteTextureHead(FbxFieldFile& file, const FbxFileTexture& texture)
{
    const FbxFileTexture* templ = FbxShadeTextureTemplate(texture);
    // Without a template the first half of the condition already decides, so every field is
    // written and templ is not dereferenced. The same pattern is used in FbxShadeWriteTextureTail.
    if (templ == nullptr || !SameText(texture.GetTextureType(), templ->GetTextureType()))
        file.FieldWriteStringField("Type", texture.GetTextureType());
    // Written unconditionally, also when everything else matches the template.
    file.FieldWriteIntField("Version", 202);
    const FbxText name = texture.GetNameWithTypePrefix();
    if (templ == nullptr || !SameText(name.GetChars(), templ->GetNameWithTypePrefix().GetChars()))
        file.FieldWriteStringField("TextureName", name.GetChars());
}

void FbxShadeWriteTextureTail(FbxFieldFile& file, const FbxFileTexture& texture)
{
    const FbxFileTexture* templ = FbxShadeTextureTemplate(texture);
    // The raw media names are compared, not the texts that get written: "A::clip" against
    // "B::clip" counts as different although both are written as "Video::clip".
    if (templ == nullptr || !SameText(texture.MediaNameText().GetChars(), templ->MediaNameText().GetChars()))
        file.FieldWriteStringField("Media", FbxShadeMediaText(texture.MediaNameText()).GetChars());
    if (templ == nullptr || !SameText(texture.GetFileName(), templ->GetFileName()))
        file.FieldWriteStringField("FileName", texture.GetFileName());
    if (templ == nullptr || !SameText(texture.GetRelativeFileName(), templ->GetRelativeFileName()))
        file.FieldWriteStringField("RelativeFilename", texture.GetRelativeFileName());

    const FbxVec2d& translation = texture.GetUVTranslation();
    // The pair is written whole when either component differs, since the field has no way to hold
    // only one of them.
    if (templ == nullptr || translation.x != templ->GetUVTranslation().x
        || translation.y != templ->GetUVTranslation().y) {
        file.FieldWriteBegin("ModelUVTranslation");
        file.FieldWriteDouble(translation.x);
        file.FieldWriteDouble(translation.y);
        file.FieldWriteEnd();
    }
    const FbxVec2d& scaling = texture.GetUVScaling();
    if (templ == nullptr || scaling.x != templ->GetUVScaling().x || scaling.y != templ->GetUVScaling().y) {
        file.FieldWriteBegin("ModelUVScaling");
        file.FieldWriteDouble(scaling.x);
        file.FieldWriteDouble(scaling.y);
        file.FieldWriteEnd();
    }
    // Compared as texts, so two different source values that both map to "None" count as equal and
    // write nothing.
    const char* alpha = FbxShadeAlphaSourceText(texture.GetAlphaSource());
    if (templ == nullptr || !SameText(alpha, FbxShadeAlphaSourceText(templ->GetAlphaSource())))
        file.FieldWriteStringField("Texture_Alpha_Source", alpha);

    // In the order files hold them (the texture keeps the second and third swapped, see FbxTexture::SetCropping).
    const int32_t cropping[4] = {texture.GetCropping1(), texture.GetCropping3(), texture.GetCropping2(),
                                 texture.GetCropping4()};
    // The template's values are taken in the same swapped order as the array, 1, 3, 2, 4; changing
    // one order without the other would compare unrelated sides.
    if (templ == nullptr || cropping[0] != templ->GetCropping1() || cropping[1] != templ->GetCropping3()
        || cropping[2] != templ->GetCropping2() || cropping[3] != templ->GetCropping4()) {
        file.FieldWriteBegin("Cropping");
        for (const int32_t value : cropping) file.FieldWriteInt(value);
        file.FieldWriteEnd();
    }
}

void FbxShadeWriteLayerModes(FbxFieldFile& file, const FbxLayeredTexture& texture, bool alphas)
{
    // One value per layer record (the records follow the texture's layers).
    const int32_t layers = texture.GetLayerRecordCount();
    file.FieldWriteBegin("BlendModes");
    for (int32_t i = 0; i < layers; ++i) {
        // Preset because the call's answer isn't checked: if it leaves the variable alone, normal
        // mode is written and the list still has one value per layer. The alpha of 1.0 below
        // serves the same purpose.
        int32_t mode = FbxLayeredTexture::eNormal;
        texture.GetTextureBlendMode(i, mode);
        file.FieldWriteInt(mode);
    }
    file.FieldWriteEnd();
    if (!alphas) return;
    file.FieldWriteBegin("Alphas");
    for (int32_t i = 0; i < layers; ++i) {
        double alpha = 1.0;
        texture.GetTextureAlpha(i, alpha);
        file.FieldWriteDouble(alpha);
    }
    file.FieldWriteEnd();
}

// ---- Media clips ----

void FbxShadeOverrideClipNames(FbxFieldFile& file, FbxMediaClip& clip, const char* fileName, bool storeFileName,
                               FbxShadePropertyOverrides& overrides)
{
    // The relative name is computed into a text of its own: the container's scratch text is reused.
    const FbxText relative(file.MakeRelativePath(fileName ? fileName : ""));
    // An empty text never replaces a name (as the clip's own setters have it).
    if (storeFileName && fileName != nullptr && *fileName != '\0') overrides.SetText(clip, "Path", fileName);
    // Not tied to storeFileName: the relative name is replaced even when the absolute one is to
    // stay as it is.
    if (!relative.IsEmpty()) overrides.SetText(clip, "RelPath", relative.GetChars());
}

bool FbxShadeWriteClipContent(FbxFieldFile& file, FbxManager* manager, const char* fileName,
                              const char* relativeName)
{
    // One existing file is enough, and the relative name is only tried when the absolute one is
    // empty or not found.
    const bool found = (fileName != nullptr && *fileName != '\0' && FbxFileTools::Exists(fileName))
                       || (relativeName != nullptr && *relativeName != '\0' && FbxFileTools::Exists(relativeName));
    if (!found) {
        FbxUserNotification* report = manager != nullptr ? manager->GetNotificationTarget() : nullptr;
        if (report != nullptr) report->AddDetail(FbxUserNotification::eEmbedMediaNotify, fileName ? fileName : "");
        return false;
    }
    // Begin and End stay paired whether or not the embedding succeeds; its answer is kept and
    // returned only after the field is closed.
    file.FieldWriteBegin("Content");
    const bool ok = file.FieldWriteEmbeddedFile(fileName, relativeName);
    file.FieldWriteEnd();
    return ok;
}

void FbxShadeWriteContainerContent(FbxFieldFile& file, const FbxContainer& container)
{
    const FbxContainerTemplate* templ = container.GetContainerTemplate();
    // The template path is the container's own property when it has one, else its template's.
    FbxObjectProperty pathProperty = container.FindProperty("containerTemplatePath");
    if (!pathProperty.IsValid() && templ != nullptr) pathProperty = templ->FindProperty("containerTemplatePath");
    const FbxText path = pathProperty.GetText();
    file.FieldWriteBegin("Content");
    file.FieldWriteEmbeddedFile(path.GetChars(), path.GetChars());
    file.FieldWriteEnd();
    // Extensions belong to the template, so without one the record ends after the single field
    // above.
    if (templ == nullptr) return;
    for (int32_t i = 0; i < templ->GetExtendTemplateCount(); ++i) {
        const char* extension = templ->GetExtendTemplatePathAt(i);
        // The field is written even for a null path, so a template with two extensions gives three
        // "Content" fields in total and their positions keep matching the extension indices.
        file.FieldWriteBegin("Content");
        if (extension != nullptr) file.FieldWriteEmbeddedFile(extension, extension);
        file.FieldWriteEnd();
    }
}

// ---- Thumbnails and binding tables ----

bool FbxShadeThumbnailDiffers(const FbxThumbnail& thumbnail)
{
    const FbxObject* object = thumbnail.GetInstanceSource();
    if (object == nullptr || !object->Is(FbxThumbnail::StaticClassId())) return true;
    const auto& source = static_cast<const FbxThumbnail&>(*object);
    if (thumbnail.GetDataFormat() != source.GetDataFormat() || thumbnail.GetSize() != source.GetSize()) return true;
    // Same format and size: the pixels are compared as far as both hold them.
    const int32_t bytes = thumbnail.GetImageByteCount();
    // Equal byte counts are needed before the memcmp below, which reads that many bytes from both
    // images. With no bytes on either side the thumbnails count as equal and the image pointers
    // aren't used.
    if (bytes != source.GetImageByteCount()) return true;
    return bytes > 0 && std::memcmp(thumbnail.GetThumbnailImage(), source.GetThumbnailImage(), size_t(bytes)) != 0;
}

void FbxShadeWriteThumbnailImage(FbxFieldFile& file, const FbxThumbnail& thumbnail, bool byteArray)
{
    file.FieldWriteIntField("Format", thumbnail.GetDataFormat());
    file.FieldWriteIntField("Size", thumbnail.GetSize());
    file.FieldWriteIntField("ImageEncoding", 0);
    const int32_t bytes = thumbnail.GetImageByteCount();
    const uint8_t* image = thumbnail.GetThumbnailImage();
    if (byteArray) {
        // The three int fields are already out at this point; only "ImageData" is dropped. The int
        // form below writes the field even when empty, as its loop then adds no values.
        if (bytes <= 0) return;
        file.FieldWriteBegin("ImageData");
        file.FieldWriteByteArray(bytes, image);
        file.FieldWriteEnd();
        return;
    }
    file.FieldWriteBegin("ImageData");
    for (int32_t i = 0; i < bytes; ++i) file.FieldWriteInt(image[i]);
    file.FieldWriteEnd();
}

// Null entries are skipped without a placeholder, so the number of "Entry" fields can be lower
// than EntryCount. The flag passed to GetSideType selects the side: true goes with the source,
// false with the destination.
void FbxShadeWriteBindingEntries(FbxFieldFile& file, const FbxBindingTableBase& table)
{
    for (size_t i = 0; i < table.EntryCount(); ++i) {
        const FbxBindingEntry* entry = table.EntryAt(i);
        if (entry == nullptr) continue;
        file.FieldWriteBegin("Entry");
        file.FieldWriteString(entry->GetSource());
        file.FieldWriteString(entry->GetSideType(true));
        file.FieldWriteString(entry->GetDestination());
        file.FieldWriteString(entry->GetSideType(false));
        file.FieldWriteEnd();
    }
}

// Looks through the direct children of the option, whose text values are the property names;
// deeper levels aren't searched. Missing options or a missing list give false, meaning that
// embedding goes ahead.
bool FbxShadeEmbeddingSkipped(const FbxIOSettings* options, const char* propertyName)
{
    if (options == nullptr) return false;
    const FbxObjectProperty list = options->FindOption(kShadeSkippedPropertiesOption);
    if (!list.IsValid()) return false;
    for (FbxObjectProperty child = list.GetChild(); child.IsValid(); child = child.GetSibling()) {
        if (child.GetText() == propertyName) return true;
    }
    return false;
}

} // namespace Tessarine::fbx
