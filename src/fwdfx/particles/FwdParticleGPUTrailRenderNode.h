#pragma once
// "Trail Renderer": the document side of the trail renderer. "Rendering"
// holds how trails are drawn (blend mode, primitive type, thickness,
// softness, luminance, shadows, sorting, shader), "Trail Properties" how
// the rings grow and fade, and "Material" the material of extruded trails.
// Older documents keep both groups under "Attributes" and call "Primitive
// Type" "Thick Lines".

#include "fwd/particles/ParticleGPUTrailRenderNode.h"
#include "fwdfx/particles/FwdParticleGPURenderNodeBase.h"
#include "fwdfx/particles/FwdParticleScreenRenderShared.h"
#include "fxbase/effect/MaterialPropertyGroup.h"

namespace Tessarine::FwdFX {

struct TrailRendererValues : ParticleRendererValues {
    int32_t m_radialSegments = 4;
};

// A class of its own: answers, change and apply steps of its own.
class FwdParticleGPUTrailRenderNode
    : public ParticleRendererTypeOf<FwdParticleGPUTrailRenderNode, Fwd::ParticleGPUTrailRenderNode,
                                    TrailRendererValues> {
public:
    using R = Fwd::ParticleGPUTrailRenderNode;
    using V = TrailRendererValues;
    static constexpr const char* kClassId = "A5FB0B08-6B4B-49BB-B348-834D699258FD";
    // The values go to any particle renderer handed in (its own kind is checked when applied).
    static constexpr uint32_t kApplyTypeId = Fwd::ParticleGPURenderNode::kTypeId;
    static constexpr const char* kRendering = "Rendering";
    static constexpr const char* kTrail = "Trail Properties";
    static constexpr const char* kPrimitiveType = "Primitive Type";
    static constexpr FXBase::PropertyChoice kPrimitiveTypes[] = {
            {0, "Lines"}, {1, "Thick Lines"}, {3, "Thick Lines (Simplified)"}, {4, "Extruded Geometry"}};
    static constexpr FXBase::PropertyChoice kFadeModes[] = {{0, "Time"}, {1, "Length"}, {2, "Age"}};
    static constexpr const auto& kOwn = Fwd::kParticleGPUTrailRenderNodeParameters;
    static constexpr Row kRows[] = {
            ParticleAlphaRow<Row>(kOwn, &R::m_particleAlpha, kRendering),
            Row{kRendering, "Blend Mode", "0"}
                    .Copies(&R::m_blendMode)
                    .NumberedChoices(kParticleLineBlendModes.m_entries),
            Row{kRendering, kPrimitiveType, "1"}.Copies(&R::m_primitiveType).NumberedChoices(kPrimitiveTypes),
            Row::Of(kRendering, kOwn, &R::m_lineThickness).Default("1.0"),
            Row::Of(kRendering, kOwn, &R::m_thicknessRandomness),
            Row::Of(kRendering, kOwn, &R::m_lineSoftness).Default("1.0"),
            Row::Of(kRendering, kOwn, &R::m_luminance).Default("1.0"),
            LuminanceRandomnessRow<Row>(kRendering, "0.0"),
            SortKeyRow<Row>(kRendering),
            DepthBiasRow<Row>(kOwn, &R::m_depthBias, kRendering),
            YesNo(Row{kRendering, "Cast Shadows", "0"}.Copies(&R::m_castShadows)),
            SortParticlesRow<Row>(&R::m_sort, kRendering, "0"),
            ShaderRow<Row>(kRendering),
            Row::Of(kTrail, kOwn, &R::m_timeSpacing),
            Row{kTrail, "Trail Fade Mode", "0"}.Copies(&R::m_fadeMode).NumberedChoices(kFadeModes),
            Row::Of(kTrail, kOwn, &R::m_trailDecay),
            Row::Of(kTrail, kOwn, &R::m_trailFadeLength),
            Row::Of(kTrail, kOwn, &R::m_trailFadeAge),
            Row::Of(kTrail, kOwn, &R::m_trailFadeRange),
            Row{kTrail, "Num Trail Vertices", "32"}.Copies(&R::m_trailVertices),
            Row::Of(kTrail, kOwn, &R::m_particleUseAmount).Default("1.0"),
            Row{kTrail, "Num Radial Segments", "4"}.Keeps(&V::m_radialSegments),
    };

    // Older documents' groups and name, then the material group.
    FwdParticleGPUTrailRenderNode();

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    int OnPropertyChanged(FXBase::Property* property) override;
    R& GetTrailRenderer() { return m_node; }

private:
    FXBase::MaterialPropertyGroup m_material;
};

} // namespace Tessarine::FwdFX
