#pragma once
// The procedural emitter: a meshing root whose tree (its own meshing
// children, or those of an enabled meshing root linked to "Procedural Root")
// is written into a field. Every texel of the field's 2D target or of each
// slice of its volume evaluates the tree's signed distance d at its grid
// point and writes the nearest shape's colour with alpha
// saturate(-d x Distance To Alpha) x Blend Amount (0 on and outside the
// surface), blended by the emitter's blend mode; the level-set forms write d
// into all four channels and keep the minimum.
//
// Grid points: the 2D forms use (x_c, -y_c, 0) untransformed, the 3D forms
// (x_c, -y_c, z_s) through the emitter's world transform, with x_c, y_c the
// clip position of the texel's centre and z_s = 2 slice / depth - 1.
// The field and the level-set root call the four emit operations directly
// (the node is not a FieldEmitterNode); Render, during the scene walk,
// recompiles the generated effect when the tree changed.

#include "fwd/meshingbase/MeshingBaseRootNode.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>
#include <memory>

namespace Tessarine::D3D11 {
class RenderTarget;
class VolumeTexture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class NoiseTextures;
class RenderManager;

class FieldMeshingEmitterNode : public Scenegraph::WithParameters<FieldMeshingEmitterNode, MeshingBaseRootNode> {
public:
    static constexpr uint32_t kPrime = 1867;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(MeshingBaseRootNode::kTypeId, kPrime);
    static constexpr const char* kEffectName = "FieldMeshingEmitterShader.fx";
    // The grid depth the 2D forms use before any 3D emission.
    static constexpr uint32_t kDefaultGridDepth = 256;

    FieldMeshingEmitterNode();
    ~FieldMeshingEmitterNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    // "Procedural Root", "Bounding Box", then the node's own.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;

    void Emit2D(RenderContext* context, D3D11::RenderTarget** target);
    void Emit3D(RenderContext* context, D3D11::VolumeTexture** volume);
    void EmitLevelSet2D(RenderContext* context, D3D11::RenderTarget** target);
    void EmitLevelSet3D(RenderContext* context, D3D11::VolumeTexture** volume);

    // The tree whose shape is written: the linked enabled root, else this.
    MeshingBaseRootNode* ResolveRoot() const { return LinkedRootOrThis(m_proceduralRoot); }
    // Grid [0, 1]^3 to world: scale 2, move by -1, then the "Bounding Box"
    // node's world (this node's own without a link).
    Core::Matrix44 GridTransform() const;

    Scenegraph::NodeInput m_proceduralRoot{"Procedural Root", 1};
    Scenegraph::NodeInput m_boundingBox{"Bounding Box", 1};
    Scenegraph::Envelope m_distanceToAlpha;
    Scenegraph::Envelope m_blendAmount;
    int32_t m_blendMode = 1;
    uint32_t m_gridWidth = 0;
    uint32_t m_gridHeight = 0;
    uint32_t m_gridDepth = kDefaultGridDepth;

private:
    // The tree's parameters and the common values set on the generated
    // effect; null when there is nothing to draw with.
    BaseShader* Prepare(RenderContext* context, const char* technique, bool levelSet);
    // PrepareGridResources on every meshing child of the tree, each at the
    // stored time shifted by its start against this emitter's.
    void PrepareTreeAtOwnTimes(RenderContext* context, MeshingBaseRootNode* root, const Core::Matrix44& grid);
    void SetCommonValues(BaseShader* effect, RenderContext* context);
    // Records the grid size and draws the technique over every texel.
    void EmitInto(RenderContext* context, D3D11::RenderTarget* target, const char* technique, bool levelSet);
    void EmitInto(RenderContext* context, D3D11::VolumeTexture* volume, const char* technique, bool levelSet);

    float m_storedTime = 0.0f;
    std::unique_ptr<NoiseTextures> m_noiseTextures;
};

using FieldMeshingEmitterParameter = Scenegraph::Parameter<FieldMeshingEmitterNode>;
inline constexpr FieldMeshingEmitterParameter kFieldMeshingEmitterParameters[] = {
        FieldMeshingEmitterParameter{&FieldMeshingEmitterNode::m_distanceToAlpha, "Distance To Alpha", "2"}.Feeds(
                "DISTANCETOALPHA"),
        FieldMeshingEmitterParameter{&FieldMeshingEmitterNode::m_blendAmount, "Blend Amount", "1"}.Feeds("BLENDAMOUNT"),
};
constexpr const auto& ParametersOf(const FieldMeshingEmitterNode*) { return kFieldMeshingEmitterParameters; }

} // namespace Tessarine::Fwd
