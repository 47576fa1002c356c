/*
 * Draws random cell noise into a 2D target or a volume, choosing the effect's technique by the
 * node's mode. An emit begins the technique, feeds the parameters and the grid size, then draws a
 * quad under the node's world matrix. The pattern number is derived from the generation time and
 * the animation rate, so the same time and rate give the same number. Nodes share one effect, so
 * an emit sets its own values again before it draws.
 */
#include "fwd/generators/NoiseGeneratorNode.h"

#include "core/system/LogMessage.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_noiseParametersListed =
        Scenegraph::ListParameterTable("NoiseGeneratorNode", kNoiseParameters);

constexpr const char* kNoiseSource = "NoiseGeneratorNode";

BaseShader* g_noiseEffect = nullptr;

// Passes the sides as they are but raises them to at least 1 for the inverses, so an empty side
// gives 1 rather than infinity.
void SetSize(BaseShader* shader, uint32_t width, uint32_t height, uint32_t depth)
{
    const float size[3] = {float(width), float(height), float(depth)};
    const float inverse[3] = {1.0f / float(std::max(width, 1u)), 1.0f / float(std::max(height, 1u)),
                              1.0f / float(std::max(depth, 1u))};
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("GRIDSIZE")) p->SetFloat3(size);
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("INVGRIDSIZE")) p->SetFloat3(inverse);
}

} // namespace

uint32_t NoiseGeneratorNode::FrameIndex(double rate, double time)
{
    // A rate of 1000 at 0.0125 s gives 12.5, which truncates to pattern 12.
    const double index = rate * time;
    // The negated comparison catches NaN as well as zero and negative products.
    if (!(index > 0.0)) return 0;
    // Converting a double beyond the range of uint32_t is undefined in C++, so large products are
    // capped before the cast.
    if (index >= double(std::numeric_limits<uint32_t>::max())) return std::numeric_limits<uint32_t>::max();
    return uint32_t(index);
}

NoiseGeneratorNode::NoiseGeneratorNode()
{
    Scenegraph::DeclareParameters(*this, kNoiseParameters);
}

NoiseGeneratorNode::~NoiseGeneratorNode()
{
    // Cleared before the release, so the base destructor finds no pointer to an effect this node
    // has let go.
    if (m_currentShader == m_effect) m_currentShader = nullptr;
    ReleaseShared(m_effect, g_noiseEffect);
}

BaseShader* NoiseGeneratorNode::GetClassEffect()
{
    // Creation waits for a render device; until there is one the member stays null and the next
    // call tries again.
    if (!m_effect && D3D11::RenderDevice::GetInstance())
        m_effect = TakeShared(g_noiseEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_effect;
}

// Needs a current shader, so the emits call it after BeginEmit has succeeded.
void NoiseGeneratorNode::SetParameters()
{
    BaseShader* shader = m_currentShader;
    const uint32_t frame = FrameIndex(double(m_animationRate.GetValue()), m_generationTime);
    FeedParameters(shader, *this, kNoiseParameters);
    shader->SetFloat("NOISETIME", float(m_generationTime));
    shader->SetInt("RGBNOISE", int32_t(m_rgbNoise));
    // Lines differ from points by this flag alone and use the same technique; mode 2 is chosen by
    // technique in the emits.
    shader->SetInt("USELINES", m_mode == 1 ? 1 : 0);
    shader->SetFloat("FSEQUENCEINDEX", float(frame));
}

void NoiseGeneratorNode::Emit2D(RenderContext* context, D3D11::RenderTarget** slot)
{
    GpuMarker section("GenerateNoise2D");
    if (!BeginEmit(context, GetClassEffect(), m_mode == 2 ? "EmitNoiseTimeFiltered2D" : "EmitNoise2D")) return;
    D3D11::RenderTarget* target = slot ? *slot : nullptr;
    // The cell grid comes from the target's size, so the emit stops here before it sets parameters
    // or draws.
    TESS_GUARD_VOID(target, Warning, kNoiseSource, "target", "noise generator drawn without a target: nothing drawn");
    SetParameters();
    // A 2D target counts as one cell deep: 640 x 480 gives a grid of (640, 480, 1).
    SetSize(m_currentShader, target->GetWidth(), target->GetHeight(), 1);
    WorldScope world(context, m_worldMatrix);
    DrawQuad2D(context, slot);
}

void NoiseGeneratorNode::Emit3D(RenderContext* context, D3D11::VolumeTexture** slot)
{
    GpuMarker section("GenerateNoise3D");
    if (!BeginEmit(context, GetClassEffect(), m_mode == 2 ? "EmitNoiseTimeFiltered3D" : "EmitNoise3D")) return;
    SetParameters();
    if (slot && *slot) {
        const auto& desc = (*slot)->GetDesc();
        // The volume's real depth goes in here, so cells are also divided along the third axis.
        SetSize(m_currentShader, desc.Width, desc.Height, desc.Depth);
    }
    WorldScope world(context, m_worldMatrix);
    DrawQuad3D(context, slot);
}

} // namespace Tessarine::Fwd
