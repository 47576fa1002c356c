#pragma once
// What the render core, and a family room, ask of node types that a room
// above them defines. The question is declared here and the family owning the
// type answers it (the file is named beside each group), so no room includes
// one above it; the rooms are archived together, so every answer is linked
// in. A question about a node of another kind answers "not mine" (false,
// null or 0) and leaves its outputs alone.

#include "core/math/Matrix44.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Tessarine::D3D11 {
class DepthStencil;
class RawBuffer;
class RenderTarget;
class StructuredBuffer;
class Texture;
class TextureArray;
class VolumeTexture;
}

namespace Tessarine::Scenegraph {
class BaseNode;
class LightNode;
class Node;
class RenderContext;
struct LightRecord;
}

namespace Tessarine::TessarineResource {
class BaseObjectLoaderHandler;
class MaterialParameters;
class ObjectLayer;
class SubMaterial;
}

namespace Tessarine::Fwd {

namespace ObjectTopology {
struct FoldRecord;
}

class BaseShader;
class FrameDelayPostProcessNode;
class ObjectLayer;
struct PressureFloorGrid;
class ParticleGPUBufferSet;
class RenderContext;
class RenderManager;
class TiledVolumetricLightingNode;
class TriangleOctree;

// What the deferred renderer reads of a sky light to light a layer with it.
struct SkyLightView {
    D3D11::DepthStencil* depthAtlas = nullptr;
    D3D11::TextureArray* imperfectAtlas = nullptr;
    D3D11::StructuredBuffer* positionBuffer = nullptr;
    D3D11::StructuredBuffer* colourBuffer = nullptr;
    D3D11::StructuredBuffer* transformBuffer = nullptr;
    D3D11::TextureArray* environmentCube = nullptr;
    uint32_t shadowMapSize = 0;
    uint32_t numDirections = 0;
    uint32_t affectingObjectMask = 0;
    uint32_t excludedObjectMask = 0;
    float domeVerticalWeight = 0.0f;
    float brightness = 0.0f;
    Core::Matrix44 worldMatrix;
    bool omnidirectional = false;
};

namespace FamilyHooks {

// lights (lights/LightsFamilyHooks.cpp), asked by the core and the families below them
// The GPU light list of a multi-point or mesh-area light; null for another node.
D3D11::StructuredBuffer* GenerateLightList(Scenegraph::LightNode* node, RenderContext* context,
                                           Scenegraph::LightRecord& record);
// The objects a sky light leaves out of its light (0 for another node).
uint32_t SkyLightExcludedObjectMask(const Scenegraph::BaseNode* node);
// Whether the node is a sky light; if so and a view is given, the view holds
// what lighting reads of it (its environment made as it is read).
bool DescribeSkyLight(Scenegraph::BaseNode* node, const RenderManager* manager, SkyLightView* view);
// A renderer light, the object loader's light of an imported scene.
Scenegraph::LightNode* CreateLightNode();
// The sky lights' type id (the bakes link them).
uint32_t SkyLightNodeTypeId();
// Adds objects to those a sky light's live light leaves out because a bake
// holds its light (baked), or because the bake holds it for them (excluded).
void AddSkyLightBakedObjects(Scenegraph::BaseNode* node, uint32_t mask);
void AddSkyLightExcludedObjects(Scenegraph::BaseNode* node, uint32_t mask);
// A skybox node's environment cube and world matrix; null (and the matrix
// left alone) for another node or a skybox without a cube.
D3D11::TextureArray* SkyboxEnvironmentCube(Scenegraph::BaseNode* node, Core::Matrix44& worldMatrix);
// Whether the volumetric lighting node's smoke takes the light's light.
bool VolumetricAffectsLight(TiledVolumetricLightingNode* owner, const Scenegraph::BaseNode* lightNode);

// objects (objects/ObjectsFamilyHooks.cpp), asked by the layers
// The object nodes' type id (render-to-surfaces draws onto them).
uint32_t ObjectNodeTypeId();

// objects (objects/ObjectsFamilyHooks.cpp), asked by the images, the shading,
// the cloners and the deformers
// The object loader handler, with one more reference the caller releases.
TessarineResource::BaseObjectLoaderHandler* AcquireObjectLoaderHandler();
// An object node's current layer; null for another node or without one.
TessarineResource::ObjectLayer* ObjectNodeCurrentLayer(const Scenegraph::BaseNode* node);
// A surface's texture inputs from its material parameters, and the
// parameters into the sub-material's current state (as the object node
// shades its own surfaces).
void UpdateMaterialTextureInputs(TessarineResource::MaterialParameters& parameters);
void FillSubMaterialState(const TessarineResource::MaterialParameters& parameters,
                          TessarineResource::SubMaterial& subMaterial, RenderContext* context, bool allTextures);
// An object layer's fold records (built on first request) and the record of
// each point; false for a layer the objects did not make.
bool ObjectLayerFoldData(TessarineResource::ObjectLayer* layer,
                         const std::vector<ObjectTopology::FoldRecord>*& records,
                         const std::vector<int32_t>*& recordPerPoint);


// input (input/InputFamilyHooks.cpp), asked by the fluids
// The running pressure floor's grid at the document time; false (the grid
// left alone) without one or when it cannot move there.
bool ReadPressureFloor(double documentSeconds, PressureFloorGrid& out);

// postfx (postfx/PostfxFamilyHooks.cpp), asked by the families below it
uint32_t EnvironmentMapNodeTypeId();
// An environment map node's prefiltered cube; null for another node.
D3D11::TextureArray* EnvironmentMapPrefilteredCube(Scenegraph::BaseNode* node);
uint32_t Voronoi2DNodeTypeId();
uint32_t FrameDelayNodeTypeId();
// The node as a frame-delay post effect; null for another node.
FrameDelayPostProcessNode* AsFrameDelay(Scenegraph::BaseNode* node);
// A copy of the frame the delay holds at the index; null past the frames it holds.
D3D11::RenderTarget* FrameDelayCopyOfFrame(FrameDelayPostProcessNode* delay, uint32_t index, RenderContext* context);

} // namespace FamilyHooks

} // namespace Tessarine::Fwd
