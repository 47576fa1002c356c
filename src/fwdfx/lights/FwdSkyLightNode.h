#pragma once
// "Sky Light": the document side of the sky light. Its transform places
// the sky; "Brightness", "Sky Dome Radius" and "Dome Vertical Weight" drive
// the node's envelopes; the sample-direction count (16 to 1,024), the
// shadow-map size (128 to 1,024) and the directions rendered per frame go
// to the node as they are. Declared by its catalogue row and rows
// (LightingTypeOf); the clamps and the restart on reset are its own.

#include "fwd/lights/SkyLightNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/lights/LightPropertyNames.h"
#include "fwdfx/lights/LightingTypeOf.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

// What the apply step hands the sky light, as the document gives it.
struct SkyLightValues {
    FXBase::Resource* m_shader = nullptr;
    int32_t m_numSampleDirections = 256;
    int32_t m_shadowMapSize = 512;
    int32_t m_rendersPerFrame = 256;
};

// A document-side class for events of its own, values it keeps itself, an apply step of its own.
class FwdSkyLightNode : public LightingTypeOf<FwdSkyLightNode, Fwd::SkyLightNode, SkyLightValues, FwdBaseNode> {
public:
    using N = Fwd::SkyLightNode;
    using V = SkyLightValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "2E09C9AD-FABA-4153-8FBC-9516111B329C";
    static constexpr int32_t kColour = 0xAAEEEE;
    static constexpr const char* kAttributes = LightNames::kAttributes;
    static constexpr Row kRows[] = {
            Row{kAttributes, "Shader", "0"}.Keeps(&V::m_shader).Accepts(kShaderResourceTypes),
            Row{kAttributes, "Omnidirectional", "0"}.Copies(&N::m_omnidirectional).Widget(LightNames::kCheckBox),
            Row::Of(kAttributes, Fwd::kSkyLightNodeParameters, &N::m_brightness),
            Row::Of(kAttributes, Fwd::kSkyLightNodeParameters, &N::m_skyDomeRadius),
            Row::Of(kAttributes, Fwd::kSkyLightNodeParameters, &N::m_domeVerticalWeight),
            Row{kAttributes, "Num Sample Directions", "256"}.Keeps(&V::m_numSampleDirections),
            Row{kAttributes, "Shadow Map Size", "512"}.Keeps(&V::m_shadowMapSize),
            Row{kAttributes, "Num Sample Direction Renders Per Frame", "256"}.Keeps(&V::m_rendersPerFrame),
    };

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    void OnEvent(FXBase::Event& event) override;
    Fwd::SkyLightNode& GetSkyLightNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
