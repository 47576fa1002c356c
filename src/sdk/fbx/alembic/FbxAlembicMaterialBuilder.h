#pragma once
// Alembic material objects ("AbcMaterial_Material_v1") as FBX materials. The shader network's nodes are read in
// order: a "lambert" node makes an FbxSurfaceLambert, a "phong" or "blinn" node an FbxSurfacePhong (named after
// the material object), whose float and colour parameters go to the material's properties; a "file" node listed
// before a shader node becomes an FbxFileTexture connected to the material property named by the shader input
// it feeds. The first material made for an object is recorded under the object's full name, where the mesh
// assignment (".material.assign") finds it.

#include <map>
#include <string>

namespace Tessarine::fbx {

class AlembicObject;
class AlembicProperty;
class FbxFileTexture;
class FbxObject;
class FbxScene;

class FbxAlembicMaterialBuilder {
public:
    FbxAlembicMaterialBuilder() = default;
    FbxAlembicMaterialBuilder(const FbxAlembicMaterialBuilder&) = delete;
    FbxAlembicMaterialBuilder& operator=(const FbxAlembicMaterialBuilder&) = delete;

    // The material made last for the network (values nearest the time), or null: not a material object, no
    // shader node of the three types. A second call for an object answers its recorded material at once.
    FbxObject* BuildMaterial(const AlembicObject& object, FbxScene* scene, double seconds);
    // The material recorded under the full name, or null.
    FbxObject* FindMaterial(const std::string& fullName) const;

    // Float parameters of extent 1 and 3 into the material's properties.
    static void ApplyShaderParameters(FbxObject* material, const AlembicProperty* parameters, double seconds);
    // "fileTextureName" of a "file" node into the texture's file name.
    static void ApplyFileNodeParameters(FbxFileTexture* texture, const std::string& nodeType,
                                        const AlembicProperty* parameters, double seconds);
    // The texture as a source of the property the input name stands for; nothing for other names.
    static void ConnectTexture(FbxFileTexture* texture, FbxObject* material, const std::string& input);

private:
    std::map<std::string, FbxObject*> mMaterials;
};

} // namespace Tessarine::fbx
