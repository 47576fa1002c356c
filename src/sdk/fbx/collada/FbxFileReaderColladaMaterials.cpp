// The COLLADA reader's shading chain: <bind_material> -> <instance_material> -> <material> -> <instance_effect> ->
// <effect> (profile_COMMON <constant>, <lambert>, <phong>, <blinn>, or a CgFX shader of NVIDIA FX Composer) ->
// <texture> -> the <newparam> sampler and surface -> <image>. Effects, materials and images are built once per id
// and shared, except that every material gets an FBX material of its own (see BuildMaterial).
//
// Image paths are only ever stored in the texture: the reader opens no file named by a document.
#include "sdk/fbx/collada/FbxFileReaderCollada.h"

#include "sdk/fbx/collada/ColladaDom.h"
#include "sdk/fbx/collada/ColladaParamScope.h"
#include "sdk/fbx/collada/ColladaText.h"
#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxMatrix4x4.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/core/FbxPathTools.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/shading/FbxBindingTable.h"
#include "sdk/fbx/shading/FbxFileTexture.h"
#include "sdk/fbx/shading/FbxImplementation.h"
#include "sdk/fbx/shading/FbxSurfaceLambert.h"
#include "sdk/fbx/shading/FbxSurfacePhong.h"

#include <cctype>
#include <cstring>
#include <string>

