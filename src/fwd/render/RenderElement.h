#pragma once
// A draw item queued with the render manager while the scene is traversed.
// It keeps a snapshot of the render context taken when it was queued; inside
// every pass that accepts it, it writes the snapshot back, picks the shader
// technique of the pass, binds the standard states and draws once per view
// it is visible in. Records live in the manager's arrays and are reused
// from frame to frame.

#include "core/math/Matrix44.h"
#include "fwd/familybase/CloneInstanceContext.h"
#include "fwd/familybase/MaterialShadingState.h"
#include "fwd/familybase/ObjectGeometryState.h"
#include "scenegraph/shading/ObjectDrawSettings.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class DrawIndirectArgumentBuffer;
class ShaderTechnique;
class StructuredBuffer;
class Texture;
}

namespace Tessarine::Scenegraph {
class BaseNode;
}

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class RenderContext;
class RenderManager;

// The object members of the context an element restores when it draws.
struct ObjectStateSnapshot {
    void Capture(const RenderContext& context);
    void Restore(RenderContext& context) const;

    Core::Matrix44 m_world, m_local, m_parentWorld, m_previousWorld, m_sceneRootWorld;
    float m_times[6] = {};
    float m_motionBlurVelocityScale = 0.0f;
    int32_t m_objectIndex = 1;
    int32_t m_layerId = 0;
    Core::Matrix44 m_clipBox, m_clipBoxTransform;
    int32_t m_clipBoxEnabled = 0;
    int32_t m_objectValues[2] = {0, 0};
};

class RenderElement {
public:
    virtual ~RenderElement() = default;

    virtual void Draw(RenderContext* context, RenderManager* manager, int32_t passType) = 0;
    virtual bool IsBlended() const = 0;
    virtual bool IsOrderIndependent() const = 0;
    virtual bool WantsPass(int32_t passType, RenderContext* context) = 0;
    virtual void ComputeSortKey(const Core::Matrix44& view) = 0;
    int32_t GetLayerId() const { return m_objectState.m_layerId; }
    virtual int32_t GetObjectIndex() const { return m_objectState.m_objectIndex; }
    virtual void AddStatistics(RenderContext*, RenderManager*) {}
    // Bit i set: visible in view i.
    virtual uint32_t GetViewMask(RenderContext* context) = 0;
    // Folds into the hash everything this element's G-buffer draw reads
    // besides the camera and the layer; false when it cannot vouch for all
    // of it (the default), which makes the layer draw afresh.
    virtual bool DigestGBufferInputs(RenderContext*, RenderManager*, uint64_t& /*hash*/) const { return false; }

    // Takes the node, the object state, the draw settings, the geometry
    // state and the first material state of the context.
    void CaptureContext(const RenderContext& context);
    // Sets the world bounds from local bounds and the world matrix.
    void SetWorldBounds(const float local[6], const Core::Matrix44& world);
    // Whether the surface is lit, given its first material's lit switch:
    // where a multi-material selection shows a lit second material, the
    // forward draw needs lighting too (the shader mixes each material's
    // lit or unlit colour by its share).
    bool MaterialsLit(bool firstLit) const
    {
        return firstLit || (m_drawSettings.m_materialSelectTexture && m_materialState2.m_lit != 0);
    }

    Scenegraph::BaseNode* m_node = nullptr;
    float m_sortKey = 0.0f;
    int32_t m_sequence = 0;
    ObjectStateSnapshot m_objectState;
    Scenegraph::ObjectDrawSettings m_drawSettings;
    ObjectGeometryState m_geometryState;
    MaterialShadingState m_materialState;
    MaterialShadingState m_materialState2;
    // A cloner's instances when it queued the element: the geometry is
    // drawn once per instance (the buffers stay the cloner's).
    CloneInstanceContext m_clones;
    float m_worldBounds[6] = {};
    bool m_lit = false;
    bool m_castsShadows = true;
    bool m_drawEnabled = true;
    bool m_frustumCull = true;
    // Set: one instance drawn with the draw arguments a GPU pass wrote
    // (counts that never reach the CPU); not owned.
    D3D11::DrawIndirectArgumentBuffer* m_drawArguments = nullptr;
    // Light baked for this frame's draw by a light-baking node (not owned;
    // cleared when the element is queued): a light texture read at the
    // surface's texture coordinates (with the word that goes with it), or
    // one packed RGBA8 colour per triangle corner. The surface then shows
    // its colour times the baked light instead of live lighting.
    D3D11::Texture* m_bakedLightingTexture = nullptr;
    uint32_t m_bakedLightingWord = 0;
    // The word of a light texture that holds LogLuv texels (8-bit RGBA).
    static constexpr uint32_t kBakedLogLuv = 1;
    // The word of a one-channel light map (its red is grey light).
    static constexpr uint32_t kBakedGrey = 2;
    // Takes a light map for the element: one-channel textures as grey
    // light, others as RGB light; null leaves the element as it is.
    void SetBakedLightMap(D3D11::Texture* lightmap);
    D3D11::StructuredBuffer* m_bakedVertexColours = nullptr;

protected:
    // The world inverse of the last draw and the world matrix it inverts.
    struct KeptWorldInverse {
        Core::Matrix44 m_world;
        Core::Matrix44 m_inverse;
        bool m_valid = false;
    };
    mutable KeptWorldInverse m_keptInverse;

