#pragma once
// The generate fertilizer times deformer: gives every vertex of the mesh a
// growth time, the number of mesh edges to the nearest seed vertex
// normalised to [0, 1), in w of its position, and marks the object as
// carrying per-point growth times so that its material draws with the uber
// shader's fertilizer permutation (only the surface whose time lies between
// the object's back time and grow time shows). Seeds by mode: 0 one vertex
// (Seed), 1 random vertices (a hash of index + Seed below "Use Amount"),
// 2 vertices whose weight in the selected weight map is above "Use Amount",
// 3 vertices whose "Image" brightness is above it; 4 takes the times from
// the image's brightness directly. With the visualise flag the times are
// painted into the vertex colours too (red to white, blue where no seed
// reaches). Times are made again from scratch on every run.

#include "core/system/Ref.h"
#include "fwd/fields/BaseObjectDeformerNode.h"
#include "scenegraph/Parameter.h"
#include "fwd/familybase/ImageNodeInput.h"

namespace Tessarine::Fwd {

class FertilizerTimeGeneratorDeformerNode
    : public Scenegraph::WithParameters<FertilizerTimeGeneratorDeformerNode, BaseObjectDeformerNode> {
public:
    enum Mode : int32_t { kSinglePoint = 0, kRandomPoints = 1, kWeightmap = 2, kSeedFromImage = 3, kImageDirect = 4 };

    FertilizerTimeGeneratorDeformerNode();
    ~FertilizerTimeGeneratorDeformerNode() override;

    // "Image", then the base's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void DeformMesh(RenderContext* context, const DeformerBuffers& buffers) override;
    // The same, "ApplyTimes" dispatched from the indirect arguments.
    void DeformMeshIndirect(RenderContext* context, const DeformerBuffers& buffers,
                            D3D11::DrawIndirectArgumentBuffer* indirect) override;

    // Reads what the last run recorded about its flood fill (a vertex stack
    // that overflowed, rounds that ran out) and logs each once per node;
    // without waiting, a run the GPU has not finished is looked at later.
    void ReportGrowthStatus(bool wait);

    ImageNodeInput m_image{"Image", 1000};
    Scenegraph::Envelope m_useAmount;
    int32_t m_visualise = 1;
    int32_t m_mode = kSinglePoint;
    int32_t m_seed = 0;

protected:
    // AMOUNT ("Use Amount"), WEIGHTIMAGE (the "Image" input's texture), then
    // the shared variables (the weight maps among them).
    void BindParameters(RenderContext* context, BaseShader* effect) override;

private:
    void Grow(RenderContext* context, const DeformerBuffers& buffers, D3D11::DrawIndirectArgumentBuffer* indirect);

    // Two words set by the flood fill, and the copy read back.
    Core::Ref<D3D11::StructuredBuffer> m_status;
    Core::Ref<D3D11::StructuredBuffer> m_statusCopy;
    bool m_statusPending = false;
    bool m_reportedOverflow = false;
    bool m_reportedRounds = false;
};

using FertilizerTimeGeneratorDeformerParameter = Scenegraph::Parameter<FertilizerTimeGeneratorDeformerNode>;
inline constexpr FertilizerTimeGeneratorDeformerParameter kFertilizerTimeGeneratorDeformerParameters[] = {
        {&FertilizerTimeGeneratorDeformerNode::m_useAmount, "Use Amount", "0.05"},
};
constexpr const auto& ParametersOf(const FertilizerTimeGeneratorDeformerNode*)
{
    return kFertilizerTimeGeneratorDeformerParameters;
}

} // namespace Tessarine::Fwd
