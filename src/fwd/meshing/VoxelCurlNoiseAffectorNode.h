#pragma once
// "Voxel Curl Noise Affector": moves the voxels of its parent voxel root
// (MeshingVoxelNode) through an animated curl-noise flow. Each frame the
// root hands it its texture set; the affector draws a new position volume
// from the old one with the "VoxelCurlNoise" technique of the effect given
// through "Shader" (there is no built-in one), one triangle per depth
// slice, and puts it into the set. The flow reaches the effect as the
// flow-noise texture, rebuilt every frame from a vector table turned to the
// affector's scaled time, so the flow is the same on every run.
//
// Without an effect, a technique, a set or a position volume the set is
// left as it was. Several affectors below one root apply in child order,
// each reading the positions the one before wrote.

#include "core/math/CurlNoiseVectorTable.h"
#include "core/system/Ref.h"
#include "fwd/meshing/MeshingVoxelNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/Node.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class RenderContext;

class VoxelCurlNoiseAffectorNode : public Scenegraph::WithParameters<VoxelCurlNoiseAffectorNode, Scenegraph::Node>,
                                   public MeshingVoxelAffector {
public:
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, MeshingVoxelAffector::kTypeFactor);
    static constexpr uint32_t kVectorSeed = 171717;
    static constexpr float kSpeedVariation = 0.2f;
    // "Noise Size" into lattice cells, "Curl Noise Amount" into the step,
    // and the scaled time into the table's turn.
    static constexpr float kNoiseScale = 7.142857f;
    static constexpr float kAmountScale = 0.0078125f;
    static constexpr float kTableTimeScale = 0.15f;

    VoxelCurlNoiseAffectorNode();
    ~VoxelCurlNoiseAffectorNode() override;
    VoxelCurlNoiseAffectorNode(const VoxelCurlNoiseAffectorNode&) = delete;
    VoxelCurlNoiseAffectorNode& operator=(const VoxelCurlNoiseAffectorNode&) = delete;

    uint32_t GetTypeId() const override { return kTypeId; }
    // The root's hand-over: the set is worked on at once.
    void UpdateVoxels(RenderContext* context, MeshingVoxelTextureSet* set) override;

    // One step of the flow over the set's position volume (see above).
    void ApplyCurlNoise(RenderContext* context);

    void SetEffect(BaseShader* effect) { m_effect = effect; }
    BaseShader* GetEffect() const { return m_effect; }
    void SetRecord(MeshingVoxelTextureSet* set) { m_record = set; }
    MeshingVoxelTextureSet* GetRecord() const { return m_record; }
    const Core::CurlNoiseVectorTable& GetVectorTable() const { return m_vectorTable; }
    D3D11::Texture* GetFlowNoiseTexture() const { return m_flowNoise.Get(); }

    Scenegraph::Envelope m_simulationSpeed;
    Scenegraph::Envelope m_amount;
    Scenegraph::Envelope m_noiseSize;
    Scenegraph::Envelope m_radius;

private:
    BaseShader* m_effect = nullptr; // the "Shader" property's; not owned
    Core::Ref<BaseGeometry> m_triangle;
    Core::Ref<BaseGeometry> m_slices;           // one triangle per depth slice
    MeshingVoxelTextureSet* m_record = nullptr; // not owned
    Core::Ref<D3D11::Texture> m_flowNoise;
    Core::CurlNoiseVectorTable m_vectorTable;
};

inline constexpr Scenegraph::Parameter<VoxelCurlNoiseAffectorNode> kVoxelCurlNoiseAffectorNodeParameters[] = {
        {&VoxelCurlNoiseAffectorNode::m_simulationSpeed, "Simulation Speed", "1"},
        {&VoxelCurlNoiseAffectorNode::m_amount, "Curl Noise Amount", "10.0"},
        {&VoxelCurlNoiseAffectorNode::m_noiseSize, "Noise Size", "1.0"},
        {&VoxelCurlNoiseAffectorNode::m_radius, "Radius"},
};
constexpr const auto& ParametersOf(const VoxelCurlNoiseAffectorNode*) { return kVoxelCurlNoiseAffectorNodeParameters; }

} // namespace Tessarine::Fwd