    // The pass filter every kind shares.
    bool AcceptsPass(int32_t passType, RenderContext* context) const;
    // Writes the snapshot back into the context and updates its matrices;
    // the world inverse kept for the same world matrix is the context's.
    void RestoreContext(RenderContext& context) const;
    // Keeps the world inverse the draw made (once per change of the world
    // matrix: the element's record serves the same object frame after frame).
    void KeepWorldInverse(const RenderContext& context) const;
    // Whether this draw tessellates: the context's tessellation flag, which
    // the voxel passes (-26, -21, -20) switch off, as does geometry that is
    // not a triangle list (only triangles make patches). DrawGeometry then
    // sends the triangles to the hull stage as three-point patches.
    static bool TessellatesInPass(RenderContext& context, const BaseGeometry* geometry, int32_t passType);
    // Binds the manager's light buffer and states and the standard
    // semantics, then draws the geometry with every pass of the technique.
    // With several views in the context's multi-view block it draws once
    // per view of the mask, each into its viewport with the view's
    // projection (view transform x projection) and eye index.
    // With clone instances the geometry is drawn instanced, the instance
    // count read by the GPU from the clones' count buffer; outside the
    // triangle-capture pass and for undeformed geometry the instances are
    // first culled against each view (the object's local bounds under each
    // instance), when the manager culls clones on the GPU.
    // Pass -15: one compute thread per triangle (of every clone instance)
    // writes it into the context's capture buffer, then the capture offset
    // moves past them. Nothing without a capture buffer.
    void CaptureTriangles(BaseShader* shader, D3D11::ShaderTechnique* technique, const BaseGeometry* geometry,
                          RenderContext* context, RenderManager* manager) const;
    void DrawGeometry(BaseShader* shader, D3D11::ShaderTechnique* technique, const BaseGeometry* geometry,
                      RenderContext* context, RenderManager* manager, uint32_t viewMask, int32_t passType,
                      const float localBounds[6]) const;
    // The instances of context->m_cloneInstances drawn one instanced draw a
    // slice of the geometry's corner slices, each slice's corner streams
    // bound as range views.
    // The vertices of one instance when this instanced draw runs nearest
    // first: its instances and their triangles in reverse order under a
    // strict depth test, which keeps at each pixel the fragment an in-order
    // draw under LESS_EQUAL keeps, without shading again every fragment of
    // equal depth behind it (a row of coincident clones shades one). Only in
    // the opaque colour passes without a depth pre-pass, for triangle lists
    // drawn by vertex number; the draw checks the pass's depth and blend
    // state too, and that the depth buffer holds nothing but its clear (an
    // earlier draw's depth would otherwise win ties it loses in order). 0:
    // drawn in order. Binds the instance count buffer.
    uint32_t NearestFirstVertices(BaseShader* shader, const BaseGeometry& geometry, RenderContext* context,
                                  RenderManager* manager, int32_t passType, bool patches) const;
    void DrawInstanceSlices(BaseShader* shader, D3D11::ShaderTechnique* technique, const BaseGeometry& geometry,
                            RenderContext* context, RenderManager* manager, bool patches) const;
    // Vertices (or indices) drawn per clone instance: the geometry's own.
    virtual uint32_t InstanceDrawCount(const BaseGeometry& geometry, const BaseShader* effect) const;
    // What the element puts over the geometry's own streams before a draw
    // binds them (an object's deformed positions); nothing by default.
    virtual void OverrideGeometry(ObjectGeometryState& /*geometry*/) const {}
    // Bit i set when the element is visible in view i: without views the
    // context's view-projection decides bit 0; with views each view's
    // (view x view-projection), the bounds grown by the block's inflate
    // amount when it asks for it. Without culling every view the camera
    // renders the node in is set.
    uint32_t FrustumMask(RenderContext* context, bool cull) const;
    // The baked light of the element (BAKEDLIGHTINGMODE 0 none, 1 the
    // texture BAKEDLIGHTINGTEXTURE, 2 the corner colours of
    // OBJECTBAKECOLOURBUFFER, 3 the texture as LogLuv texels), set on every
    // draw of an effect that reads it.
    void BindBakedLighting(BaseShader* shader, RenderContext* context) const;
    bool HasBakedLighting() const { return m_bakedLightingTexture || m_bakedVertexColours; }
    // The views DrawGeometry draws into: the view mask with several views;
    // a single view was tested when the pass gathered the element.
    uint32_t DrawViewMask(RenderContext* context);
};

} // namespace Tessarine::Fwd