namespace Tessarine::fbx {

namespace {

// The pointer borrows the text's buffer. Calls such as Chars("Image " + id + "...") work only as
// direct arguments, since the temporary text lives until the end of the full expression; a result
// kept in a variable would outlive it.
const char* Chars(const FbxText& text) { return text.GetChars(); }

// The first element child, whatever its name.
xmlNodePtr FirstElementChild(xmlNodePtr parent)
{
    if (!parent) return nullptr;
    // libxml2 keeps the white space between tags as text nodes, so the first child of an indented
    // element is usually not an element itself and the node type has to be tested.
    for (xmlNodePtr child = parent->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE) return child;
    }
    return nullptr;
}

FbxText ElementName(xmlNodePtr element)
{
    FbxText name;
    ColladaDom::GetElementName(element, name);
    return name;
}

// The first token of the element's text; empty when it has none.
FbxText FirstToken(xmlNodePtr element)
{
    FbxText token;
    ColladaDom::ReadElementToken(element, token);
    return token;
}

// Two characters are enough: "C:" and "C|" both pass, also without a slash after them, while
// "server/share" fails on its second character. The cast is needed because isalpha is undefined
// for negative char values, which bytes above 127 can be.
bool IsDriveLetterPath(const std::string& path)
{
    return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && (path[1] == ':' || path[1] == '|');
}

// Only the text is lowered, so the prefix must be given in lower case: "file:" matches "FILE:/x",
// but a prefix "File:" would match nothing.
bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    const std::size_t length = std::strlen(prefix);
    if (text.size() < length) return false;
    for (std::size_t i = 0; i < length; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

// A drive, a root or a network path: the text rules of the path tools take a POSIX root for a relative path.
bool IsAbsolutePath(const char* path)
{
    // A null path is taken as the empty one, and the empty path is not absolute. The test for
    // emptiness must come first because text[0] is read right after it.
    const std::string text = path ? path : "";
    return !text.empty() && (text[0] == '/' || text[0] == '\\' || IsDriveLetterPath(text));
}

// The path an <init_from> names: its first token, percent escapes decoded, a leading "file:" scheme taken off and
// an old-style drive "C|" written "C:". A malformed escape, or one that decodes to a NUL byte, gives the empty path.
// Only a leading scheme is removed: "file:///home/x.png" is the absolute "/home/x.png", "file:///C|/x.png" is
// "C:/x.png", "file://server/share/x.png" the network path "//server/share/x.png".
FbxText ColladaImagePathFromUri(const char* uri)
{
    FbxText token;
    if (!ParseWordText(uri, token)) return FbxText();
    // An escaped NUL would cut the path short where it stands: the path is refused instead.
    if (std::strstr(token.GetChars(), "%00")) return FbxText();
    const FbxText decoded = DecodePercentText(token.GetChars());
    std::string path = decoded.GetChars();
    if (StartsWithNoCase(path, "file:")) {
        path.erase(0, 5);
        if (path.compare(0, 3, "///") == 0) path.erase(0, 2);
        else if (path.compare(0, 2, "//") == 0 && IsDriveLetterPath(path.substr(2))) path.erase(0, 2);
        if (path.size() >= 3 && path[0] == '/' && IsDriveLetterPath(path.substr(1))) path.erase(0, 1);
    }
    // Runs for paths without a scheme too, so a plain "C|/x.png" also becomes "C:/x.png". Writing
    // path[1] is in range because IsDriveLetterPath demands two characters.
    if (IsDriveLetterPath(path)) path[1] = ':';
    return FbxText(path.c_str(), static_cast<int>(path.size()));
}

// The file name of an image: an absolute path (a drive, a root, a network path) stays itself; a relative one is
// joined to the document's folder, and stays relative when the document has no folder (read from memory).
FbxText ColladaImageFileName(const char* folder, const char* path)
{
    const std::string text = path ? path : "";
    // An empty path has to stay empty: joined to the folder it would turn into the folder's name
    // and look like a usable file. With a folder, "tex/a.png" goes on to Join; "/tex/a.png" and
    // "C:/a.png" are returned here.
    if (text.empty() || IsAbsolutePath(path) || !folder || !*folder) return FbxText(text.c_str(), static_cast<int>(text.size()));
    return FbxPathTools::Join(folder, text.c_str());
}

} // namespace

// Attaches the bound materials to the node and fills symbols with pairs of material symbol and
// index on that node. BuildNode passes the list on to BuildGeometry or BuildController, so this
// has to run first. The result is true on every path; a material that can't be resolved only
// leaves its symbol out of the list.
bool FbxFileReaderCollada::BindMaterials(FbxNode* node, xmlNodePtr instance, FbxStringList& symbols)
{
    symbols.Clear();
    xmlNodePtr bind = ColladaDom::FindChildElement(instance, "bind_material");
    xmlNodePtr technique = ColladaDom::FindChildElement(bind, "technique_common");
    if (!technique) technique = ColladaDom::FindChildElement(bind, "technique");
    // Without a binding the node keeps the materials it has, and symbols is already empty. The old
    // materials are removed only once there is a technique to replace them.
    if (!technique || !node) return true;

    node->RemoveAllMaterials();
    ColladaElementList instances;
    ColladaDom::CollectChildrenNamed(technique, "instance_material", instances);
    for (xmlNodePtr instanceMaterial : instances) {
        const FbxText symbol = ColladaDom::GetAttribute(instanceMaterial, "symbol");
        const FbxText target = ColladaDom::GetTargetReference(instanceMaterial);
        FbxObject* material = ResolveElement(kColladaLibraryMaterials, Chars(target));
        // The reference may resolve to nothing or to an object of another class. Skipping it here
        // keeps non-materials off the node and does not use up an index.
        if (!material || !material->Is(FbxSurfaceMaterial::StaticClassId())) continue;
        // A material bound twice (two symbols, one target) is attached once: both symbols name its index.
        int32_t index = -1;
        // The index is found by comparing object pointers. If symbols "a" and "b" both target the
        // first material, "a" attaches it and gets index 0; for "b" the loop finds it again and 0
        // is reused, so the polygons of both symbols lead to one slot.
        for (int32_t i = 0; i < node->GetMaterialCount(); ++i) {
            if (node->GetMaterial(i) == material) index = i;
        }
        if (index < 0) index = node->AttachMaterial(material);
        symbols.Add(Chars(symbol), index);
    }
    return true;
}

// Builds the effect under the parameters of this <instance_effect>, then puts the material's own
// name and id on the resulting object. Returns null when there is no <instance_effect> or the
// effect yields no surface material.
FbxObject* FbxFileReaderCollada::BuildMaterial(xmlNodePtr material)
{
    const FbxText name = ColladaDom::GetAttribute(material, "name");
    const FbxText id = ColladaDom::GetAttribute(material, "id");
    xmlNodePtr instanceEffect = ColladaDom::FindChildElement(material, "instance_effect");
    if (!instanceEffect) {
        PostError(Chars("No <instance_effect> element found for the <material> element with ID \"" + id + "\""));
        return nullptr;
    }

    // The guard makes the <setparam>s of this instance visible to everything built below and
    // withdraws them on return. It must stand before the effect is built:
    // SetPropertyFromEffectValue and BuildCgfxEffect look the overrides up in mParamScopes while
    // they run.
    ColladaParamScope::Guard scope(mParamScopes, instanceEffect);
    const FbxText effectId = ColladaDom::GetUrlFragment(instanceEffect);
    // An effect already built for another material is built again: each material keeps its own name and the
    // values of its own <setparam>s instead of renaming the first material's object.
    FbxObject* result = nullptr;
    ColladaIndexEntry* entry = FindIndexEntry(Chars(effectId));
    // The first material to use an effect goes through ResolveElement. For a second one the entry
    // already holds an object, so BuildEffect is called directly on the element and returns a new
    // object, leaving the first untouched.
    if (entry && entry->object && entry->element) result = BuildEffect(entry->element);
    else result = ResolveElement(kColladaLibraryEffects, Chars(effectId));
    if (!result || !result->Is(FbxSurfaceMaterial::StaticClassId())) return nullptr;

    ColladaDom::SetNameAndColladaId(result, Chars(name), Chars(id));
    // Of the two kinds of effect built here, the CgFX one receives a default implementation. It is
    // named after the material, so this has to follow the renaming above: a material called
    // "Paint" gives "Paint_Implementation".
    if (FbxObject* implementation = result->GetDefaultImplementation()) {
        implementation->SetName(Chars(FbxText(result->GetName()) + "_Implementation"));
    }
    return result;
}

// Chooses between two sources. An <extra type="import"> with an NVIDIA_FXCOMPOSER technique wins
// and the common profile is then not read, even if the shader import yields null. Otherwise the
// first element inside the profile's <technique> is taken as the shading model and its children
// are turned into material properties.
FbxObject* FbxFileReaderCollada::BuildEffect(xmlNodePtr effect)
{
    if (!effect) return nullptr;
    for (xmlNodePtr extra = ColladaDom::FindChildElement(effect, "extra"); extra;
         extra = ColladaDom::FindChildElement(effect, "extra", extra)) {
        if (!ColladaDom::AttributeEquals(extra, "type", "import")) continue;
        if (xmlNodePtr technique = ColladaDom::FindTechnique(extra, "NVIDIA_FXCOMPOSER")) {
            return BuildCgfxEffect(technique);
        }
    }

    xmlNodePtr profile = ColladaDom::FindChildElement(effect, "profile_COMMON");
    // Opens a scope for the profile's parameters inside the one BuildMaterial opened for the
    // <instance_effect>, so that names used by the shading elements can be found until this method
    // returns.
    ColladaParamScope::Guard scope(mParamScopes, profile);
    xmlNodePtr shading = FirstElementChild(ColladaDom::FindChildElement(profile, "technique"));
    if (!shading || !mScene) return nullptr;

    const FbxText shadingName = ElementName(shading);
    const FbxText effectName = ColladaDom::GetAttribute(effect, "name");
    const bool lambert = shadingName.CompareNoCase("lambert") == 0;
    // FbxSurfacePhong converts to FbxSurfaceLambert, so one pointer serves both cases. Whether the
    // Phong properties exist has to be told from the lambert flag, not from this type.
    FbxSurfaceLambert* material = nullptr;
    if (lambert) {
        material = FbxSurfaceLambert::CreateIn(mScene, Chars(effectName));
    } else {
        // Each model other than lambert ends up as Phong. "phong" does so silently, while for
        // example "blinn" or "constant" also posts the warning.
        if (shadingName.CompareNoCase("phong") != 0) {
            PostWarning(Chars("A <material> element with type \"" + shadingName + "\" is converted to Phong material."));
        }
        material = FbxSurfacePhong::CreateIn(mScene, Chars(effectName));
    }
    if (!material) return nullptr;

    // Opacity depends on <transparent> and <transparency> together, so both are read in one step
    // whatever their order. The loop below adds only the texture of <transparent> and passes over
    // <transparency>.
    ReadTransparency(shading, material);

    // A factor scales its colour in FBX, so it is set to 1.0 to let the value from the document
    // count in full. This also happens when the value is a texture or could not be read. Callers
    // pass null where the value is itself a plain number with no factor.
    auto setValue = [&](xmlNodePtr value, const char* propertyName, const char* factorName) {
        FbxObjectProperty property = material->FindProperty(propertyName);
        SetPropertyFromEffectValue(value, property);
        if (factorName) material->FindProperty(factorName).SetDouble(1.0);
    };
    for (xmlNodePtr child = shading->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        const FbxText childName = ElementName(child);
        const char* n = Chars(childName);
        if (std::strcmp(n, "emission") == 0) {
            setValue(child, FbxSurfaceMaterial::sEmissive, FbxSurfaceMaterial::sEmissiveFactor);
        } else if (std::strcmp(n, "ambient") == 0) {
            setValue(child, FbxSurfaceMaterial::sAmbient, FbxSurfaceMaterial::sAmbientFactor);
        } else if (std::strcmp(n, "diffuse") == 0) {
            setValue(child, FbxSurfaceMaterial::sDiffuse, FbxSurfaceMaterial::sDiffuseFactor);
        } else if (std::strcmp(n, "specular") == 0 || std::strcmp(n, "shininess") == 0) {
            if (lambert) {
                PostWarning(Chars("Material parameter not supported: " + childName));
            } else if (n[1] == 'p') {
                setValue(child, FbxSurfaceMaterial::sSpecular, FbxSurfaceMaterial::sSpecularFactor);
            } else {
                setValue(child, FbxSurfaceMaterial::sShininess, nullptr);
            }
        } else if (std::strcmp(n, "reflective") == 0) {
            if (!lambert) setValue(child, FbxSurfaceMaterial::sReflection, FbxSurfaceMaterial::sReflectionFactor);
        } else if (std::strcmp(n, "reflectivity") == 0) {
            // Writes the same factor that <reflective> sets to 1.0. The children are handled in
            // document order, so a <reflectivity> of 0.3 following <reflective> leaves 0.3.
            if (!lambert) setValue(child, FbxSurfaceMaterial::sReflectionFactor, nullptr);
        } else if (std::strcmp(n, "transparent") == 0) {
            if (FbxFileTexture* texture = BuildTexture(ColladaDom::FindChildElement(child, "texture"))) {
                material->FindProperty(FbxSurfaceMaterial::sTransparentColor).ConnectSrcObject(texture);
            }
        } else if (std::strcmp(n, "index_of_refraction") == 0 || std::strcmp(n, "transparency") == 0) {
            // Transparency was read above; the index of refraction has no FBX property.
        } else {
            PostWarning(Chars("Material parameter not supported: " + childName));
        }
    }
    return material;
}

// Computes the transparent colour from the opaque mode, the colour and the transparency, and
// stores it with a factor of 1.0, because the transparency is already multiplied in. The result is
// false only if the document gave neither number. An unknown mode warns, returns true and leaves
// the material's properties alone.
bool FbxFileReaderCollada::ReadTransparency(xmlNodePtr shading, FbxSurfaceMaterial* material)
{
    FbxText mode = "A_ONE";
    // These defaults are neutral in the products below, so one value can be given without the
    // other. With no <transparent> the mode is A_ONE, and a transparency of 0.25 gives 1 - 1 *
    // 0.25 = 0.75 in each channel.
    double colour[4] = {1.0, 1.0, 1.0, 1.0};
    double transparency = 1.0;
    bool colourGiven = false;
    bool transparencyGiven = false;

    if (xmlNodePtr element = ColladaDom::FindChildElement(shading, "transparency")) {
        transparencyGiven = ColladaDom::ReadElementDouble(element, transparency);
        if (!transparencyGiven) transparency = 1.0;
    }
    if (xmlNodePtr transparent = ColladaDom::FindChildElement(shading, "transparent")) {
        const FbxText opaque = ColladaDom::GetAttribute(transparent, "opaque");
        if (!opaque.IsEmpty()) mode = opaque;
        if (xmlNodePtr color = ColladaDom::FindChildElement(transparent, "color")) {
            colourGiven = ColladaDom::ReadElementDouble4(color, colour);
            // Three values are an opaque colour.
            if (!colourGiven) {
                double rgb[3];
                if ((colourGiven = ColladaDom::ReadElementDouble3(color, rgb))) {
                    colour[0] = rgb[0];
                    colour[1] = rgb[1];
                    colour[2] = rgb[2];
                }
            }
        }
        if (ColladaDom::FindChildElement(transparent, "texture") && mode != "RGB_ZERO") {
            PostWarning(Chars("Unsupported opaque mode for transparent texture: \"" + mode + "\""));
        }
    }
    // With nothing given the material keeps its own defaults; going on would overwrite them with
    // values computed from the neutral ones.
    if (!colourGiven && !transparencyGiven) return false;

    // How much of what lies behind shows through, per channel. With A_ONE and RGB_ONE the colour times the
    // transparency is the opacity; with A_ZERO and RGB_ZERO it is the transparency itself.
    double result[3];
    if (mode == "RGB_ZERO" || mode == "A_ZERO") {
        // For RGB_ZERO, colour (0.2, 0.4, 0.6) and transparency 0.5 give (0.1, 0.2, 0.3). A_ZERO
        // uses the alpha for all three channels, so the result is grey.
        for (int i = 0; i < 3; ++i) result[i] = (mode == "A_ZERO" ? colour[3] : colour[i]) * transparency;
    } else if (mode == "RGB_ONE" || mode == "A_ONE") {
        // For RGB_ONE the same numbers give (0.9, 0.8, 0.7). A_ONE with alpha 1 and transparency 1
        // gives 0, an opaque material.
        for (int i = 0; i < 3; ++i) result[i] = 1.0 - (mode == "A_ONE" ? colour[3] : colour[i]) * transparency;
    } else {
        PostWarning(Chars("Invalid opaque mode \"" + mode + "\""));
        return true;
    }
    if (!material) return true;
    material->FindProperty(FbxSurfaceMaterial::sTransparentColor).SetDouble3(result);
    material->FindProperty(FbxSurfaceMaterial::sTransparencyFactor).SetDouble(1.0);
    return true;
}

// Stores a CgFX shader as a material with an implementation whose root table holds the shader's
// address, and turns the <setparam>s in scope into material properties bound by name. The material
// is created without a name; BuildMaterial supplies it. If the implementation or the table can't
// be made, the material is still returned, without bindings.
FbxObject* FbxFileReaderCollada::BuildCgfxEffect(xmlNodePtr technique)
{
    xmlNodePtr import = ColladaDom::FindChildElement(technique, "import");
    if (!import || !mScene) return nullptr;

    FbxSurfaceMaterial* material = FbxSurfaceMaterial::CreateIn(mScene, "");
    FbxImplementation* implementation = FbxImplementation::CreateIn(mScene, "");
    if (!material || !implementation) return material;
    material->AddImplementation(implementation);
    material->SetDefaultImplementation(implementation);

    implementation->RenderAPI.Set("OpenGL");
    implementation->RenderAPIVersion.Set("1.5");
    implementation->Language.Set("CGFX");
    implementation->LanguageVersion.Set("1.5");
    FbxBindingTable* table = implementation->AddNewTable("root", "shader");
    implementation->RootBindingName.Set("root");
    if (!table) return material;

    // A relative shader path is stored joined to the document's folder, an absolute one as it is.
    const FbxText url = ColladaDom::GetAttribute(import, "url");
    if (IsAbsolutePath(Chars(url))) {
        table->DescAbsoluteURL.Set(url);
    } else {
        const FbxText folder = FbxPathTools::GetFolderName(Chars(mFileName));
        table->DescRelativeURL.Set(ColladaImageFileName(Chars(folder), Chars(url)));
    }

    // Each <setparam> gets one table entry. Its ref serves as the name of the property created on
    // the material and as the semantic on the shader's side, and that shared name is what ties the
    // two together.
    for (xmlNodePtr setParam : mParamScopes.SetParams()) {
        FbxBindingEntry* entry = table->AppendEntry();
        if (!entry) break;
        const FbxText ref = ColladaDom::GetAttribute(setParam, "ref");
        for (xmlNodePtr value = setParam->children; value; value = value->next) {
            if (value->type != XML_ELEMENT_NODE) continue;
            CreateNewParamProperty(material, Chars(ref), value);
            FbxPropertyEntryAccessor(entry, true, true).SetName(Chars(ref));
            FbxSemanticEntryView(entry, false, true).SetSemantic(Chars(ref));
        }
    }
    return material;
}

// Follows texture name to sampler, sampler to surface, surface to image id. If the name is no
// <newparam>, or the sampler's source finds no surface, it is used as the image id directly, which
// covers documents that name the image in the texture attribute. Returns null if no file texture
// comes out.
FbxFileTexture* FbxFileReaderCollada::BuildTexture(xmlNodePtr texture)
{
    if (!texture) return nullptr;
    FbxText name = ColladaDom::GetAttribute(texture, "texture");
    if (xmlNodePtr sampler = mParamScopes.FindNewParam(Chars(name))) {
        const FbxText source =
                FirstToken(ColladaDom::FindChildElement(ColladaDom::FindChildElement(sampler, "sampler2D"), "source"));
        if (xmlNodePtr surface = mParamScopes.FindNewParam(Chars(source))) {
            name = FirstToken(
                    ColladaDom::FindChildElement(ColladaDom::FindChildElement(surface, "surface"), "init_from"));
        }
    }

    FbxObject* object = ResolveElement(kColladaLibraryImages, Chars(name));
    if (!object || !object->Is(FbxFileTexture::StaticClassId())) return nullptr;
    auto* result = static_cast<FbxFileTexture*>(object);

    xmlNodePtr extra = ColladaDom::FindChildElement(texture, "extra");
    xmlNodePtr maya = ColladaDom::FindTechnique(extra, "MAYA");
    if (maya) {
        // The three modes start at repeat, repeat and translucent and are written even if the
        // technique leaves them out. Without a MAYA technique nothing is written and the texture
        // keeps its modes.
        int32_t wrapU = FbxTexture::eRepeat;
        int32_t wrapV = FbxTexture::eRepeat;
        int32_t blend = FbxTexture::eTranslucent;
        for (xmlNodePtr child = maya->children; child; child = child->next) {
            if (child->type != XML_ELEMENT_NODE) continue;
            const FbxText childName = ElementName(child);
            // Upper case makes "false" and "FALSE" equal. For the wrap modes every other word,
            // including an empty one, means repeat.
            const FbxText value = FirstToken(child).ToUpper();
            if (childName == "wrapU") {
                wrapU = value == "FALSE" ? FbxTexture::eClamp : FbxTexture::eRepeat;
            } else if (childName == "wrapV") {
                wrapV = value == "FALSE" ? FbxTexture::eClamp : FbxTexture::eRepeat;
            } else if (childName == "blend_mode") {
                if (value == "NONE") {
                    blend = FbxTexture::eTranslucent;
                } else if (value == "ADD") {
                    blend = FbxTexture::eAdditive;
                } else {
                    // Reads the token again so that the warning shows the word as the document
                    // spells it. An unknown mode then falls back to additive, unlike an absent
                    // one, which stays translucent.
                    PostWarning(Chars("Texture blend mode not recognized: " + FirstToken(child)));
                    blend = FbxTexture::eAdditive;
                }
            } else {
                PostWarning(Chars("This texture parameter not supported: " + childName));
            }
        }
        result->WriteWrapModes(wrapU, wrapV);
        result->WriteBlendMode(blend);
        result->WriteMaterialUse(FbxFileTexture::eModelMaterial);
    }
    return result;
}

FbxObject* FbxFileReaderCollada::BuildImage(xmlNodePtr image)
{
    const FbxText id = ColladaDom::GetAttribute(image, "id");
    const FbxText name = ColladaDom::GetAttribute(image, "name");
    const FbxText folder = FbxPathTools::GetFolderName(Chars(mFileName));
    xmlNodePtr initFrom = ColladaDom::FindChildElement(image, "init_from");
    if (!initFrom) {
        PostError(Chars("Image " + id + " has no input file."));
        return nullptr;
    }
    if (!mScene) return nullptr;

    const FbxText path = ColladaImagePathFromUri(ColladaDom::GetContent(initFrom).c_str());
    // An unusable path is only a warning: the texture is still created with its name and id, so
    // materials referring to this image can connect to it.
    if (path.IsEmpty()) PostWarning(Chars("Image " + id + " names no usable file."));

    FbxFileTexture* texture = FbxFileTexture::CreateIn(mScene, "");
    if (!texture) return nullptr;
    ColladaDom::SetNameAndColladaId(texture, Chars(name), Chars(id));
    // Two forms of the path are kept: the file name joined to the document's folder where that
    // applies, and the document's own path, cleaned, as the relative name.
    texture->SetFileName(Chars(ColladaImageFileName(Chars(folder), Chars(path))));
    texture->AssignRelativeFileName(Chars(FbxPathTools::CleanFileName(Chars(path))));
    return texture;
}

// Takes the first form it finds: a <param> reference, then a <texture>, then a literal number or
// colour. Basic types other than double and double3 receive no value, though a texture can still
// be connected to them.
void FbxFileReaderCollada::SetPropertyFromEffectValue(xmlNodePtr value, FbxObjectProperty& property)
{
    if (!value || !property.IsValid()) return;
    const int32_t type = property.GetBasicType();

    if (xmlNodePtr param = ColladaDom::FindChildElement(value, "param")) {
        const FbxText ref = ColladaDom::GetAttribute(param, "ref");
        xmlNodePtr declaration = mParamScopes.FindNewParam(Chars(ref));
        if (!declaration) return;
        // A <setparam> overrides the default in the <newparam>, but only for a parameter that is
        // declared; an undeclared name has already returned and left the property alone.
        xmlNodePtr source = mParamScopes.FindSetParam(Chars(ref));
        if (!source) source = declaration;
        if (type == kFbxDoubleType) {
            double number = 0.0;
            ColladaDom::ReadElementDouble(ColladaDom::FindChildElement(source, "float"), number);
            property.SetDouble(number);
        } else if (type == kFbxDouble3Type) {
            double triple[3] = {0.0, 0.0, 0.0};
            ColladaDom::ReadElementDouble3(ColladaDom::FindChildElement(source, "float4"), triple);
            property.SetDouble3(triple);
        }
        return;
    }
    if (xmlNodePtr texture = ColladaDom::FindChildElement(value, "texture")) {
        if (FbxFileTexture* built = BuildTexture(texture)) property.ConnectSrcObject(built);
        return;
    }
    if (type == kFbxDoubleType) {
        double number = 0.0;
        // The property's type decides which element is looked for: <float> for a double, <color>
        // for a double3. The number starts at zero, so it has a defined value even if there is no
        // such element.
        ColladaDom::ReadElementDouble(ColladaDom::FindChildElement(value, "float"), number);
        property.SetDouble(number);
    } else if (type == kFbxDouble3Type) {
        double triple[3] = {0.0, 0.0, 0.0};
        ColladaDom::ReadElementDouble3(ColladaDom::FindChildElement(value, "color"), triple);
        property.SetDouble3(triple);
    }
}

// Creates a property on the object whose type follows the name of the value element, and fills it
// from the element's text. Returns false for null arguments and unknown kinds; as create is called
// inside the branches, an unknown kind adds no property.
bool FbxFileReaderCollada::CreateNewParamProperty(FbxObject* object, const char* name, xmlNodePtr value)
{
    if (!object || !name || !value) return false;
    const FbxText kind = ElementName(value);
    const std::string content = ColladaDom::GetContent(value);
    auto create = [&](FbxDataTypeIndex type) {
        return FbxObjectProperty::Create(object, FbxDataTypeHandle(type), name, name);
    };

    if (kind == "int") {
        FbxObjectProperty property = create(FbxDataTypeIndex::Integer);
        int number = 0;
        ParseIntText(content.c_str(), number);
        property.SetValue(&number, kFbxInt32Type);
    } else if (kind == "float") {
        FbxObjectProperty property = create(FbxDataTypeIndex::Float);
        double number = 0.0;
        ParseDoubleText(content.c_str(), number);
        // SetValue takes an untyped pointer plus a type tag, so the variable must match the tag.
        // The parsed double is narrowed to a real float before its address is passed as
        // kFbxFloatType.
        const float single = static_cast<float>(number);
        property.SetValue(&single, kFbxFloatType);
    } else if (kind == "float3") {
        FbxObjectProperty property = create(FbxDataTypeIndex::Vector);
        double triple[3] = {0.0, 0.0, 0.0};
        ParseDouble3Text(content.c_str(), triple);
        property.SetValue(triple, kFbxDouble3Type);
    } else if (kind == "float4x4") {
        FbxObjectProperty property = create(FbxDataTypeIndex::Matrix);
        FbxMatrix4x4 matrix;
        TextNumbers::ReadMatrix(matrix, content.c_str());
        double values[16];
        // Flattens the matrix by its first index, then its second: i = 6 reads ElementAt(1, 2).
        for (int i = 0; i < 16; ++i) values[i] = matrix.ElementAt(i / 4, i % 4);
        property.SetValue(values, kFbxDouble4x4Type);
    } else if (kind == "string") {
        FbxObjectProperty property = create(FbxDataTypeIndex::KString);
        FbxText word;
        ParseWordText(content.c_str(), word);
        property.SetText(word.GetChars());
    } else if (kind == "surface") {
        FbxObjectProperty property = create(FbxDataTypeIndex::Vector);
        const FbxText imageId = FirstToken(ColladaDom::FindChildElement(value, "init_from"));
        FbxObject* texture = ResolveElement(kColladaLibraryImages, Chars(imageId));
        // The property is created before the image is looked up, so it exists under its name even
        // when no texture can be connected.
        if (texture && texture->Is(FbxFileTexture::StaticClassId())) property.ConnectSrcObject(texture);
    } else {
        return false;
    }
    return true;
}

} // namespace Tessarine::fbx
