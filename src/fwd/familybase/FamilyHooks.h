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

// layers (layers/LayersFamilyHooks.cpp)
// Whether the node is a render layer node (it meets the frame by its blend mode).
bool IsRenderLayerNode(const Scenegraph::BaseNode* node);
// Whether the node is a render-to-surfaces node; if so, appliesChildren says
// whether it runs its post-process children on its rendered image.
bool RenderToSurfacesRunsChildren(const Scenegraph::BaseNode* node, bool& appliesChildren);
// A render-to-texture node linked to a texture slot: its output texture,
// nothing while it passes through.
bool RenderToTextureSlotTexture(Scenegraph::BaseNode* node, D3D11::Texture*& yielded);
// A render-to-texture node linked to an image input: its output texture,
// else its fallback.
bool RenderToTextureImage(Scenegraph::BaseNode* node, D3D11::Texture*& yielded);
// A render-to-texture node's motion target (null without one).
bool RenderToTextureMotionTarget(Scenegraph::BaseNode* node, const D3D11::RenderTarget*& motion);

// shading (shading/ShadingFamilyHooks.cpp)
// A colour ramp (refreshed first) or colour-texture ramp linked to a slot.
bool RampSlotTexture(Scenegraph::BaseNode* node, D3D11::Texture*& yielded);

// images (images/ImagesFamilyHooks.cpp)
// An image plane or 2D image linked to a slot: the image of its input, else its own.
bool ImageSlotTexture(Scenegraph::BaseNode* node, D3D11::Texture*& yielded);
// An image plane or 2D image linked to an image input: its picture, and the
// transform that maps it (a 2D image's screen placement, which needs the
// context's view and projection; an image plane's world matrix), the
// transform set only when there is a picture.
bool PictureImage(Scenegraph::BaseNode* node, const RenderContext* context, D3D11::Texture*& yielded,
                  Core::Matrix44* transform);

// the video-processing base, answered by the core beside it
// (familybase/VideoProcessingHooks.cpp), but for the last (video/VideoFamilyHooks.cpp)
// A video-processing node linked to a slot: marked as used, its output texture.
bool VideoSlotTexture(Scenegraph::BaseNode* node, D3D11::Texture*& yielded);
// Whether the node is a video-processing node that does not forward (the
// scene orders those after their sources).
bool IsOrderedVideoNode(const Scenegraph::BaseNode* node);
// The node a video-processing node's image input stands for.
Scenegraph::BaseNode* ResolveVideoSource(Scenegraph::BaseNode* node);
// Whether the node is a video-processing node or a generator, which run their
// post-process children on their own images.
bool RunsVideoPostProcessChildren(const Scenegraph::BaseNode* node);
// A video-processing node linked to an image input: its output texture
// (none without), leaving it unmarked.
bool VideoImage(Scenegraph::BaseNode* node, D3D11::Texture*& yielded);
// Marks a video-processing node's output as requested; false for another node.
bool RequestVideoOutput(Scenegraph::BaseNode* node);
// Makes a video-processing node that keeps an output build its mip-mapped
// copy, which its output then is; false for another node.
bool RequestVideoMipMaps(Scenegraph::BaseNode* node);
// A video-processing node's second output, null while it has no first.
bool VideoSecondaryOutput(Scenegraph::BaseNode* node, D3D11::Texture*& yielded);
// The velocity image a video node publishes: an optical-flow node's flow
// field, a refine-mask node's refined velocities.
bool VideoMotionTarget(Scenegraph::BaseNode* node, const D3D11::RenderTarget*& motion);

// generators (generators/GeneratorsFamilyHooks.cpp)
// A generator linked to a slot: marked as used, its output texture.
bool GeneratorSlotTexture(Scenegraph::BaseNode* node, D3D11::Texture*& yielded);
// A generator linked to an image input: its output texture (none without),
// leaving it unmarked.
bool GeneratorImage(Scenegraph::BaseNode* node, D3D11::Texture*& yielded);
// Marks a generator's output as requested; false for another node.
bool RequestGeneratorOutput(Scenegraph::BaseNode* node);
// A generator child of a video-processing node draws its pattern into the
// image in the slot, blended by its mode.
bool EmitGenerator2D(Scenegraph::BaseNode* node, RenderContext* context, D3D11::RenderTarget*& colour);
// Whether the node is a generator whose parameters changed since they were
// last cleared; and the clearing.
bool GeneratorParametersChanged(Scenegraph::BaseNode* node);
void ClearGeneratorParametersChanged(Scenegraph::BaseNode* node);

// fields (fields/FieldsFamilyHooks.cpp)
// A field linked to an image input: its 2D output copy (a 3D field has none).
bool FieldImage(Scenegraph::BaseNode* node, D3D11::Texture*& yielded);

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

// fields (fields/FieldsFamilyHooks.cpp), asked by the images
// Whether the node is a field affector; if it works on finished images, it
// is applied to the image in place, scratch holding what it leaves there.
bool ApplyFieldPostAffector(Scenegraph::BaseNode* node, RenderContext* context, D3D11::RenderTarget*& image,
                            D3D11::RenderTarget*& scratch);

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
