#pragma once
// "Mirror": the layer image remapped through one of three symmetric
// lookups and mixed with the input by the common blend: a single mirror
// line (mode 0), a four-way fold (mode 1) or a kaleidoscope of "Num
// Mirrors" segments that turns and scrolls with its own clock (mode 2).
// Any other mode leaves the image alone. Every instance shares the effect
// "MirrorShader".
//
// The kaleidoscope clock advances while the node renders enabled: in time
// mode 0 it is "Kalaidoscope Speed" x the scene time, otherwise it adds
// "Kalaidoscope Speed" x the frame's time step; ResetKaleidoscopeTime sets
// it back to 0.

#include "fwd/familybase/BasePostProcessNode.h"

#include <cstdint>

namespace Tessarine::Fwd {

class MirrorPostProcess : public Scenegraph::WithParameters<MirrorPostProcess, BasePostProcessNode> {
public:
    static constexpr const char* kEffectName = "MirrorShader.fx";
    static constexpr int32_t kModeMirror = 0;
    static constexpr int32_t kModeSimpleKaleidoscope = 1;
    static constexpr int32_t kModeKaleidoscope = 2;
    // The kaleidoscope divides by the mirror count: counts closer to 0
    // than this are drawn with it.
    static constexpr float kMinMirrors = 0.001f;

    MirrorPostProcess();
    ~MirrorPostProcess() override;

    // Advances the clock, then registers, while the node is enabled.
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;
    virtual void ResetKaleidoscopeTime();

    // The technique of a mode, null for a mode that draws nothing.
    static const char* TechniqueOf(int32_t mode);
    // The mirror count the effect gets for an envelope value.
    static float MirrorCountOf(float value);
    // The clock after a frame at the time with the step.
    void AdvanceClock(float time, float timeStep);

    float GetKaleidoscopeTime() const { return m_kaleidoscopeTime; }
    BaseShader* GetOwnEffect() const { return m_ownEffect; }

    Scenegraph::Envelope m_rotation, m_numMirrors, m_positionX, m_positionY, m_kaleidoscopeSpeed, m_kaleidoscopeOffset;
    int32_t m_mode = kModeMirror;
    int32_t m_timeMode = 0;

private:
    BaseShader* AcquireOwnEffect();

    float m_kaleidoscopeTime = 0.0f;
    BaseShader* m_ownEffect = nullptr; // one reference on the shared effect
};

using MirrorParameter = Scenegraph::Parameter<MirrorPostProcess>;
inline constexpr MirrorParameter kMirrorParameters[] = {
        MirrorParameter{&MirrorPostProcess::m_rotation, "Rotation"}.Feeds("MIRRORROTATION"),
        {&MirrorPostProcess::m_positionX, "Position X", "-1"},
        {&MirrorPostProcess::m_positionY, "Position Y"},
        MirrorParameter{&MirrorPostProcess::m_numMirrors, "Num Mirrors", "1"}
                .Feeds("NUMMIRRORS")
                .Shaped(&MirrorPostProcess::MirrorCountOf),
        {&MirrorPostProcess::m_kaleidoscopeSpeed, "Kalaidoscope Speed", "1"},
        {&MirrorPostProcess::m_kaleidoscopeOffset, "Kalaidoscope Offset"},
};
constexpr const auto& ParametersOf(const MirrorPostProcess*) { return kMirrorParameters; }

} // namespace Tessarine::Fwd
