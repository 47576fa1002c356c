#pragma once
// Glitches of a broken digital stream at the level of compression blocks.
// A list of glitches lives on the GPU: each covers a random run of blocks
// for a random time and is renewed at "Glitch Rate" refreshes per second
// from a seed of the scene time (so replaying a time replays its
// glitches). At each refresh the input is held; the live glitches age by
// the time since the last refresh and new ones are appended.
// "DigitalColourBlocksPostProcess" replaces glitched blocks by posterised,
// channel-masked, shifted copies of the held frame;
// "DigitalChromaGlitchPostProcess" shifts glitched blocks and splits their
// colour channels. The result is blended with the input.

#include "fwd/familybase/ImageNodeInput.h"
#include "fwd/familybase/BasePostProcessNode.h"
#include "fwd/postfxbase/ClassEffectHolder.h"
#include "fwd/postfx/PostFxShape.h"
#include "scenegraph/NodeTypeDeclaration.h"

#include <cstdint>
#include <memory>

namespace Tessarine::D3D11 {
class DrawIndirectArgumentBuffer;
class GenerateDrawCall;
class StructuredBuffer;
class Texture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class VisionProcessingUtils;

class DigitalBlockGlitchPostProcess
    : public Scenegraph::WithParameters<DigitalBlockGlitchPostProcess, BasePostProcessNode> {
public:
    // Records of the glitch list, and their size in bytes.
    static constexpr uint32_t kMaxGlitches = 1024;
    static constexpr uint32_t kGlitchRecordBytes = 20;

    ~DigitalBlockGlitchPostProcess() override;

    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ReleaseFrameResources() override;
    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    // The block edge in pixels for a "Block Size": 1 to 128, truncated.
    static uint32_t BlockEdge(float blockSize);
    // How many new glitches a refresh at the seed offset creates (0 when
    // the frame amount's draw says none).
    uint32_t NewGlitchCount(uint32_t seedOffset) const;
    // The seed of the time: hundredths of a second times 1337, wrapping.
    static uint32_t SeedOffset(float seconds);
    // The live glitch list (null before the first refresh).
    D3D11::StructuredBuffer* GetGlitchList() const { return m_glitches; }
    D3D11::RenderTarget* GetHoldTarget() const { return m_holdTarget; }
    BaseShader* GetOwnEffect() const { return m_ownEffect.Get(); }

    ImageNodeInput m_blockImage{"Block Image", 1};
    Scenegraph::Envelope m_blockSize, m_breakupAmount, m_breakupFrameAmount, m_breakupSize, m_displaceAmount,
            m_glitchRate, m_glitchDuration;

protected:
    DigitalBlockGlitchPostProcess(BaseShader*& shared, const char* effectName, bool chroma);
    // The class's own parameters and the final technique's name.
    virtual void BindOwnParameters(BaseShader* effect) = 0;
    virtual const char* FinalTechnique() const = 0;
    // HOLDTARGET's texture for the frame.
    virtual D3D11::Texture* HoldSource(D3D11::RenderTarget* input) const = 0;

private:
    void Refresh(BaseShader* effect, D3D11::RenderTarget* input, uint32_t seedOffset, RenderContext* context);

    bool m_chroma;
    ClassEffectHolder m_ownEffect;
    std::unique_ptr<VisionProcessingUtils> m_vision;
    D3D11::GenerateDrawCall* m_generator = nullptr;           // one reference
    D3D11::DrawIndirectArgumentBuffer* m_arguments = nullptr; // one reference, made on first use
    D3D11::StructuredBuffer* m_glitches = nullptr;            // borrowed, kept across frames
    D3D11::RenderTarget* m_holdTarget = nullptr;              // borrowed, kept across frames
    float m_countdown = 0.0f;
    float m_sinceRefresh = 0.0f;
};

class DigitalColourBlocksPostProcess : public DigitalBlockGlitchPostProcess {
public:
    static constexpr const char* kEffectName = "DigitalColourBlocksShader.fx";
    DigitalColourBlocksPostProcess();

protected:
    void BindOwnParameters(BaseShader* effect) override;
    const char* FinalTechnique() const override { return "CopyToScreen"; }
    D3D11::Texture* HoldSource(D3D11::RenderTarget* input) const override;
};

class DigitalChromaGlitchPostProcess
    : public Scenegraph::WithParameters<DigitalChromaGlitchPostProcess, DigitalBlockGlitchPostProcess> {
public:
    static constexpr const char* kEffectName = "DigitalChromaGlitchShader.fx";
    DigitalChromaGlitchPostProcess();

    Scenegraph::Envelope m_glitchLevelBlend;
    int32_t m_hold = 0;
    // 0 splits red from green and blue, 1 dark from light, other: no split.
    int32_t m_mode = 0;

protected:
    void BindOwnParameters(BaseShader* effect) override;
    const char* FinalTechnique() const override;
    D3D11::Texture* HoldSource(D3D11::RenderTarget* input) const override;
};

using DigitalBlockGlitchPostProcessParameter = Scenegraph::Parameter<DigitalBlockGlitchPostProcess>;
inline constexpr DigitalBlockGlitchPostProcessParameter kDigitalBlockGlitchPostProcessParameters[] = {
        DigitalBlockGlitchPostProcessParameter{&DigitalBlockGlitchPostProcess::m_blockSize, "Block Size", "16"}.Feeds(
                "BLOCKSIZE"),
        DigitalBlockGlitchPostProcessParameter{&DigitalBlockGlitchPostProcess::m_breakupAmount, "Breakup Amount", "1"}
                .Feeds("BREAKUPAMOUNT"),
        {&DigitalBlockGlitchPostProcess::m_breakupFrameAmount, "Breakup Frame Amount", "1"},
        DigitalBlockGlitchPostProcessParameter{&DigitalBlockGlitchPostProcess::m_breakupSize, "Breakup Size", "1"}
                .Feeds("BREAKUPSIZE"),
        DigitalBlockGlitchPostProcessParameter{&DigitalBlockGlitchPostProcess::m_displaceAmount, "Displace Amount", "1"}
                .Feeds("DISPLACEAMOUNT"),
        {&DigitalBlockGlitchPostProcess::m_glitchRate, "Glitch Rate", "15"},
        DigitalBlockGlitchPostProcessParameter{&DigitalBlockGlitchPostProcess::m_glitchDuration, "Glitch Duration", "1"}
                .Feeds("GLITCHDURATION"),
};
constexpr const auto& ParametersOf(const DigitalBlockGlitchPostProcess*)
{
    return kDigitalBlockGlitchPostProcessParameters;
}

using DigitalChromaGlitchPostProcessParameter = Scenegraph::Parameter<DigitalChromaGlitchPostProcess>;
inline constexpr DigitalChromaGlitchPostProcessParameter kDigitalChromaGlitchPostProcessParameters[] = {
        DigitalChromaGlitchPostProcessParameter{&DigitalChromaGlitchPostProcess::m_glitchLevelBlend,
                                                "Glitch Level Blend", "0.5"}
                .Feeds("GLITCHLEVELBLEND"), // Set: the glitched blocks show the frame held at the last refresh.
};
constexpr const auto& ParametersOf(const DigitalChromaGlitchPostProcess*)
{
    return kDigitalChromaGlitchPostProcessParameters;
}

// "Block Size", the breakup and displacement amounts, "Glitch Rate" and
// "Glitch Duration".
struct DigitalColourBlocksPostProcessType : Scenegraph::NodeTypeDeclaration<DigitalColourBlocksPostProcess> {
    using N = DigitalColourBlocksPostProcess;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"0FC62E0C-18D3-40E6-B193-DA9E58245A55",
                                                            "Digital Block Glitch",
                                                            "Digital Block Glitch",
                                                            "Post-FX::Stylisation",
                                                            0x808080,
                                                            "FwdDigitalColourBlocksPostProcess"};
    static constexpr PostFxShape kShape{.m_active = true};
    static constexpr Row kRows[] = {
            {"Attributes", "Block Size", "32", &N::m_blockSize},
            {"Attributes", "Breakup Amount", "0.1", &N::m_breakupAmount},
            {"Attributes", "Breakup Frame Amount", "0.5", &N::m_breakupFrameAmount},
            {"Attributes", "Breakup Size", "0.5", &N::m_breakupSize},
            {"Attributes", "Displace Amount", "0.5", &N::m_displaceAmount},
            {"Attributes", "Glitch Rate", "15", &N::m_glitchRate},
            {"Attributes", "Glitch Duration", "0.3", &N::m_glitchDuration},
    };
};

} // namespace Tessarine::Fwd
