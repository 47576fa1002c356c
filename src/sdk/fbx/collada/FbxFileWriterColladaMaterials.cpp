// Materials of the COLLADA writer: one "material" per surface material, instantiating an "effect" with a
// "profile_COMMON" technique, and the meshes' layer textures attached to the effects' channels.

#include "sdk/fbx/collada/FbxFileWriterCollada.h"

#include <vector>

#include "sdk/fbx/collada/ColladaDom.h"
#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxPathTools.h"
#include "sdk/fbx/geometry/FbxDeformer.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/shading/FbxBindingTable.h"
#include "sdk/fbx/shading/FbxFileTexture.h"
#include "sdk/fbx/shading/FbxImplementation.h"
#include "sdk/fbx/shading/FbxSurfaceLambert.h"
#include "sdk/fbx/shading/FbxSurfaceMaterial.h"
#include "sdk/fbx/shading/FbxSurfacePhong.h"

namespace Tessarine::fbx {

namespace {

// The texture channels a mesh's textures go into, in the order they are visited, with their layer types.
constexpr int32_t kChannelLayerTypes[] = {
    kFbxLayerTextureAmbient,      kFbxLayerTextureDiffuse,    kFbxLayerTextureEmissive,
    kFbxLayerTextureReflection,   kFbxLayerTextureSpecular,   kFbxLayerTextureTransparency,
};

// The name of the string property that carries the id of a material made for a default-material texture: the
// id the node pass binds it under.
constexpr const char* kTextureMaterialIdProperty = "ColladaTextureMaterialId";

xmlNodePtr AddColor(xmlNodePtr parent, const char* name, const double color[3])
{
    return ColladaDom::AddColorElement(parent, name, color[0], color[1], color[2]);
}

// The channel number is a position in kChannelLayerTypes, not a layer type, and WriteMeshTextures
// uses the same number for both. GetChannelName therefore has to list its names in the order of
// that table; otherwise a texture read from one layer type would land under another channel's
// element.
FbxText ChannelNameText(int channel)
{
    FbxText name;
    FbxFileWriterCollada::GetChannelName(channel, name);
    return name;
}

// Gives null for a null material, for one without a default implementation and for one whose
// implementation language is not "CGFX". WriteMaterialElement uses the result for the parameter
// values and WriteEffectElement for the shader import, so both agree on which materials count as
// CGFX.
const FbxImplementation* CgfxImplementation(const FbxSurfaceMaterial* material)
{
    const FbxImplementation* implementation =
        FbxDeformCast<FbxImplementation>(material != nullptr ? material->GetDefaultImplementation() : nullptr);
    if (implementation == nullptr) return nullptr;
    FbxText language;
    implementation->Language.Get(language);
    return language == "CGFX" ? implementation : nullptr;
}

// A colour parameter found by property names: the colour times the factor, each optional (factor 1 without
// one, the factor's value alone without a colour, 0 without either). False when neither exists.
bool ColorByName(const FbxSurfaceMaterial* material, const char* colorName, const char* factorName, double out[3])
{
    const FbxObjectProperty color = material->FindProperty(colorName);
    const FbxObjectProperty factor = material->FindProperty(factorName);
    // A property of another type counts as absent, so its value is not converted. With colour
    // (0.5, 0.4, 0.2) and factor 2 the result is (1, 0.8, 0.4); with a factor of 0.3 alone it is
    // (0.3, 0.3, 0.3). Since out is filled on every path, WriteNamedShading can ignore the return
    // value and still write a defined colour.
    const bool hasColor = color.IsValid() && color.GetBasicType() == kFbxDouble3Type;
    const bool hasFactor = factor.IsValid() && factor.GetBasicType() == kFbxDoubleType;
    const double f = hasFactor ? factor.GetDouble() : 1.0;
    if (hasColor) {
        color.GetDouble3(out);
        for (int i = 0; i < 3; ++i) out[i] *= f;
    } else {
        for (int i = 0; i < 3; ++i) out[i] = hasFactor ? f : 0.0;
    }
    return hasColor || hasFactor;
}

// Leaves out untouched when it returns false, so a caller must test the result before using the
// value. WriteNamedShading does so and omits the element instead of writing a default.
bool DoubleByName(const FbxSurfaceMaterial* material, const char* name, double& out)
{
    const FbxObjectProperty property = material->FindProperty(name);
    if (!property.IsValid() || property.GetBasicType() != kFbxDoubleType) return false;
    out = property.GetDouble();
    return true;
}

// Unlike ColorByName it applies no factor and supplies no fallback: on false, out still holds
// whatever the previous call put there.
bool Color3ByName(const FbxSurfaceMaterial* material, const char* name, double out[3])
{
    const FbxObjectProperty property = material->FindProperty(name);
    if (!property.IsValid() || property.GetBasicType() != kFbxDouble3Type) return false;
    property.GetDouble3(out);
    return true;
}

// The "RGB_ZERO" mode tells a COLLADA reader to take opacity from the colour channels, with zero
// meaning opaque. The phong and lambert branches of WriteEffectElement ask for the attribute;
// WriteNamedShading does not.
void AddTransparent(xmlNodePtr parent, const double color[3], bool opaqueAttribute)
{
    xmlNodePtr transparent = AddColor(parent, "transparent", color);
    if (opaqueAttribute && transparent != nullptr) xmlNewProp(transparent, BAD_CAST "opaque", BAD_CAST "RGB_ZERO");
}

// The "blinn" shape (also the fallback "phong"): emission, ambient, diffuse and specular always, the rest only
// when the material has the property.
void WriteNamedShading(xmlNodePtr shading, const FbxSurfaceMaterial* material, bool withSpecular)
{
    // One buffer serves all the colours, so each value must be written out before the next lookup
    // overwrites it. The elements follow the sequence the COLLADA schema prescribes for a shading
    // model, from emission to transparency; keep that order when adding one.
    double color[3];
    double value = 0.0;
    ColorByName(material, FbxSurfaceMaterial::sEmissive, FbxSurfaceMaterial::sEmissiveFactor, color);
    AddColor(shading, "emission", color);
    // False is passed for "constant", which has no lighting terms: ambient, diffuse, specular and
    // shininess are left out, and the reflective colour goes with them. Emission, reflectivity and
    // the transparency values are handled for both kinds.
    if (withSpecular) {
        ColorByName(material, FbxSurfaceMaterial::sAmbient, FbxSurfaceMaterial::sAmbientFactor, color);
        AddColor(shading, "ambient", color);
        ColorByName(material, FbxSurfaceMaterial::sDiffuse, FbxSurfaceMaterial::sDiffuseFactor, color);
        AddColor(shading, "diffuse", color);
        ColorByName(material, FbxSurfaceMaterial::sSpecular, FbxSurfaceMaterial::sSpecularFactor, color);
        AddColor(shading, "specular", color);
        if (DoubleByName(material, FbxSurfaceMaterial::sShininess, value))
            ColladaDom::AddFloatElement(shading, "shininess", value);
        if (Color3ByName(material, FbxSurfaceMaterial::sReflection, color))
            AddColor(shading, "reflective", color);
    }
    if (DoubleByName(material, FbxSurfaceMaterial::sReflectionFactor, value))
        ColladaDom::AddFloatElement(shading, "reflectivity", value);
    if (Color3ByName(material, FbxSurfaceMaterial::sTransparentColor, color)) AddTransparent(shading, color, false);
    if (DoubleByName(material, FbxSurfaceMaterial::sTransparencyFactor, value))
        ColladaDom::AddFloatElement(shading, "transparency", value);
}

// Counterpart of ColorByName for the typed properties of phong and lambert surfaces, where no
// lookup by name or type is needed. A colour of (0.8, 0.4, 0.2) with factor 0.5 gives (0.4, 0.2,
// 0.1); results are not clamped, so a factor above 1 can push a component past 1.
void ScaledColor(const FbxDouble3Property& color, const FbxDoubleProperty& factor, double out[3])
{
    color.Get(out);
    double f = 1.0;
    factor.Get(f);
    for (int i = 0; i < 3; ++i) out[i] *= f;
}

// The material a texture of default-material use goes into: made once per texture, in the exported copy of the
// scene, named texture name + "-diffuse-Material" and written under the id the node pass binds for that texture.
FbxSurfaceMaterial* DefaultMaterialFor(FbxFileWriterCollada& writer, FbxFileTexture* texture)
{
    // The id comes from the texture rather than from the material, so it can be computed before
    // any material exists and compared with the ids stored on earlier ones. Two textures that
    // share a name are thus told apart by id, not by the material name built below.
    const FbxText id = writer.DerivedId(texture, "-diffuse-Material");
    FbxScene* scene = writer.Scene();
    // Looks for a material that an earlier call made for this texture, so a texture used by
    // several meshes, layers or channels shares one. Without a scene there is nothing to search
    // and each call makes a new object, but WriteMaterialElement still finds the first one's
    // element by its id.
    for (int32_t m = 0; scene != nullptr && m < scene->GetMaterialCount(); ++m) {
        FbxSurfaceMaterial* material = FbxDeformCast<FbxSurfaceMaterial>(scene->GetMaterial(m));
        const FbxObjectProperty property =
            material != nullptr ? material->FindProperty(kTextureMaterialIdProperty) : FbxObjectProperty();
        if (property.IsValid() && property.GetText() == id) return material;
    }
    const FbxText name = texture->GetNameText() + "-diffuse-Material";
    FbxSurfaceMaterial* material = scene != nullptr ? FbxSurfaceMaterial::CreateIn(scene, name.GetChars())
                                                    : FbxSurfaceMaterial::Create(&writer.GetManager(), name.GetChars());
    if (material == nullptr) return nullptr;
    // This stored id is what the search above matches on the next call and what
    // WriteMaterialElement uses in place of the material's own object id. Without it the texture
    // would get a second material, written under an id the node pass does not bind.
    FbxObjectProperty::Create(material, FbxDataTypeHandle(FbxDataTypeIndex::KString), kTextureMaterialIdProperty).SetText(id.GetChars());
    return material;
}

// Collects in out the materials that texture k of layer u is to be attached to. True with an empty
// out means there is nothing to attach and the export goes on; false is returned in one case, an
// unsupported mapping on a mesh whose node has no materials, and makes WriteMeshTextures stop. The
// list may repeat a material, which is harmless because WriteMaterialElement returns the existing
// element and AttachTextureToEffect skips a texture it already finds there.
bool TextureMaterials(FbxFileWriterCollada& writer, FbxMesh* mesh, const FbxTextureChannel* element, int32_t u,
                      int32_t k, FbxFileTexture* texture, std::vector<FbxSurfaceMaterial*>& out)
{
    FbxNode* node = mesh->GetNode();
    // This use setting outranks the mesh's own material assignment: the texture goes to its
    // generated material even where the layer has a material element.
    if (texture->ReadMaterialUse() == FbxFileTexture::eDefaultMaterial) {
        if (FbxSurfaceMaterial* material = DefaultMaterialFor(writer, texture)) out.push_back(material);
        return true;
    }
    // The material element of this layer, or of the nearest earlier layer that has one.
    const FbxMaterialChannel* materials = nullptr;
    // For u = 2 this tries layers 2, 1 and 0 in turn and stops at the first with a material
    // element. Later layers are not consulted, so materials found only on layer 3 leave layer 2
    // with the default material.
    for (int32_t l = u; l >= 0 && materials == nullptr; --l) materials = mesh->GetLayer(l)->GetMaterials();
    if (materials == nullptr) {
        if (FbxSurfaceMaterial* material = DefaultMaterialFor(writer, texture)) out.push_back(material);
        return true;
    }
    const FbxScene* scene = writer.Scene();
    // Zero also stands for a mesh without a node, so a non-zero count proves that node is not
    // null. The fallback at the end of this function relies on that.
    const int32_t nodeMaterials = node != nullptr ? node->GetMaterialCount() : 0;
    const FbxLayerChannelArray* indices = materials->GetIndexArray();
    const int32_t indexCount = indices != nullptr ? indices->GetCount() : 0;
    // The material for one entry of the material element's index array (entry -1: the node's first material);
    // entries past a short index array or past the materials give none.
    const auto materialAt = [&](int32_t entry) -> FbxSurfaceMaterial* {
        FbxObject* object = nullptr;
        const int32_t mode = materials->GetReferenceMode();
        if (mode == FbxLayerChannel::eDirect || entry < 0) {
            object = node != nullptr ? node->GetMaterial(0) : nullptr;
        } else if (entry < indexCount) {
            const int32_t index = indices->GetIntAt(entry);
            // In eIndex mode the stored number selects from the scene's material list, provided
            // the node has materials at all; in the remaining modes it is a slot of the node. The
            // same index 2 can therefore mean the scene's third material or the node's third
            // material, depending on the reference mode. An eIndex number past the scene's list
            // drops through to the node test.
            if (mode == FbxLayerChannel::eIndex && nodeMaterials > 0 && scene != nullptr &&
                index < scene->GetMaterialCount())
                object = scene->GetMaterial(index);
            else if (node != nullptr && index >= 0 && index < nodeMaterials)
                object = node->GetMaterial(index);
        }
        return FbxDeformCast<FbxSurfaceMaterial>(object);
    };
    // Nulls must be dropped here: WriteMaterialElement answers null for a null material, and
    // WriteMeshTextures takes that as a failure and ends the export of the mesh's textures.
    const auto add = [&](FbxSurfaceMaterial* material) {
        if (material != nullptr) out.push_back(material);
    };

    // It is enough that one of the two elements is uniform. A single texture over a mesh with
    // per-polygon materials is then attached to the material of entry 0, not to each material in
    // use.
    if (element->GetMappingMode() == FbxLayerChannel::eAllSame ||
        materials->GetMappingMode() == FbxLayerChannel::eAllSame) {
        add(materialAt(0));
    } else if (materials->GetMappingMode() == FbxLayerChannel::eByPolygon) {
        const FbxLayerChannelArray* textureIndices = element->GetIndexArray();
        const int32_t textureIndexCount = textureIndices != nullptr ? textureIndices->GetCount() : 0;
        for (int32_t p = 0; p < mesh->GetPolygonCount(); ++p) {
            // With indexed textures a polygon contributes its material only if it shows texture k.
            // For texture indices 0, 1, 1 and k = 1, polygons 1 and 2 add theirs and polygon 0 is
            // skipped. The bounds test has to come first: it covers a short array and also a null
            // one, whose count is 0. In direct mode every polygon contributes.
            if (element->GetReferenceMode() != FbxLayerChannel::eDirect &&
                (p >= textureIndexCount || textureIndices->GetIntAt(p) != k))
                continue;
            add(materialAt(p));
        }
    } else {
        writer.ReportWarning(("Mapping mode not supported for textures: " +
                       FbxText(static_cast<int>(element->GetMappingMode())))
                          .GetChars());
        // The unsupported mapping itself is just a warning, since the node's first material can
        // stand in. Without any material on the node there is no target left, and that becomes an
        // error.
        if (nodeMaterials == 0) {
            writer.ReportError(("Could not find a material to export the texture " + FbxText(static_cast<int>(k)) +
                         " of layer " + FbxText(static_cast<int>(u)) + " in mesh " +
                         (node != nullptr ? node->GetNameText() : FbxText()) + ".")
                            .GetChars());
            return false;
        }
        add(FbxDeformCast<FbxSurfaceMaterial>(node->GetMaterial(0)));
    }
    return true;
}

} // namespace

// Finds or creates the material's element, and writes its effect in the same call.
// AttachTextureToEffect depends on this: it follows the instance_effect url to an effect that must
// already be in the library. Null comes back for a null material.
xmlNodePtr FbxFileWriterCollada::WriteMaterialElement(FbxSurfaceMaterial* material)
{
    if (material == nullptr) return nullptr;
    const FbxObjectProperty textureMaterialId = material->FindProperty(kTextureMaterialIdProperty);
    const FbxText id = textureMaterialId.IsValid() ? textureMaterialId.GetText() : ObjectId(material);
    xmlNodePtr library = GetLibrary("library_materials");
    // The id is the key for reuse, so a material met again through another mesh or texture gets
    // its first element back, with the effect and parameters written then. Later changes to the
    // material's properties would not reach the document.
    if (xmlNodePtr existing = ColladaDom::FindChildByAttribute(library, "id", id.GetChars())) return existing;

    // Derived from the material even when the material's own id came from a texture. The url below
    // adds "#" to make it a reference within the document, and AttachTextureToEffect strips that
    // character again.
    const FbxText effectId = DerivedId(material, "-fx");
    xmlNodePtr element = AddEmptyElement(library, "material");
    SetAttributeText(element, "id", id);
    SetAttributeText(element, "name", material->GetNameText());
    xmlNodePtr instance = AddEmptyElement(element, "instance_effect");
    SetAttributeText(instance, "url", "#" + effectId);

    // Each binding entry links a material property, its source, to a shader parameter, its
    // destination. The parameter name becomes the ref, and the current property value is written
    // inside the setparam.
    if (const FbxImplementation* implementation = CgfxImplementation(material)) {
        const FbxBindingTable* table = implementation->GetRootTable();
        const size_t entries = table != nullptr ? table->EntryCount() : 0;
        for (size_t e = 0; e < entries; ++e) {
            const FbxBindingEntry* entry = table->EntryAt(e);
            if (entry == nullptr) continue;
            xmlNodePtr setparam = AddEmptyElement(instance, "setparam");
            SetAttributeText(setparam, "ref", entry->GetDestination());
            const FbxObjectProperty property = material->FindPropertyByPath(entry->GetSource());
            if (property.IsValid()) WriteEffectParameterValue(property, setparam);
        }
    }
    WriteEffectElement(material, effectId);
    return element;
}

// Picks the shading element from the material's class first and from its ShadingModel text only
// when it is neither phong nor lambert. An effect already in the library under this id is returned
// unchanged, along with any textures attached to it since.
xmlNodePtr FbxFileWriterCollada::WriteEffectElement(FbxSurfaceMaterial* material, const FbxText& effectId)
{
    if (material == nullptr) return nullptr;
    xmlNodePtr library = GetLibrary("library_effects");
    if (xmlNodePtr existing = ColladaDom::FindChildByAttribute(library, "id", effectId.GetChars()))
        return existing;

    xmlNodePtr effect = AddEmptyElement(library, "effect");
    SetAttributeText(effect, "id", effectId);
    SetAttributeText(effect, "name", material->GetNameText());
    xmlNodePtr profile = AddEmptyElement(effect, "profile_COMMON");
    xmlNodePtr technique = AddEmptyElement(profile, "technique");
    SetAttributeText(technique, "sid", "standard");

    double color[3];
    // Phong has to be tested before lambert: in the FBX class hierarchy a phong surface is also a
    // lambert one, so the reverse order would write it as "lambert" and lose its specular and
    // reflection values.
    if (const FbxSurfacePhong* phong = FbxDeformCast<FbxSurfacePhong>(static_cast<FbxObject*>(material))) {
        xmlNodePtr shading = AddEmptyElement(technique, "phong");
        ScaledColor(phong->Emissive, phong->EmissiveFactor, color);
        AddColor(shading, "emission", color);
        ScaledColor(phong->Ambient, phong->AmbientFactor, color);
        AddColor(shading, "ambient", color);
        ScaledColor(phong->Diffuse, phong->DiffuseFactor, color);
        AddColor(shading, "diffuse", color);
        ScaledColor(phong->Specular, phong->SpecularFactor, color);
        AddColor(shading, "specular", color);
        double value = 0.0;
        phong->Shininess.Get(value);
        ColladaDom::AddFloatElement(shading, "shininess", value);
        // Reflection and, below, TransparentColor are written unscaled because their factors have
        // elements of their own, "reflectivity" and "transparency". Scaling here as for the other
        // colours would apply the factor twice for a reader that multiplies them.
        phong->Reflection.Get(color);
        AddColor(shading, "reflective", color);
        value = 0.0;
        phong->ReflectionFactor.Get(value);
        ColladaDom::AddFloatElement(shading, "reflectivity", value);
        phong->TransparentColor.Get(color);
        AddTransparent(shading, color, true);
        value = 0.0;
        phong->TransparencyFactor.Get(value);
        ColladaDom::AddFloatElement(shading, "transparency", value);
        return effect;
    }
    if (const FbxSurfaceLambert* lambert = FbxDeformCast<FbxSurfaceLambert>(static_cast<FbxObject*>(material))) {
        xmlNodePtr shading = AddEmptyElement(technique, "lambert");
        ScaledColor(lambert->Emissive, lambert->EmissiveFactor, color);
        AddColor(shading, "emission", color);
        ScaledColor(lambert->Ambient, lambert->AmbientFactor, color);
        AddColor(shading, "ambient", color);
        ScaledColor(lambert->Diffuse, lambert->DiffuseFactor, color);
        AddColor(shading, "diffuse", color);
        lambert->TransparentColor.Get(color);
        AddTransparent(shading, color, true);
        double value = 0.0;
        lambert->TransparencyFactor.Get(value);
        ColladaDom::AddFloatElement(shading, "transparency", value);
        return effect;
    }

    // Reached by materials that are neither phong nor lambert, whose values have to be looked up
    // by property name. The two known model names win over a CGFX implementation, and any other
    // text without such an implementation ends as "phong".
    FbxText model;
    material->ShadingModel.Get(model);
    if (model == "constant") {
        WriteNamedShading(AddEmptyElement(technique, "constant"), material, false);
    } else if (model == "blinn") {
        WriteNamedShading(AddEmptyElement(technique, "blinn"), material, true);
    } else if (const FbxImplementation* implementation = CgfxImplementation(material)) {
        // The common profile gets an empty placeholder, and the shader itself is referenced from
        // the "extra" element. As AttachTextureToEffect does not look for "constant", mesh
        // textures on such a material end in its warning and are not attached.
        AddEmptyElement(technique, "constant");
        const FbxBindingTable* table = implementation->GetRootTable();
        FbxText url;
        if (table != nullptr) {
            url = table->FindProperty("DescAbsoluteURL").GetText();
            // The relative address is a fallback for an empty absolute one. Without a binding
            // table the url stays empty, and the import element is written all the same.
            if (url.IsEmpty()) url = table->FindProperty("DescRelativeURL").GetText();
        }
        xmlNodePtr extra = AddEmptyElement(effect, "extra");
        SetAttributeText(extra, "type", "import");
        xmlNodePtr fxTechnique = AddEmptyElement(extra, "technique");
        SetAttributeText(fxTechnique, "profile", "NVIDIA_FXCOMPOSER");
        xmlNodePtr import = AddEmptyElement(fxTechnique, "import");
        SetAttributeText(import, "url", url);
        SetAttributeText(import, "compiler_options", "");
        SetAttributeText(import, "profile", FbxPathTools::GetExtension(url.GetChars()));
    } else {
        WriteNamedShading(AddEmptyElement(technique, "phong"), material, true);
    }
    return effect;
}

// Walks layer by layer, channel by channel and texture by texture: it writes the image, asks
// TextureMaterials for the targets, makes sure each target's material and effect exist, then
// attaches the texture. False ends the walk at once, and whatever was written before that remains
// in the document. A null mesh counts as success.
bool FbxFileWriterCollada::WriteMeshTextures(FbxMesh* mesh)
{
    if (mesh == nullptr) return true;
    FbxNode* node = mesh->GetNode();
    const FbxScene* scene = Scene();
    const int32_t layers = mesh->GetLayerCount();
    for (int32_t u = 0; u < layers; ++u) {
        for (int32_t j = 0; j < static_cast<int32_t>(std::size(kChannelLayerTypes)); ++j) {
            const FbxTextureChannel* element = mesh->GetLayer(u)->GetTextures(kChannelLayerTypes[j]);
            if (element == nullptr) continue;
            // The textures: the element's own list, or the scene's for an index element.
            std::vector<FbxObject*> textures;
            const int32_t mode = element->GetReferenceMode();
            // Which list is used decides what k means. In the direct modes it is a position in the
            // element's own array, otherwise a position in the scene's texture list.
            // TextureMaterials compares k with the element's index array, so the list must keep
            // its gaps: null entries are stored too, not skipped.
            if (mode == FbxLayerChannel::eDirect || mode == FbxLayerChannel::eIndexToDirect) {
                const FbxLayerChannelArray* direct = element->GetDirectArray();
                const int32_t count = direct != nullptr ? direct->GetCount() : 0;
                for (int32_t k = 0; k < count; ++k) textures.push_back(static_cast<FbxObject*>(direct->GetReferenceAt(k)));
            } else if (scene != nullptr) {
                for (int32_t k = 0; k < scene->GetTextureCount(); ++k) textures.push_back(scene->GetTexture(k));
            }
            const FbxText channelName = ChannelNameText(j);
            for (int32_t k = 0; k < static_cast<int32_t>(textures.size()); ++k) {
                FbxFileTexture* texture = FbxDeformCast<FbxFileTexture>(textures[k]);
                // Covers an empty entry as well as a texture that is not file based. Either one
                // costs a warning and that single texture, while the rest of the list is still
                // exported.
                if (texture == nullptr) {
                    FbxText message = "Could not find texture " + FbxText(static_cast<int>(k)) + " of layer " +
                                      FbxText(static_cast<int>(u));
                    if (node != nullptr) message += " in mesh for node " + node->GetNameText() + ".";
                    ReportWarning(message.GetChars());
                    continue;
                }
                FbxText imageId;
                // Comes before the targets are known because the attachment needs the image id. A
                // texture that turns out to have no target material therefore still has its image
                // written.
                WriteImageElement(imageId, texture);
                std::vector<FbxSurfaceMaterial*> targets;
                if (!TextureMaterials(*this, mesh, element, u, k, texture, targets)) return false;
                for (FbxSurfaceMaterial* material : targets) {
                    xmlNodePtr materialElement = WriteMaterialElement(material);
                    if (materialElement == nullptr) return false;
                    if (!AttachTextureToEffect(materialElement, texture, imageId, u, j)) return false;
                }
            }
        }
    }
    return true;
}

// Follows material, instance_effect, effect, common profile, technique and shading element down to
// the channel. A missing instance or effect means a broken reference, so it is an error and
// returns false. A missing part inside the effect gives a warning and true: this texture is left
// out and the export continues.
bool FbxFileWriterCollada::AttachTextureToEffect(xmlNodePtr materialElement, const FbxFileTexture* texture,
                                                 const FbxText& imageId, int layer, int channel)
{
    // The texture names its image by the image's id, which the image writer gives every texture once.
    const FbxText reference = imageId.IsEmpty() ? texture->GetNameText() + "-image" : imageId;
    const FbxText tail = ". Could not export texture " + reference + ".";
    xmlNodePtr instance = ColladaDom::FindChildElement(materialElement, "instance_effect", nullptr);
    if (instance == nullptr) {
        ReportError(("could not find instance effect in material node " +
                     FbxText(reinterpret_cast<const char*>(materialElement->name)) + tail)
                        .GetChars());
        return false;
    }
    const FbxText url = ColladaDom::GetAttribute(instance, "url");
    // A url of "#wood-fx" yields the id "wood-fx"; one without the leading "#" is taken as it
    // stands.
    const FbxText effectId = url.CharAt(0) == '#' ? url.MidToEnd(1) : url;
    xmlNodePtr effect = ColladaDom::FindChildByAttribute(m_libraryEffects, "id", effectId.GetChars());
    if (effect == nullptr) {
        ReportError(("could not find library effect " + url + tail).GetChars());
        return false;
    }
    xmlNodePtr profile = ColladaDom::FindChildElement(effect, "profile_COMMON", nullptr);
    if (profile == nullptr) {
        ReportWarning(("Could not find common profile in library effect " + url + tail).GetChars());
        return true;
    }
    xmlNodePtr technique = ColladaDom::FindChildElement(profile, "technique", nullptr);
    if (technique == nullptr) {
        ReportWarning(("Could not find technique in library effect " + url + tail).GetChars());
        return true;
    }
    // An effect holds one of these shading elements, so the order of the tests does not affect the
    // result. "constant" is not among them, and such an effect takes the warning path below.
    xmlNodePtr shading = ColladaDom::FindChildElement(technique, "phong", nullptr);
    if (shading == nullptr) shading = ColladaDom::FindChildElement(technique, "lambert", nullptr);
    if (shading == nullptr) shading = ColladaDom::FindChildElement(technique, "blinn", nullptr);
    if (shading == nullptr) {
        ReportWarning(("Could not find phong node in library effect " + url + tail).GetChars());
        return true;
    }
    const FbxText channelName = ChannelNameText(channel);
    xmlNodePtr channelElement = ColladaDom::FindChildElement(shading, channelName.GetChars(), nullptr);
    // Needed for channels that are written only when the material has the property, such as
    // "reflective" in a "blinn" effect. The new element goes after the existing ones.
    if (channelElement == nullptr) channelElement = AddEmptyElement(shading, channelName.GetChars());

    // Makes repeated attachment harmless, which the per-polygon target lists of TextureMaterials
    // need: 500 polygons with one material lead to 500 calls but one texture element. The match is
    // on the image reference alone, so the same image from a second layer is not added to this
    // channel again.
    for (xmlNodePtr child = ColladaDom::FindChildElement(channelElement, "texture", nullptr); child != nullptr;
         child = ColladaDom::FindChildElement(channelElement, "texture", child)) {
        if (ColladaDom::AttributeEquals(child, "texture", reference.GetChars())) return true;
    }
    // The new node has no parent until this call links it, and from then on the document tree owns
    // it. Different images on one channel accumulate as sibling texture elements.
    xmlAddChild(channelElement, WriteTextureElement(texture, reference, layer));
    // In COLLADA a channel holds either a colour or a texture, so the constant colour from
    // WriteEffectElement gives way to the first texture attached. Unlinking must precede freeing,
    // because xmlFreeNode does not detach the node and the tree would keep a dangling pointer.
    if (xmlNodePtr color = ColladaDom::FindChildElement(channelElement, "color", nullptr)) {
        xmlUnlinkNode(color);
        xmlFreeNode(color);
    }
    return true;
}

// Returns a node that belongs to no document yet; the caller has to link it into the tree or free
// it. The layer number keeps the names of different layers apart: layer 1 gives the texcoord
// "CHANNEL1" and the sids "wrapU1" and "wrapV1".
xmlNodePtr FbxFileWriterCollada::WriteTextureElement(const FbxFileTexture* texture, const FbxText& reference,
                                                     int layer)
{
    xmlNodePtr element = xmlNewNode(nullptr, BAD_CAST "texture");
    SetAttributeText(element, "texture", reference);
    SetAttributeText(element, "texcoord", "CHANNEL" + FbxText(static_cast<int>(layer)));
    xmlNodePtr extra = AddEmptyElement(element, "extra");
    xmlNodePtr technique = AddEmptyElement(extra, "technique");
    SetAttributeText(technique, "profile", "MAYA");
    // Every mode other than clamp is written as "TRUE". The sid repeats the element name with the
    // layer number appended.
    const auto wrap = [&](const char* name, int32_t mode) {
        xmlNodePtr wrapElement = AddTextElement(technique, name, mode != FbxTexture::eClamp ? "TRUE" : "FALSE");
        SetAttributeText(wrapElement, "sid", FbxText(name) + FbxText(static_cast<int>(layer)));
    };
    wrap("wrapU", texture->ReadWrapModeU());
    wrap("wrapV", texture->ReadWrapModeV());
    // Reduces the blend modes to two words: mode 0 becomes "NONE" and every other mode "ADD", so
    // the exact mode cannot be recovered from the file.
    AddTextElement(technique, "blend_mode", texture->ReadBlendMode() == 0 ? "NONE" : "ADD");
    return element;
}

} // namespace Tessarine::fbx
