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

namespace Tessarine::D3D11 {
class RawBuffer;
class RenderTarget;
class StructuredBuffer;
class Texture;
class VolumeTexture;
}

namespace Tessarine::Scenegraph {
class BaseNode;
class Node;
class RenderContext;
}

namespace Tessarine::Fwd {

class BaseShader;
class ObjectLayer;
class ParticleGPUBufferSet;
class RenderContext;
class TriangleOctree;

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

// fields (fields/FieldsFamilyHooks.cpp), asked by the images
// Whether the node is a field affector; if it works on finished images, it
// is applied to the image in place, scratch holding what it leaves there.
bool ApplyFieldPostAffector(Scenegraph::BaseNode* node, RenderContext* context, D3D11::RenderTarget*& image,
                            D3D11::RenderTarget*& scratch);

// particles (particles/ParticlesFamilyHooks.cpp), asked by the rigs
// The buffers of a GPU particle system (the caller has checked the kind).
ParticleGPUBufferSet* ParticleBufferSetOf(Scenegraph::BaseNode* node);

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
