#pragma once
// "Background Wave": the program's wave mesh drawn over a background image
// by the document's effect ("Shader"), in the way "Mode" chooses (it
// follows its keyframes every frame); see Fwd::BackgroundWaveNode. Declared
// by its catalogue row and rows (GeometryTypeOf).

#include "fwd/geometry/BackgroundWaveNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/geometry/GeometryPropertyNames.h"
#include "fwdfx/geometry/GeometryTypeOf.h"
#include "fwdfx/postfx/PostEffectImages.h"

#include <cstdint>

namespace Tessarine::FwdFX {

// What the wave's steps hand the run-time node.
struct BackgroundWaveValues {
    FXBase::Resource* m_shader = nullptr;
    FXBase::Resource* m_backgroundTexture = nullptr;
    int32_t m_mode = 0;
};

// A document-side class for values it keeps itself, an update step of its own,
// an apply step of its own.
class FwdBackgroundWave : public GeometryTypeOf<FwdBackgroundWave, Fwd::BackgroundWaveNode, BackgroundWaveValues> {
public:
    using V = BackgroundWaveValues;
    using Row = FXBase::PropertyRow<Fwd::BackgroundWaveNode, V>;
    static constexpr const char* kClassId = "7315C7F0-013E-4798-BC0E-2E6879662E72";
    static constexpr const char* kBackgroundTypes[] = {kPostEffectImageResourceType, nullptr};
    static constexpr Row kRows[] = {
            Row{GeometryNames::kAttributes, "Shader", "0"}.Keeps(&V::m_shader).Accepts(kShaderResourceTypes),
            Row{GeometryNames::kAttributes, "Background Texture", "0"}
                    .Keeps(&V::m_backgroundTexture)
                    .Accepts(kBackgroundTypes),
            Row{GeometryNames::kAttributes, "Mode", "0"}.Keeps(&V::m_mode),
    };

    void Update(FXBase::UpdateContext& context) override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    Fwd::BackgroundWaveNode& GetWaveNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
