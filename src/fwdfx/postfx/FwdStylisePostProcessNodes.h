#pragma once
// Stylising post-effect types: "Dither", "VHS Scanlines", "Sharpen",
// "Dot Matrix" and "Pixellate", each embedding its run-time node and
// pushing its properties into it.

#include "fwd/postfx/DitherPostProcessNode.h"
#include "fwd/postfx/StylisePostProcessNodes.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"
#include "fxbase/application/PropertyRequest.h"

#include <cstdint>

namespace Tessarine::FwdFX {

inline constexpr PropertyChoice kQuantisationModeChoices[] = {{0, "None"}, {1, "Step"}, {2, "Step + Dither"}};

// "Active" ahead of the rows, "Shader" after them.
inline constexpr PostFxShape kStyliseShape{.m_active = true};

using FwdDitherPostProcess = DeclaredNodeType<Fwd::DitherPostProcessNodeType, PostFxTypeOf>;

using FwdVHSScanlinePostProcess = DeclaredNodeType<Fwd::VHSScanlinePostProcessType, PostFxTypeOf>;

using FwdSharpenPostProcess = DeclaredNodeType<Fwd::SharpenPostProcessType, PostFxTypeOf>;

// Keeps its own skeleton: its "Shader" row stands among its rows, and the
// tile sheet's values are the type's own until the sheet is switched on.
// A document-side class for answers of its own (DescribeProperty), values it keeps itself, an apply step of its own.
class FwdDotMatrixPostProcess : public FwdBasePostProcessNode {
public:
    FwdDotMatrixPostProcess();
    ~FwdDotMatrixPostProcess() override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // The sheet's settings are enabled only while "Use Tile Sheet" is on.
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    Fwd::DotMatrixPostProcess& GetPostProcess() { return m_node; }

private:
    Fwd::DotMatrixPostProcess m_node;
    FXBase::Resource* m_tileImage = nullptr;
    int32_t m_useTileSheet = 0;
    int32_t m_tilesAcross = 1;
    int32_t m_tilesDown = 1;
    int32_t m_tileLayout = 0;
};

// A document-side class for answers of its own (DescribeProperty), an apply step of its own.
class FwdPixellatePostProcess : public PostFxTypeOf<FwdPixellatePostProcess, Fwd::PixellatePostProcess> {
public:
    using N = Fwd::PixellatePostProcess;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "D7BA9FB5-2395-43C5-9D05-8B99B0371AF0";
    static constexpr PostFxShape kShape{.m_active = true, .m_shader = false};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kPixellateParameters, &N::m_resolution),
            Row{"Attributes", "Colour Quantisation", "1"}
                    .Copies(&N::m_quantisationMode)
                    .NumberedChoices(kQuantisationModeChoices),
            Row::Of("Attributes", Fwd::kPixellateParameters, &N::m_quantisationSteps)
                    .Widget(FXBase::PropertyRequest::WIDGET_NUMBER),
            Row{"Attributes", "CRT Emulation", "0"}
                    .Copies(&N::m_crtEmulation)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
    };

    // Also records a resolution the effect holds to its range.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // "Colour Quantisation Steps" is enabled only while quantising.
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
};

} // namespace Tessarine::FwdFX
