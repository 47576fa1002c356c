#pragma once
// "Apply Baked Lightmap": the objects below it draw with a baked lightmap,
// from a linked "Render To Texture" node or from a ".bla" lightmap
// animation ("Lightmap Animation"). Apply type, animation and the
// "Brightness"/"Contrast" envelopes reach the run-time node every frame in
// Update, so they take effect from the first frame on. Declared by its
// catalogue row and rows (LightingTypeOf).

#include "fwd/lights/ApplyBakedLightmapNode.h"
#include "fwdfx/lights/LightPropertyNames.h"
#include "fwdfx/lights/LightingTypeOf.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

struct ApplyBakedLightmapValues {
    FXBase::Resource* m_animation = nullptr;
    int32_t m_applyType = 0;
};

// A document-side class for answers of its own (DescribeProperty), an update step of its own, values it keeps itself.
class FwdApplyBakedLightmap
    : public LightingTypeOf<FwdApplyBakedLightmap, Fwd::ApplyBakedLightmapNode, ApplyBakedLightmapValues> {
public:
    using N = Fwd::ApplyBakedLightmapNode;
    using V = ApplyBakedLightmapValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "0D524B5C-30D9-4CD4-A0C5-CEBDA56E5103";
    static constexpr int32_t kColour = 0xFFFFAA;
    static constexpr const char* kAttributes = LightNames::kAttributes;
    static constexpr const char* kApplyType = "Apply Type";
    static constexpr const char* kAnimationTypes[] = {"8FDF082E-029A-4EA9-9906-7E04CC03D0B0", nullptr};
    static constexpr FXBase::PropertyChoice kApplyTypes[] = {{0, "Diffuse Lightmap"},
                                                             {1, "Diffuse Projected Lightmap"}};
    static constexpr Row kRows[] = {
            Row{kAttributes, "Lightmap Animation", "0"}.Keeps(&V::m_animation).Accepts(kAnimationTypes),
            Row{kAttributes, kApplyType, "0"}.Keeps(&V::m_applyType).NumberedChoices(kApplyTypes),
            Row::Of(kAttributes, Fwd::kApplyBakedLightmapNodeParameters, &N::m_brightness),
            Row::Of(kAttributes, Fwd::kApplyBakedLightmapNodeParameters, &N::m_contrast),
    };

    void Update(FXBase::UpdateContext& context) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    Fwd::ApplyBakedLightmapNode& GetApplyNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
