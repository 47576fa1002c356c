#pragma once
// Modelling nodes whose distance is a volume the node computes itself on
// the GPU each frame, sampled by the generated code like an object volume:
// reaction-diffusion (a Gray-Scott simulation that grows organic shapes,
// restricted by two optional trees of meshing nodes baked into volumes)
// and melt (another procedural root's field sampled near its surface and
// blurred a chosen number of times).

#include "scenegraph/Parameter.h"
#include "core/system/Ref.h"
#include "fwd/meshingbase/MeshingBaseNode.h"
#include "fwd/meshingbase/MeshingPassSupport.h"
#include "fwd/meshingbase/ProceduralShaderGenerator.h"
#include "scenegraph/NodeInput.h"

#include <memory>

namespace Tessarine::D3D11 {
class DrawIndirectArgumentBuffer;
class VolumeTexture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

// What the two kinds share: the fill mode, the distance offset and shell
// thickness, the effect in use (the document may substitute one; empty
// falls back to the class's own), the busy flag against recursion, and the
// fragment and values of a sampled volume.
class MeshingSampledVolumeNode : public MeshingBaseNode {
public:
    enum FillMode : int32_t { kFillSolid = 0, kFillShell = 1 };

    MeshingSampledVolumeNode(BaseShader*& classEffect, const char* effectName);
    ~MeshingSampledVolumeNode() override;

    void FillGeneratorRecord(MeshingNodeRecord& record) const override;
    std::string GenerateFragment(ProceduralShaderGenerator& generator, const MeshingNodeRecord& record,
                                 bool octree) override;
    void SetGeneratorParameters(const MeshingNodeRecord& record, const MeshingParameterFrame& frame) override;

    // The volume the generated code samples; null when there is none.
    virtual D3D11::VolumeTexture* GetSampledVolume() const = 0;
    // World to the [0, 1] cube of the volume: the inverse of T x extra x
    // parent, T taking [0, 1] to [-1, 1]. The scale is 1.
    virtual Core::Matrix44 GetSamplingTransform(float& scale, const Core::Matrix44& parent) const = 0;

