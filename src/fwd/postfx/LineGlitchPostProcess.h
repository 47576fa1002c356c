#pragma once
// Glitches that rewrite the image one row (or column) at a time, one compute
// thread per line: "DataMoshPostProcess" sorts every run of bright pixels
// by brightness (pixel sorting), "BadDigitalPostProcess" breaks lines at
// random points and repeats a pixel or skips ahead in the source, like a
// damaged digital signal. Both copy the input into a borrowed texture
// ("CopyImages"), rewrite its lines ("SortHoriz" for rows, "SortVert" for
// columns) and draw it back over the input through the common blend
// ("ApplyToScreen").

#include "fwd/familybase/BasePostProcessNode.h"
#include "fwd/postfx/PostFxShape.h"
#include "fwd/postfxbase/ClassEffectHolder.h"
#include "scenegraph/NodeTypeDeclaration.h"

#include <cstdint>

namespace Tessarine::Fwd {

class LineGlitchPostProcess : public BasePostProcessNode {
public:
    static constexpr int32_t kRows = 0;
    static constexpr int32_t kColumns = 1;

    ~LineGlitchPostProcess() override;

    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    BaseShader* GetOwnEffect() const { return m_ownEffect.Get(); }

    // 0 works along rows, 1 along columns (set by the document every frame).
    int32_t m_direction = kRows;

protected:
    LineGlitchPostProcess(BaseShader*& shared, const char* effectName);
    // The class's own parameters for an image of the size.
    virtual void BindLineParameters(BaseShader* effect, uint32_t width, uint32_t height) = 0;

private:
    ClassEffectHolder m_ownEffect;
};

class DataMoshPostProcess : public Scenegraph::WithParameters<DataMoshPostProcess, LineGlitchPostProcess> {
public:
    static constexpr const char* kEffectName = "DatamoshShader.fx";

    DataMoshPostProcess();

    Scenegraph::Envelope m_brightnessThreshold;

protected:
    void BindLineParameters(BaseShader* effect, uint32_t width, uint32_t height) override;
};

class BadDigitalPostProcess : public Scenegraph::WithParameters<BadDigitalPostProcess, LineGlitchPostProcess> {
public:
    static constexpr const char* kEffectName = "BadDigitalShader.fx";

    BadDigitalPostProcess();

    // The three fractions of the line length in whole pixels (truncated).
    static int32_t PixelsOf(float fraction, uint32_t lineLength);

    Scenegraph::Envelope m_breakThreshold, m_breakPosMin, m_breakPosMax, m_maxRepeatLength;

protected:
    void BindLineParameters(BaseShader* effect, uint32_t width, uint32_t height) override;
};

using DataMoshPostProcessParameter = Scenegraph::Parameter<DataMoshPostProcess>;
inline constexpr DataMoshPostProcessParameter kDataMoshPostProcessParameters[] = {
        DataMoshPostProcessParameter{&DataMoshPostProcess::m_brightnessThreshold, "Brightness Threshold", "0.5"}.Feeds(
                "BRIGHTNESSTHRESHOLD"),
};
constexpr const auto& ParametersOf(const DataMoshPostProcess*) { return kDataMoshPostProcessParameters; }

using BadDigitalPostProcessParameter = Scenegraph::Parameter<BadDigitalPostProcess>;
inline constexpr BadDigitalPostProcessParameter kBadDigitalPostProcessParameters[] = {
        BadDigitalPostProcessParameter{&BadDigitalPostProcess::m_breakThreshold, "Break Threshold", "0.5"}.Feeds(
                "BREAKTHRESHOLD"),
        {&BadDigitalPostProcess::m_breakPosMin, "Break Pos Min"},
        {&BadDigitalPostProcess::m_breakPosMax, "Break Pos Max", "1"},
        {&BadDigitalPostProcess::m_maxRepeatLength, "Max Repeat Length", "0.5"},
};
constexpr const auto& ParametersOf(const BadDigitalPostProcess*) { return kBadDigitalPostProcessParameters; }

// "Brightness Threshold" and the direction (0 rows, 1 columns).
inline constexpr Scenegraph::PropertyChoice kGlitchLineDirections[] = {{0, "Horizontal"}, {1, "Vertical"}};

struct DataMoshPostProcessType : Scenegraph::NodeTypeDeclaration<DataMoshPostProcess> {
    using N = DataMoshPostProcess;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"0D0DC38B-C9E7-44D1-95E2-E61B2B400319",
                                                            "Pixel Sorting Glitches",
                                                            "Datamosh",
                                                            "Post-FX::Stylisation",
                                                            0x808080,
                                                            "FwdDataMoshPostProcess"};
    static constexpr const char* kTypeName = "Datamosh";
    static constexpr PostFxShape kShape{.m_active = true};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kDataMoshPostProcessParameters, &N::m_brightnessThreshold),
            Row{"Attributes", "Direction", "0"}.Copies(&N::m_direction).NumberedChoices(kGlitchLineDirections),
    };
};

// "Break Threshold", the span "Break Pos Min" to "Break Pos Max" and "Max
// Repeat Length" (fractions of the line), and the direction.
struct BadDigitalPostProcessType : Scenegraph::NodeTypeDeclaration<BadDigitalPostProcess> {
    using N = BadDigitalPostProcess;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"897B774C-F663-4C87-B848-261C512F9E9D",
                                                            "Bad Digital",
                                                            "Bad Digital",
                                                            "Test",
                                                            0x808080,
                                                            "FwdBadDigitalPostProcess"};
    static constexpr PostFxShape kShape{.m_active = true};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kBadDigitalPostProcessParameters, &N::m_breakThreshold),
            Row::Of("Attributes", kBadDigitalPostProcessParameters, &N::m_breakPosMin),
            Row::Of("Attributes", kBadDigitalPostProcessParameters, &N::m_breakPosMax),
            Row::Of("Attributes", kBadDigitalPostProcessParameters, &N::m_maxRepeatLength),
            Row{"Attributes", "Direction", "0"}.Copies(&N::m_direction).NumberedChoices(kGlitchLineDirections),
    };
};

} // namespace Tessarine::Fwd
