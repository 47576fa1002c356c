#pragma once
// What the generated-geometry nodes (lines, graphs, image contours, face
// meshes) share. Their vertices live in structured buffers, one element per
// vertex (positions and normals float4, UVs float2, colours one RGBA8
// word); the drawn BaseGeometry carries only counts, topology, bounds and
// perhaps indices, and the uber shader reads the vertices through the
// context's object geometry state. Child deformers run on copies borrowed
// from the render-target cache, so the node's own buffers stay undeformed;
// a cleanup job gives the copies back after the frame, keeping the deformed
// positions one more frame as the previous frame's.

#include "core/math/Matrix44.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class StructuredBuffer;
}
namespace Tessarine::Scenegraph {
class Node;
class NodeInput;
} // namespace Tessarine::Scenegraph
namespace Tessarine::TessarineResource {
class MaterialParameters;
}

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class BoundingBoxDrawer;
class EffectRenderElement;
class ObjectDeformerCleanupJob;
class RenderContext;
class RenderManager;
class Shader;
struct ObjectGeometryState;
struct ObjectInstanceData;

namespace GeneratedGeometry {

// Element sizes of the per-vertex buffers.
constexpr uint32_t kPositionBytes = 16;
constexpr uint32_t kNormalBytes = 16;
constexpr uint32_t kUVBytes = 8;
constexpr uint32_t kColourBytes = 4;

// A node's own per-vertex buffers (not owned here); any may be null.
struct VertexBuffers {
    D3D11::StructuredBuffer* m_positions = nullptr;
    D3D11::StructuredBuffer* m_normals = nullptr;
    D3D11::StructuredBuffer* m_uvs = nullptr;
    D3D11::StructuredBuffer* m_colours = nullptr;
};

// One reference to the shared deformation effect ("ObjectDeformShader")
// for the holder's lifetime: the first holder of any class makes it, the
// last one destroys it. A node may be made before the device, so the
// reference is taken at the first Get(); null when the effect cannot be
// made (logged): deformation is then skipped.
class DeformEffectUser {
public:
    DeformEffectUser() = default;
    ~DeformEffectUser();
    DeformEffectUser(const DeformEffectUser&) = delete;
    DeformEffectUser& operator=(const DeformEffectUser&) = delete;
    BaseShader* Get();

private:
    BaseShader* m_effect = nullptr;
};

// What a node keeps of its deformation between frames: the cleanup job
// (made on the first deformation) and last frame's deformed positions,
// which the job stores after the frame.
class DeformState {
public:
    DeformState() = default;
    ~DeformState();
    DeformState(const DeformState&) = delete;
    DeformState& operator=(const DeformState&) = delete;

    ObjectDeformerCleanupJob* GetCleanupJob() const { return m_cleanupJob; }
    D3D11::StructuredBuffer* GetPreviousDeformedPositions() const { return m_previousDeformedPositions; }

    ObjectDeformerCleanupJob* m_cleanupJob = nullptr;                 // one reference
    D3D11::StructuredBuffer* m_previousDeformedPositions = nullptr; // borrowed from the cache
};

// Puts the node's own buffers in the state as this draw's vertices:
// current and undeformed positions, normals, UVs and colours; no index
// buffer (a node with one sets it afterwards).
void SetDrawOverrides(ObjectGeometryState& state, const VertexBuffers& own);

// Makes the geometry draw what the state holds (its deformed copies when
// the deformers ran): the geometry's structured streams are what a draw
// puts into the state it binds. UVs and colours are drawn only as float4
// records.
void UseStateStreams(BaseGeometry& geometry, const ObjectGeometryState& state);

// Runs the owner's enabled deformer children (folding nodes and object,
// spline and particle mesh deformers) on borrowed copies of the positions,
// normals and UVs; the copies become the state's current buffers (the
// undeformed positions stay the node's) and go to the cleanup job, which
// is queued once per frame. True when the draw overrides were set; false,
// leaving the state reset, without vertices, buffers, the effect, children
// or deformer children.
bool ApplyDeformers(Scenegraph::Node& owner, RenderContext* context, RenderManager* manager,
                    BaseShader* deformEffect, uint32_t vertexCount, const VertexBuffers& own, DeformState& state);

// What a node hands a reader of its geometry (an "Object" link): its own
// buffers (any but the positions may be null), counts, bounds and colour.
struct InstanceSource {
    VertexBuffers m_own;
    D3D11::StructuredBuffer* m_wingedEdges = nullptr;
    D3D11::StructuredBuffer* m_triangleIndices = nullptr;
    uint32_t m_vertexCount = 0;
    uint32_t m_triangleCount = 0;
    uint32_t m_wingedEdgeCount = 0;
    float m_bounds[6] = {0, 0, 0, 0, 0, 0};
    const float* m_colour = nullptr; // four floats; null leaves white
};

// Fills the record a reader of the owner's geometry gets. With prepare the
// owner's deformer children run first, as for a draw, and the record names
// their copies; otherwise (or when none ran) the owner's own buffers. The
// world matrices are the owner's. False, nothing filled, without positions.
bool FillObjectInstance(ObjectInstanceData& record, RenderContext& context, bool prepare, Scenegraph::Node& owner,
                        DeformEffectUser& deformEffect, DeformState& deform, const InstanceSource& source);

// Queues the geometry's lines over the surface whose edges they follow:
// every segment in the colour alone (no vertex colours), pulled towards the
// camera, unlit, casting no shadow and drawn after the opaque surfaces with
// the uber shader's "LinesDefault". The element, or null when none was
// queued.
EffectRenderElement* AddOutlineLines(RenderContext* context, RenderManager& manager, BaseGeometry& lines,
                                     Shader* uberShader, const float colour[4],
                                     const TessarineResource::MaterialParameters& material,
                                     const TessarineResource::MaterialParameters& own, Scenegraph::Node* owner);

// After a node queued its draw: the geometry state and draw settings
// reset, the draw counter advanced and the visibility flag restored.
void EndDraw(RenderContext* context, int32_t savedDrawEnabled);

// The editor's wire box around the geometry's bounds, placed by the
// owner's world matrix; nothing without a geometry.
void DrawBounds(RenderContext* context, BoundingBoxDrawer& drawer, const BaseGeometry* geometry,
                const Core::Matrix44& world);

// The material in effect: the first enabled "Material" link that yields
// one (a material node, or a multi-material node's first material after it
// put itself into the context), else the node's own. Its texture inputs
// are updated and it fills the context's shading state.
const TessarineResource::MaterialParameters& ChooseMaterial(const Scenegraph::NodeInput& materialInput,
                                                            TessarineResource::MaterialParameters& own,
                                                            RenderContext* context);

// What an element takes from the material in effect: sort bias, owner,
// blending ("Alpha Mode" above 1), shadows and lighting, and a draw
// callback that sets "CurrentBlendState" from the own material's "Blend
// Mode" (at most 10).
void ApplyMaterialToElement(EffectRenderElement& element, const TessarineResource::MaterialParameters& material,
                            const TessarineResource::MaterialParameters& own, Scenegraph::Node* owner);

} // namespace GeneratedGeometry
} // namespace Tessarine::Fwd