    int32_t m_fillMode = kFillSolid;
    Scenegraph::Envelope m_distanceOffset;
    Scenegraph::Envelope m_shellThickness;
    MeshingEffectSlot m_shader;

protected:
    bool m_busy = false;
};

// The sampled volumes' shared envelopes, named here and listed by each
// kind among its own.
inline constexpr Scenegraph::Parameter<MeshingSampledVolumeNode> kMeshingSampledVolumeNodeParameters[] = {
        {&MeshingSampledVolumeNode::m_distanceOffset, "Distance Offset"},
        {&MeshingSampledVolumeNode::m_shellThickness, "Shell Thickness", "0.05"},
};

class MeshingReactionDiffusionNode
    : public Scenegraph::WithParameters<MeshingReactionDiffusionNode, MeshingSampledVolumeNode> {
public:
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(MeshingBaseNode::kTypeId, MeshingKindFactor::kReactionDiffusion);
    static constexpr const char* kEffectName = "MeshingReactionDiffusionShader.fx";
    static constexpr const char* kBakeEffectName = "BakeGeneratedShaderShader.fx";
    static constexpr int32_t kMaxSubSteps = 16;
    static constexpr float kSubStepSeconds = 0.001f;
    static constexpr int32_t kSeedingSubSteps = 3;

    MeshingReactionDiffusionNode();
    ~MeshingReactionDiffusionNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    void ReleaseFrameResources() override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void PrepareGridResources(RenderContext* context, const Core::Matrix44& gridTransform, int32_t width,
                              int32_t height, int32_t depth, int32_t flag0, int32_t flag1) override;
    void FillGeneratorRecord(MeshingNodeRecord& record) const override;

    // The next sub-step clears and reseeds the state.
    void ResetSimulation() { m_seedingCounter = 0; }
    D3D11::VolumeTexture* GetSampledVolume() const override { return m_stateVolume; }
    Core::Matrix44 GetSamplingTransform(float& scale, const Core::Matrix44& parent) const override;
    // The sub-steps a frame step of dt seconds runs and the DELTA of each
    // (at most 16; the last may be a fraction).
    static int32_t SubSteps(float dt, float deltas[kMaxSubSteps]);

    Scenegraph::NodeInput m_growthRestrictor{"Growth Restrictor", Scenegraph::NodeInput::kMaxLinks};
    Scenegraph::NodeInput m_seedRestrictor{"Seed Restrictor", Scenegraph::NodeInput::kMaxLinks};
    Scenegraph::NodeInput m_boundsOverride{"Bounds Override", 1};
    Scenegraph::Envelope m_growthPattern;
    uint32_t m_gridWidth = 64;
    uint32_t m_gridHeight = 64;
    uint32_t m_gridDepth = 64;
    int32_t m_initialisationSeed = 0;
    D3D11::VolumeTexture* m_seedVolume = nullptr;   // borrowed
    D3D11::VolumeTexture* m_growthVolume = nullptr; // borrowed
    D3D11::VolumeTexture* m_stateVolume = nullptr;  // borrowed
    ProceduralShaderGenerator m_growthGenerator;
    ProceduralShaderGenerator m_seedGenerator;
    int32_t m_seedingCounter = 0;
    int32_t m_smoothen = 0;

private:
    void ReturnVolumes();
    // Prepares the linked restrictors active at the context's time into list.
    void CollectRestrictors(Scenegraph::NodeInput& input, Scenegraph::NodeList& list, RenderContext* context,
                            const Core::Matrix44& gridTransform, int32_t width, int32_t height, int32_t depth,
                            int32_t flag0, int32_t flag1);
    // Compiles (when changed) and bakes the list into volume; false when the
    // generator has no shader.
    bool Bake(ProceduralShaderGenerator& generator, const Scenegraph::NodeList& list, D3D11::VolumeTexture*& volume,
              RenderContext* context);
    // Runs the technique into a fresh state volume that becomes current.
    void RunStatePass(BaseShader* effect, RenderContext* context, const char* technique);

    MeshingEffectSlot m_bakeTemplate;
};

inline constexpr Scenegraph::Parameter<MeshingReactionDiffusionNode> kMeshingReactionDiffusionNodeParameters[] = {
        Scenegraph::Listed<MeshingReactionDiffusionNode>(&MeshingReactionDiffusionNode::m_distanceOffset),
        Scenegraph::Listed<MeshingReactionDiffusionNode>(&MeshingReactionDiffusionNode::m_shellThickness),
        {&MeshingReactionDiffusionNode::m_growthPattern, "Growth Pattern", "0.0"},
};
constexpr const auto& ParametersOf(const MeshingReactionDiffusionNode*)
{
    return kMeshingReactionDiffusionNodeParameters;
}

class MeshingMeltNode : public Scenegraph::WithParameters<MeshingMeltNode, MeshingSampledVolumeNode> {
public:
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(MeshingBaseNode::kTypeId, MeshingKindFactor::kMelt);
    static constexpr const char* kEffectName = "MeshingMeltShader.fx";
    static constexpr float kMaxIterations = 64.0f;
    // Cells of blocks far from the surface keep this value.
    static constexpr float kFarValue = 100.0f;

    MeshingMeltNode();
    ~MeshingMeltNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    void ReleaseFrameResources() override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void PrepareGridResources(RenderContext* context, const Core::Matrix44& gridTransform, int32_t width,
                              int32_t height, int32_t depth, int32_t flag0, int32_t flag1) override;

    D3D11::VolumeTexture* GetSampledVolume() const override { return m_resultVolume; }
    Core::Matrix44 GetSamplingTransform(float& scale, const Core::Matrix44& parent) const override;
    ProceduralShaderGenerator& GetGenerator() { return m_generator; }

    Scenegraph::NodeInput m_boundingBox{"Bounding Box", 1};
    Scenegraph::NodeInput m_sourceRoot{"Source Procedural Root", 1};
    Scenegraph::Envelope m_iterations;
    int32_t m_gridWidth = 64;
    int32_t m_gridHeight = 64;
    int32_t m_gridDepth = 64;
    D3D11::VolumeTexture* m_resultVolume = nullptr; // borrowed
    ProceduralShaderGenerator m_generator;

private:
    // T x the "Bounding Box" node's world transform (identity when none).
    Core::Matrix44 GridTransform() const;
    void RunPass(BaseShader* effect, RenderContext* context, const Core::Matrix44& gridToWorld, float blend,
                 Scenegraph::BaseNode* source);

    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_arguments;
};

inline constexpr Scenegraph::Parameter<MeshingMeltNode> kMeshingMeltNodeParameters[] = {
        Scenegraph::Listed<MeshingMeltNode>(&MeshingMeltNode::m_distanceOffset),
        Scenegraph::Listed<MeshingMeltNode>(&MeshingMeltNode::m_shellThickness),
        {&MeshingMeltNode::m_iterations, "Iterations", "0.0"},
};
constexpr const auto& ParametersOf(const MeshingMeltNode*) { return kMeshingMeltNodeParameters; }

} // namespace Tessarine::Fwd
