#pragma once
// "Voxel Cone Raytracer": the document side of the voxel cone tracer.
// "Shader" replaces the built-in effect; "Mode", "View Voxels", "Show Mip
// Level" and "Show Axis" go to the embedded run-time node; the nine
// brightness and cone values drive its envelopes. "Grid Resolution" (8 to
// 256, 256 by default) sizes the voxel volumes and the trees' first level,
// for machines whose GPU cannot voxelise at 256 every frame. Declared by
// its catalogue row and rows (NodeTypeOf).

#include "fwd/raytrace/VoxelConeRaytraceNode.h"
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

// The shader, mode, grid size and cone values the type hands over or
// checks itself (the cone values are also driven into the run-time node).
struct VoxelConeRaytraceValues {
    FXBase::Resource* m_shader = nullptr;
    int32_t m_mode = 1;
    int32_t m_gridResolution = 256;
    // The cone values the tracer holds to ranges, for the warning.
    float m_coneRadius = 0.4f;
    float m_maxRayDistance = 1.0f;
    float m_rayStartOffset = 4.0f;
};

// A document-side class for values it keeps itself, an apply step of its own.
class FwdVoxelConeRaytraceNode : public NodeTypeOf<FwdVoxelConeRaytraceNode, FwdBaseModifier,
                                                   Fwd::VoxelConeRaytraceNode, VoxelConeRaytraceValues> {
public:
    using N = Fwd::VoxelConeRaytraceNode;
    using V = VoxelConeRaytraceValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "933B7C52-C7C4-4844-A064-AECFD509642D";
    // The type answers its class's older name.
    static constexpr const char* kTypeName = "Voxel Cone Raytracer";
    static constexpr const char* kGridResolution = "Grid Resolution";
    static constexpr FXBase::PropertyChoice kConeModes[] = {{0, "Ambient Occlusion"},
                                                            {1, "Ambient Occlusion * Colour"},
                                                            {2, "Diffuse Bounce"},
                                                            {3, "Diffuse And Reflection"},
                                                            {4, "Reflection"}};
    static constexpr Row kRows[] = {
            Row{"Attributes", "Shader", "0"}.Keeps(&V::m_shader).Accepts(kShaderResourceTypes),
            Row{"Attributes", "Mode", "1"}.Keeps(&V::m_mode).NumberedChoices(kConeModes),
            Row::Of("Attributes", Fwd::kVoxelConeRaytraceNodeParameters, &N::m_brightness),
            Row::Of("Attributes", Fwd::kVoxelConeRaytraceNodeParameters, &N::m_pointBrightness),
            Row::Of("Attributes", Fwd::kVoxelConeRaytraceNodeParameters, &N::m_diffuseBrightness),
            Row::Of("Attributes", Fwd::kVoxelConeRaytraceNodeParameters, &N::m_reflectionBrightness),
            Row::Of("Attributes", Fwd::kVoxelConeRaytraceNodeParameters, &N::m_envmapBrightness),
            Row::Of("Attributes", Fwd::kVoxelConeRaytraceNodeParameters, &N::m_coneRadius)
                    .Default("0.4")
                    .Keeps(&V::m_coneRadius),
            Row::Of("Attributes", Fwd::kVoxelConeRaytraceNodeParameters, &N::m_maxRayDistance)
                    .Keeps(&V::m_maxRayDistance),
            Row::Of("Attributes", Fwd::kVoxelConeRaytraceNodeParameters, &N::m_rayStartOffset)
                    .Default("4")
                    .Keeps(&V::m_rayStartOffset),
            Row::Of("Attributes", Fwd::kVoxelConeRaytraceNodeParameters, &N::m_distanceIntensityBoost).Default("0.1"),
            Row{"Attributes", "View Voxels", "0"}
                    .Copies(&N::m_viewVoxels)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            Row{"Attributes", "Show Mip Level", "0"}.Copies(&N::m_showMipLevel),
            Row{"Attributes", "Show Axis", "0"}.Copies(&N::m_showAxis),
            Row{"Attributes", kGridResolution, "256"}.Keeps(&V::m_gridResolution),
    };

    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::VoxelConeRaytraceNode& GetRaytraceNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
