#pragma once
// "Slit Scan": the frame cut into equal strips along one axis, strip i
// showing the frame i steps back. The past frames come from the node's own
// ring of up to 30 copies, or from a frame-delay node linked to its "Frame
// Delay Node" input. "Delay Range" sets the strip count (rounded up);
// "Gap Width" leaves the far part of every strip transparent black.

#include "fwd/familybase/BasePostProcessNode.h"
#include "fwd/postfx/PostFxShape.h"
#include "fwd/postfxbase/ClassEffectHolder.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/NodeTypeDeclaration.h"

#include <cstdint>

namespace Tessarine::Fwd {

class SlitScanPostProcess : public Scenegraph::WithParameters<SlitScanPostProcess, BasePostProcessNode> {
public:
    static constexpr const char* kEffectName = "SlitScanShader.fx";
    static constexpr uint32_t kMaxFrames = 30;
    static constexpr uint32_t kMaxStrips = 4096;
    // Strips along +x, +y, and the two mirrored.
    static constexpr int32_t kDirectionX = 0;
    static constexpr int32_t kDirectionY = 1;
    static constexpr int32_t kDirectionNegativeX = 2;
    static constexpr int32_t kDirectionNegativeY = 3;

    SlitScanPostProcess();
    ~SlitScanPostProcess() override;

    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ReleaseFrameResources() override;
    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    // The strip count of a "Delay Range": rounded up, never below 0.
    static uint32_t StripCount(float delayRange);
    // The frames the own ring holds now.
    uint32_t GetHeldFrameCount() const;
    BaseShader* GetOwnEffect() const { return m_ownEffect.Get(); }

    Scenegraph::NodeInput m_frameDelayNode{"Frame Delay Node", 1};
    Scenegraph::Envelope m_numSlices, m_delayRange, m_gapWidth;
    int32_t m_direction = kDirectionX;

private:
    // Shifts the ring one frame back and stores a copy of the input first.
    void StoreFrame(D3D11::RenderTarget* input, uint32_t kept, RenderContext* context);

    ClassEffectHolder m_ownEffect;
    D3D11::RenderTarget* m_ring[kMaxFrames] = {}; // entry 0 the newest, borrowed from the cache
};

using SlitScanPostProcessParameter = Scenegraph::Parameter<SlitScanPostProcess>;
inline constexpr SlitScanPostProcessParameter kSlitScanPostProcessParameters[] = {
        {&SlitScanPostProcess::m_numSlices, "Num Slices"},
        SlitScanPostProcessParameter{&SlitScanPostProcess::m_delayRange, "Delay Range", "30"}.Feeds("DELAYRANGE"),
        SlitScanPostProcessParameter{&SlitScanPostProcess::m_gapWidth, "Gap Width"}.Feeds("GAPWIDTH").AtLeast(0),
        Scenegraph::Inherited<SlitScanPostProcess>(&SlitScanPostProcess::m_blendAmount, "BLENDAMOUNT"),
};
constexpr const auto& ParametersOf(const SlitScanPostProcess*) { return kSlitScanPostProcessParameters; }

// "Gap Width", "Delay Range" and "Direction" (0 "+X", 1 "+Y", 2 "-X",
// 3 "-Y"); no active switch and no blend properties.
struct SlitScanPostProcessType : Scenegraph::NodeTypeDeclaration<SlitScanPostProcess> {
    using N = SlitScanPostProcess;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"4C13B8A4-0506-4668-A4FC-03D3E385218F",
                                                            "Slit Scan",
                                                            "Slit Scan",
                                                            "Post-FX::Stylisation",
                                                            0x808080,
                                                            "FwdSlitScanPostProcess"};
    static constexpr PostFxShape kShape{.m_blend = false, .m_channels = false};
    static constexpr Scenegraph::PropertyChoice kDirections[] = {{0, "+X"}, {1, "+Y"}, {2, "-X"}, {3, "-Y"}};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kSlitScanPostProcessParameters, &N::m_gapWidth),
            Row::Of("Attributes", kSlitScanPostProcessParameters, &N::m_delayRange),
            Row{"Attributes", "Direction", "0"}.Copies(&N::m_direction).NumberedChoices(kDirections),
    };
};

} // namespace Tessarine::Fwd
