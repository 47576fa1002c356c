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

// What a point cache hands the nodes that splat its points: its points,
// their count and lit colours, the hierarchy texture and the points'
// transform.
struct PointCacheView {
    D3D11::StructuredBuffer* pointBuffer = nullptr;
    D3D11::RawBuffer* pointCountBuffer = nullptr;
    D3D11::StructuredBuffer* lightResultBuffer = nullptr;
    D3D11::Texture* hierarchyTexture = nullptr;
    Core::Matrix44 transform;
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

// geometry (geometry/GeometryFamilyHooks.cpp), asked by the fields, the
// cloners, the video and the deformers
uint32_t Primitive3DNodeTypeId();
uint32_t TextGeometryNodeTypeId();
// A 3D primitive's or a text's bounds (minimum x, y, z, then maximum).
bool GeometryNodeBounds(const Scenegraph::BaseNode* node, float bounds[6]);
// A node trail linked as a path: its world-space points and its matrix.
bool NodeTrailPoints(Scenegraph::BaseNode* node, D3D11::StructuredBuffer*& points, uint32_t& count,
                     const Core::Matrix44*& world);
uint32_t KinectMeshNodeTypeId();
// Whether a Kinect mesh node holds faces to draw.
bool KinectMeshHasFaces(const Scenegraph::BaseNode* node);
// Binds a Kinect mesh node's mesh to the effect; the faces to draw (0 for
// another node).
uint32_t BindKinectMeshFaces(Scenegraph::BaseNode* node, RenderContext* context, BaseShader* effect);
uint32_t FacialTrackingGeometryNodeTypeId();
// A facial-tracking geometry node's landmark positions (null without).
D3D11::StructuredBuffer* FacialTrackingPositions(Scenegraph::BaseNode* node);
// The face mesh a face tracker fills with its landmarks and draws as its
// mask.
std::unique_ptr<Scenegraph::Node> CreateFaceMaskGeometry();
void UpdateFaceMaskPoints(Scenegraph::Node* geometry, const float (*points)[2]);
bool RenderFaceMask(Scenegraph::Node* geometry, RenderContext* context, D3D11::Texture* sourceTexture);

// input (input/InputFamilyHooks.cpp), asked by the fluids
// The running pressure floor's grid at the document time; false (the grid
// left alone) without one or when it cannot move there.
bool ReadPressureFloor(double documentSeconds, PressureFloorGrid& out);

// particles (particles/ParticlesFamilyHooks.cpp), asked by the rigs
// The buffers of a GPU particle system (the caller has checked the kind).
ParticleGPUBufferSet* ParticleBufferSetOf(Scenegraph::BaseNode* node);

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

// meshing, particles and raytrace: what the rooms below them ask of these
// three families' node types
// particles (particles/ParticlesFamilyHooks.cpp), asked by the cloners,
// deformers, fields, geometry, meshing and objects
uint32_t ParticleSystemTypeId();
uint32_t ParticleEmitterTypeId();
// The system a GPU particle emitter belongs to (null while it has none), and
// the emitter's material record when asked (the caller has checked the kind).
Scenegraph::BaseNode* ParticleEmitterSystem(Scenegraph::BaseNode* emitter, uint32_t* materialIndex);
// A particle affector below a field drives the field's velocities, in a 2D
// target or a volume (the caller has checked the kind).
void ParticleAffectorToField2D(Scenegraph::BaseNode* node, RenderContext* context, D3D11::RenderTarget* velocity);
void ParticleAffectorToField3D(Scenegraph::BaseNode* node, RenderContext* context, D3D11::VolumeTexture* velocity);
// The particle deformers the objects and the primitives run (the callers
// have checked the kind).
uint32_t ParticleMeshDeformerTypeId();
uint32_t ParticleBoneDeformerTypeId();
uint32_t SubdivisionParticleDeformerTypeId();
// A particle mesh deformer set to run after subdivision level `level` (from
// 1), or 0 when it runs on the layer's own points.
int32_t ParticleMeshDeformerLevel(const Scenegraph::BaseNode* node);
// Whether it stretches the points along the particles' motion (which needs
// the point normals).
bool ParticleMeshDeformerStretches(const Scenegraph::BaseNode* node);
void ApplyParticleMeshDeformer(Scenegraph::BaseNode* node, RenderContext* context, const ObjectLayer* layer,
                               D3D11::StructuredBuffer* vertices, D3D11::StructuredBuffer* normals, int32_t level);
// Whether a particle bone deformer moves the mesh's chunks (else its bones).
bool ParticleBonesMoveChunks(const Scenegraph::BaseNode* node);
// Moves the vertices with the particles, one a bone or chunk: the bones' or
// chunks' rest positions and a bone or chunk index a vertex.
void ApplyParticleBones(Scenegraph::BaseNode* node, RenderContext* context, D3D11::StructuredBuffer* rest,
                        D3D11::StructuredBuffer* vertices, D3D11::StructuredBuffer* indices,
                        D3D11::StructuredBuffer* normals);
// Whether a subdivision particle deformer runs after subdivision; if so,
// level holds the level it asks for.
bool SubdivisionParticleDeformerAfter(const Scenegraph::BaseNode* node, int32_t& level);
void ApplySubdivisionParticleDeformer(Scenegraph::BaseNode* node, RenderContext* context,
                                      D3D11::StructuredBuffer* vertices, D3D11::StructuredBuffer* normals,
                                      ObjectLayer* layer, int32_t level);
// raytrace (raytrace/RaytraceFamilyHooks.cpp), asked by the meshing and the particles
// The triangle octree nodes' type id (the particle collisions link them).
uint32_t TriangleOctreeNodeTypeId();
// A triangle octree node's octree (the caller has checked the kind).
TriangleOctree* TriangleOctreeOf(Scenegraph::BaseNode* node);
// The point caches' type id (the light propagation links them).
uint32_t PointCacheNodeTypeId();
// What a point cache hands out (the caller has checked the kind).
void DescribePointCache(Scenegraph::BaseNode* node, PointCacheView& view);

} // namespace FamilyHooks

} // namespace Tessarine::Fwd
