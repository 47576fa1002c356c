#pragma once
// "Transform Image": moves, turns and scales the layer image about its
// centre, each axis with its edge mode (0 clamp, 1 repeat, 2 clip). It has
// no blend, channel or "Shader" properties.

#include "fwd/postfx/VisionFilterPostProcessNodes.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

namespace Tessarine::FwdFX {

class FwdTransformPostProcessNode : public PostFxTypeOf<FwdTransformPostProcessNode, Fwd::TransformPostEffectNode> {
public:
    using N = Fwd::TransformPostEffectNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "5BDBFDDD-E9E2-4045-9B03-DEB9A8B59811";
    static constexpr PostFxShape kShape{.m_blend = false, .m_channels = false, .m_shader = false};
    static constexpr PropertyChoice kWrapModes[] = {{0, "Clamp"}, {1, "Repeat"}, {2, "Clip"}};
    static constexpr Row kRows[] = {
            Row::Of("Transform", Fwd::kTransformPostEffectNodeParameters, &N::m_positionX),
            Row::Of("Transform", Fwd::kTransformPostEffectNodeParameters, &N::m_positionY),
            Row::Of("Transform", Fwd::kTransformPostEffectNodeParameters, &N::m_rotation),
            Row::Of("Transform", Fwd::kTransformPostEffectNodeParameters, &N::m_scaleX),
            Row::Of("Transform", Fwd::kTransformPostEffectNodeParameters, &N::m_scaleY),
            Row{"Attributes", "Wrap Mode X", "0"}.Copies(&N::m_wrapX).NumberedChoices(kWrapModes),
            Row{"Attributes", "Wrap Mode Y", "0"}.Copies(&N::m_wrapY).NumberedChoices(kWrapModes),
    };
};

} // namespace Tessarine::FwdFX
