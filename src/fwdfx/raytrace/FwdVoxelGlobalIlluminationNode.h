#pragma once
// "Voxel Global Illumination": the document side of the voxel global
// illumination node, declared by its catalogue row and rows (NodeTypeOf).
// "Shader" replaces the built-in effect; "Resolution", "Iterative",
// "Stagger Updates Over Multiple Frames" and "Ambient Occlusion Only" go to
// the embedded run-time node, the four float properties drive its
// envelopes of the same names.

#include "fwd/raytrace/VoxelGlobalIlluminationNode.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyChoices.h"
#include "fxbase/effect/PropertyRows.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

// The shader and resolution the type hands over itself.
struct VoxelGlobalIlluminationValues {
    FXBase::Resource* m_shader = nullptr;
    int32_t m_resolution = 128;
};

// A document-side class for values it keeps itself, an apply step of its own,
// events it handles.
class FwdVoxelGlobalIlluminationNode
    : public NodeTypeOf<FwdVoxelGlobalIlluminationNode, FwdBaseModifier, Fwd::VoxelGlobalIlluminationNode,
                        VoxelGlobalIlluminationValues> {
public:
    using N = Fwd::VoxelGlobalIlluminationNode;
    using V = VoxelGlobalIlluminationValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "65E0B834-5A1B-4A17-AF89-6FD2535C623E";
    static constexpr const char* kResolution = "Resolution";
    static constexpr FXBase::PropertyChoice kResolutions[] = {{128, "128"}, {256, "256"}};
    static constexpr int32_t kCheckBox = FXBase::PropertyRequest::WIDGET_CHECKBOX;
    static constexpr Row kRows[] = {
            Row{"Attributes", "Shader", "0"}.Keeps(&V::m_shader).Accepts(kShaderResourceTypes),
            Row{"Attributes", kResolution, "128"}.Keeps(&V::m_resolution).NumberedChoices(kResolutions),
            Row{"Attributes", "Iterative", "0"}.Copies(&N::m_iterative).Widget(kCheckBox),
            Row{"Attributes", "Stagger Updates Over Multiple Frames", "0"}.Copies(&N::m_stagger).Widget(kCheckBox),
            Row{"Attributes", "Ambient Occlusion Only", "0"}.Copies(&N::m_ambientOcclusionOnly).Widget(kCheckBox),
            Row::Of("Attributes", Fwd::kVoxelGlobalIlluminationNodeParameters, &N::m_directIlluminationScale),
            Row::Of("Attributes", Fwd::kVoxelGlobalIlluminationNodeParameters, &N::m_indirectIlluminationScale),
            Row::Of("Attributes", Fwd::kVoxelGlobalIlluminationNodeParameters, &N::m_previousFrameBlend),
            Row::Of("Attributes", Fwd::kVoxelGlobalIlluminationNodeParameters, &N::m_emissiveSurfaceIntensityScale),
    };

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // Out of range and reset give the node's volumes back.
    void OnEvent(FXBase::Event& event) override;

    Fwd::VoxelGlobalIlluminationNode& GetIlluminationNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
