/*
 * Turns the shader nodes of an Alembic material object into an FBX Lambert or Phong material with
 * file textures attached. BuildMaterial walks the ".nodes" compound in stored order, collecting
 * file nodes and creating a material at each shader node. It applies the node's parameters first
 * and then follows its connections, creating a texture for each one that matches a collected file
 * node and a known input. Values come from the sample nearest the given time. Built materials are
 * recorded under the object's full name, and later calls with that name return the recorded one.
 */
#include "sdk/fbx/alembic/FbxAlembicMaterialBuilder.h"

#include "sdk/fbx/alembic/AlembicArchive.h"
#include "sdk/fbx/alembic/FbxAlembicSchemaMath.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/shading/FbxFileTexture.h"
#include "sdk/fbx/shading/FbxSurfaceLambert.h"
#include "sdk/fbx/shading/FbxSurfaceMaterial.h"
#include "sdk/fbx/shading/FbxSurfacePhong.h"

#include <cstring>
#include <utility>
#include <vector>

namespace Tessarine::fbx {

namespace {

bool IsPhong(const FbxObject* material) { return material && material->Is(FbxSurfacePhong::StaticClassId()); }

// The first string of a scalar string property of the compound, nearest the time; "" when none.
std::string ReadString(const AlembicProperty* compound, const char* name, double seconds)
{
    // A null compound, an absent or non-scalar property, a failed read and an empty sample all end
    // in "", which matches none of the node types BuildMaterial tests for.
    const AlembicProperty* property = compound ? compound->FindProperty(name) : nullptr;
    if (!property || !property->IsScalar()) return std::string();
    AlembicSample sample;
    std::vector<std::string> strings;
    if (!property->ReadNearestSample(seconds, sample) || !sample.GetStrings(strings) || strings.empty())
        return std::string();
    return strings.front();
}

// The input / connected node pairs of a node's ".connections"; the node name is the text before the first '.'.
std::vector<std::pair<std::string, std::string>> ReadConnections(const AlembicProperty* node, double seconds)
{
    std::vector<std::pair<std::string, std::string>> out;
    const AlembicProperty* property = node ? node->FindProperty(".connections") : nullptr;
    if (!property || property->IsCompound()) return out;
    AlembicSample sample;
    std::vector<std::string> strings;
    if (!property->ReadNearestSample(seconds, sample) || !sample.GetStrings(strings)) return out;
    // The strings alternate between input and source, so "color", "file1.outColor" becomes the
    // pair color / file1. A last string without a partner is ignored, and a source without a dot
    // is kept whole, since substr then runs to the end.
    for (size_t i = 0; i + 1 < strings.size(); i += 2) {
        const std::string& target = strings[i + 1];
        out.emplace_back(strings[i], target.substr(0, target.find('.')));
    }
    return out;
}

// Accepts a null compound and returns null for a property that is not a compound, so lookups can
// be chained with one test at the end.
const AlembicProperty* SubCompound(const AlembicProperty* compound, const char* name)
{
    const AlembicProperty* property = compound ? compound->FindProperty(name) : nullptr;
    return property && property->IsCompound() ? property : nullptr;
}

// Needs at least three values; ApplyShaderParameters has checked that before it calls. A material
// without the named property is left as it is.
void SetColor(FbxObject* material, const char* name, const std::vector<float>& values)
{
    const double color[3] = {double(values[0]), double(values[1]), double(values[2])};
    FbxObjectProperty property = material->FindProperty(name);
    if (property.IsValid()) property.SetDouble3(color);
}

void SetFactor(FbxObject* material, const char* name, float value)
{
    FbxObjectProperty property = material->FindProperty(name);
    if (property.IsValid()) property.SetDouble(double(value));
}

} // namespace

// Takes only Float32 parameters with extent 1 or 3: three floats set a colour, one sets a factor.
// Names outside the lists are ignored, and specularColor, cosinePower and eccentricity count only
// on a Phong material.
void FbxAlembicMaterialBuilder::ApplyShaderParameters(FbxObject* material, const AlembicProperty* parameters,
                                                      double seconds)
{
    if (!material || !parameters) return;
    const bool phong = IsPhong(material);
    for (size_t i = 0; i < parameters->GetPropertyCount(); ++i) {
        const AlembicProperty* parameter = parameters->GetProperty(i);
        if (!parameter || parameter->IsCompound() || parameter->GetDataType().pod != AlembicPod::Float32) continue;
        const uint8_t extent = parameter->GetDataType().extent;
        if (extent != 1 && extent != 3) continue;
        AlembicSample sample;
        std::vector<float> values;
        // The size test is what allows values[0] to values[2] to be read below without further
        // checks.
        if (!parameter->ReadNearestSample(seconds, sample) || !sample.GetFloats(values) || values.size() < extent)
            continue;
        const std::string& name = parameter->GetName();
        if (extent == 3) {
            if (name == "ambientColor") SetColor(material, FbxSurfaceMaterial::sAmbient, values);
            else if (name == "color") SetColor(material, FbxSurfaceMaterial::sDiffuse, values);
            else if (name == "transparency") SetColor(material, FbxSurfaceMaterial::sTransparentColor, values);
            else if (name == "specularColor" && phong) SetColor(material, FbxSurfaceMaterial::sSpecular, values);
            else if (name == "incandescence") SetColor(material, FbxSurfaceMaterial::sEmissive, values);
            continue;
        }
        if (name == "diffuse") SetFactor(material, FbxSurfaceMaterial::sDiffuseFactor, values[0]);
        else if (name == "cosinePower" && phong) SetFactor(material, FbxSurfaceMaterial::sShininess, values[0]);
        else if (name == "eccentricity" && phong)
            SetFactor(material, FbxSurfaceMaterial::sShininess, AlembicEccentricityToShininess(values[0]));
    }
}

// Sets the texture's file name from the string parameter fileTextureName; nodes of another type
// and all other parameters are ignored. Without a readable string the texture keeps the name it
// had.
void FbxAlembicMaterialBuilder::ApplyFileNodeParameters(FbxFileTexture* texture, const std::string& nodeType,
                                                        const AlembicProperty* parameters, double seconds)
{
    if (!texture || !parameters || nodeType != "file") return;
    for (size_t i = 0; i < parameters->GetPropertyCount(); ++i) {
        const AlembicProperty* parameter = parameters->GetProperty(i);
        if (!parameter || parameter->IsCompound() || parameter->GetName() != "fileTextureName") continue;
        const AlembicPod pod = parameter->GetDataType().pod;
        if (pod != AlembicPod::String && pod != AlembicPod::WideString) continue;
        AlembicSample sample;
        std::vector<std::string> strings;
        // Wide strings come back as UTF-8.
        if (parameter->ReadNearestSample(seconds, sample) && sample.GetStrings(strings) && !strings.empty())
            texture->SetFileName(strings.front().c_str());
    }
}

namespace {

// The material property a shader input names; null for inputs that mean nothing on this material.
const char* TextureTarget(const FbxObject* material, const std::string& input)
{
    // The input names match those ApplyShaderParameters handles, so a new input has to be added in
    // both places to get values as well as textures.
    const bool phong = IsPhong(material);
    if (input == "ambientColor") return FbxSurfaceMaterial::sAmbient;
    if (input == "color") return FbxSurfaceMaterial::sDiffuse;
    if (input == "transparency") return FbxSurfaceMaterial::sTransparentColor;
    if (input == "diffuse") return FbxSurfaceMaterial::sDiffuseFactor;
    if (input == "incandescence") return FbxSurfaceMaterial::sEmissive;
    if (phong && input == "specularColor") return FbxSurfaceMaterial::sSpecular;
    if (phong && (input == "cosinePower" || input == "eccentricity")) return FbxSurfaceMaterial::sShininess;
    return nullptr;
}

} // namespace

void FbxAlembicMaterialBuilder::ConnectTexture(FbxFileTexture* texture, FbxObject* material, const std::string& input)
{
    if (!texture || !material) return;
    const char* target = TextureTarget(material, input);
    if (!target) return;
    FbxObjectProperty property = material->FindProperty(target);
    if (!property.IsValid()) return;
    // The diffuse colour is replaced by white when a texture drives it. ConnectTexture must
    // therefore run after ApplyShaderParameters, which would otherwise write the parameter's
    // colour over the white.
    if (input == "color") {
        const double white[3] = {1.0, 1.0, 1.0};
        property.SetDouble3(white);
    }
    property.ConnectSrcObject(texture);
}

// Returns null for a name not recorded. The map holds plain pointers to objects created in the
// scene, so an entry is usable only while that object exists.
FbxObject* FbxAlembicMaterialBuilder::FindMaterial(const std::string& fullName) const
{
    const auto found = mMaterials.find(fullName);
    return found == mMaterials.end() ? nullptr : found->second;
}

FbxObject* FbxAlembicMaterialBuilder::BuildMaterial(const AlembicObject& object, FbxScene* scene, double seconds)
{
    if (!scene || !object.MatchesSchema(kAlembicMaterialSchema)) return nullptr;
    const std::string& key = object.GetFullName();
    // The lookup uses the name alone, so a second call with another time or scene still returns
    // the material built first.
    if (FbxObject* recorded = FindMaterial(key)) return recorded;
    const AlembicProperty* nodes = SubCompound(object.GetSchemaCompound(), ".nodes");
    if (!nodes) return nullptr;
    struct FileNode {
        std::string name;
        std::string type;
        // Points into the archive's property tree, so the archive must stay open while the
        // material is built.
        const AlembicProperty* parameters;
    };
    std::vector<FileNode> files;
    FbxObject* current = nullptr;
    for (size_t i = 0; i < nodes->GetPropertyCount(); ++i) {
        const AlembicProperty* node = nodes->GetProperty(i);
        if (!node || !node->IsCompound()) continue;
        const std::string type = ReadString(node, "type", seconds);
        const AlembicProperty* parameters = SubCompound(node, "params");
        if (type == "file") {
            files.push_back({node->GetName(), type, parameters});
        } else if (type == "lambert" || type == "phong" || type == "blinn") {
            FbxObject* material = nullptr;
            // Blinn nodes have no class of their own here and become Phong materials, which is why
            // eccentricity is handled as a Phong parameter.
            if (type == "lambert") material = FbxSurfaceLambert::CreateIn(scene, object.GetName().c_str());
            else material = FbxSurfacePhong::CreateIn(scene, object.GetName().c_str());
            if (material) {
                current = material;
                ApplyShaderParameters(material, parameters, seconds);
            }
        }
        // File nodes met before the first shader node are only collected. Connections can be
        // resolved once there is a material to attach to and at least one file node to look up.
        if (!current) continue;
        mMaterials.emplace(key, current);
        if (files.empty()) continue;
        for (const auto& [input, connected] : ReadConnections(node, seconds)) {
            // An input that means nothing on this material gets no texture at all.
            if (!TextureTarget(current, input)) continue;
            for (const FileNode& file : files) {
                if (file.name != connected) continue;
                // A texture is made per connection, so a file node feeding both color and
                // transparency yields two textures with the same file name.
                FbxFileTexture* texture = FbxFileTexture::CreateIn(scene, "");
                if (texture) {
                    ApplyFileNodeParameters(texture, file.type, file.parameters, seconds);
                    ConnectTexture(texture, current, input);
                }
                // The first file node with the connected name is used, and the search stops there.
                break;
            }
        }
    }
    // Null when no node was a lambert, phong or blinn shader.
    return current;
}

} // namespace Tessarine::fbx
