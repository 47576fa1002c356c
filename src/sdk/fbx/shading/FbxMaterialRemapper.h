#pragma once
// Moves textures between the two forms a scene can hold them in.
//
// Layer form: every geometry layer carries, per texture channel (14..30), a texture element (textures, indices,
// mapping, blend mode) beside a material element that indexes the node's materials.
// Connection form: textures are sources of the material channel properties ("DiffuseColor", ...), several
// textures on one channel are gathered in a layered texture, and the material element only picks among the
// node's materials.
//
// ConvertScene goes from the layer form to the connection form (materials are cloned per distinct combination of
// material and textures, and shared between nodes); ConvertNodeTree goes back. A remapper is made for one
// conversion and thrown away; the default material it may create belongs to the manager and outlives it.

#include <cstdint>

#include "sdk/fbx/core/FbxDynArray.h"

namespace Tessarine::fbx {

class FbxLayerContainer;
class FbxGeometryLayer;
class FbxLayeredTexture;
class FbxManager;
class FbxNode;
class FbxObject;
class FbxSurfaceMaterial;
class FbxTextureChannel;

class FbxMaterialRemapper {
public:
    // The number of texture channels and their material property names, channel 14 + k named by entry k.
    static constexpr int32_t kChannelCount = 17;
    static const char* ChannelPropertyName(int32_t k);

    // The combination of one polygon's material and textures: the unit materials are made for.
    struct MaterialRecord {
        FbxObject* material = nullptr;
        int32_t materialIndex = 0;
        FbxObject* textures[kChannelCount] = {};
        int32_t blendModes[kChannelCount] = {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5};

        // Null textures and blend mode 5 (normal) everywhere; material and index as they are.
        void ClearChannels();
        bool operator==(const MaterialRecord& other) const;
    };

    // The default material may be null; it is then made on first need, named "DefaultMaterial".
    explicit FbxMaterialRemapper(FbxManager* manager, FbxSurfaceMaterial* defaultMaterial = nullptr);
    ~FbxMaterialRemapper();
    FbxMaterialRemapper(const FbxMaterialRemapper&) = delete;
    FbxMaterialRemapper& operator=(const FbxMaterialRemapper&) = delete;

    // Layer form to connection form for every node of the scene (its root property's node sources); true when
    // every node converted. Materials left without any node afterwards are destroyed.
    bool ConvertScene(FbxObject* scene);
    // Connection form to layer form for every node source of the object; true when every node converted. The
    // object's materials lose their texture sources afterwards.
    bool ConvertNodeTree(FbxObject* object);

    bool ConvertNodeToConnections(FbxNode* node);
    bool ConvertNodeToLayers(FbxNode* node);

    // Whether the layers' material and texture elements have shapes the conversions understand (see the .cpp).
    // Short by-polygon texture index arrays are padded with -1 on the way.
    static bool CanConvert(FbxNode* node, FbxLayerContainer* geometry);
    static bool HasTextureElements(const FbxLayerContainer* geometry);
    static bool HasByPolygonElements(const FbxLayerContainer* geometry);
    // Names unnamed UV sets "UVSet0", "UVSet1", ... and points every layer texture's "UVSet" at its channel's UV
    // set (or the diffuse one).
    static void NameUVSets(FbxLayerContainer* geometry);
    // Material and texture elements mapped all-same become by-polygon over `polygons` polygons.
    static void ExpandAllSame(FbxLayerContainer* geometry, int32_t polygons);

    FbxObject* GetPolygonMaterial(int32_t polygon, const FbxGeometryLayer* layer, FbxNode* node);
    static int32_t GetPolygonMaterialIndex(int32_t polygon, const FbxGeometryLayer* layer);
    static void CollectPolygonTextures(int32_t polygon, const FbxGeometryLayer* layer, MaterialRecord& record);
    // Connects the texture to the material's property of channel k and, when it is in no scene, to the material's
    // scene.
    static void ConnectChannelTexture(FbxObject* material, FbxObject* texture, int32_t k);

    // Blend modes 0..30 pass unchanged between layer elements and layered textures; anything else becomes 5.
    static int32_t ToLayeredBlendMode(int32_t mode);
    static int32_t ToElementBlendMode(int32_t mode);

    // Null until made (or given).
    FbxSurfaceMaterial* GetDefaultMaterial() const { return mDefaultMaterial; }

    struct Tables;

private:
    FbxSurfaceMaterial* DefaultMaterial();

    FbxManager* mManager;
    FbxSurfaceMaterial* mDefaultMaterial;
    Tables* mTables = nullptr;
};

} // namespace Tessarine::fbx
