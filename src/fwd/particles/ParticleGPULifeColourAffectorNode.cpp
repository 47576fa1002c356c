/*
 * Bakes four key colours into a table and dispatches a shading effect that looks particles up in
 * it. The setters store values through CopyIfChanged and mark the table dirty; Apply calls
 * BakeTable first, so edits made between two frames cost one bake. The effect is shared through
 * g_lifeColourEffect unless the node has an override.
 */
#include "fwd/particles/ParticleGPULifeColourAffectorNode.h"

#include "fwd/render/FeedParameters.h"
#include "d3d11/Texture.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"

#include <cmath>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPULifeColourAffectorNodeListed = Scenegraph::ListParameterTable(
        "ParticleGPULifeColourAffectorNode", kParticleGPULifeColourAffectorNodeParameters);

} // namespace

namespace {

BaseShader* g_lifeColourEffect = nullptr;

} // namespace

ParticleGPULifeColourAffectorNode::ParticleGPULifeColourAffectorNode()
{
    Scenegraph::DeclareParameters(*this, kParticleGPULifeColourAffectorNodeParameters);
}

ParticleGPULifeColourAffectorNode::~ParticleGPULifeColourAffectorNode()
{
    ReleaseShadingEffect(m_shader, g_lifeColourEffect);
}

// Compares with the last accepted values, so slow drift is not lost: steps of 0.000004 are ignored
// twice, and the third, now 0.000012 away, is copied. One changed channel copies all four.
bool ParticleGPULifeColourAffectorNode::CopyIfChanged(float* target, const float* values)
{
    bool changed = false;
    for (int c = 0; c < 4; ++c) changed = changed || std::fabs(target[c] - values[c]) > kChangeEpsilon;
    if (changed)
        for (int c = 0; c < 4; ++c) target[c] = values[c];
    return changed;
}

void ParticleGPULifeColourAffectorNode::SetKeyColour(int32_t key, const float rgba[4])
{
    // A key outside 0 to 3 is ignored without marking the table.
    if (key < 0 || key >= kNumKeys) return;
    if (CopyIfChanged(m_keyColours[key], rgba)) m_tableDirty = true;
}

void ParticleGPULifeColourAffectorNode::SetKeySharpness(const float values[4])
{
    if (CopyIfChanged(m_keySharpness, values)) m_tableDirty = true;
}

void ParticleGPULifeColourAffectorNode::SetKeyScales(const float values[4])
{
    if (CopyIfChanged(m_keyScales, values)) m_tableDirty = true;
}

// Adds the four weighted keys without clamping, so entries can exceed 1. With the default white
// keys, entry 0 gets 16 from key 0, about 0.165 from key 1, 0.033 from key 2 and 0.009 from key 3,
// roughly 16.2 per channel.
void ParticleGPULifeColourAffectorNode::BakeEntry(uint32_t i, float out[4]) const
{
    // Dividing by 255 rather than 256 puts the last entry exactly at t = 1.
    const float t = float(i) / float(kTableSize - 1);
    for (int c = 0; c < 4; ++c) out[c] = 0.0f;
    for (int k = 0; k < kNumKeys; ++k) {
        const float w = m_keyScales[k] * std::exp(-m_keySharpness[k] * std::fabs(t - kKeyAges[k]));
        for (int c = 0; c < 4; ++c) out[c] += m_keyColours[k][c] * w;
    }
}

void ParticleGPULifeColourAffectorNode::BakeTable()
{
    if (!m_tableDirty) return;
    for (uint32_t i = 0; i < kTableSize; ++i) BakeEntry(i, m_table[i]);
    // Without a device the table stays dirty until the texture is written.
    if (WriteColourTable(m_lifeColourTexture, &m_table[0][0], kTableSize)) m_tableDirty = false;
}

BaseShader* ParticleGPULifeColourAffectorNode::GetEffect()
{
    // An override is returned before the shared effect is taken, so it adds no reference for the
    // destructor to release.
    if (m_overrideShader) return m_overrideShader;
    return TakeShadingEffect(m_shader, g_lifeColourEffect, "ParticleLifeColourAffectorShader.fx");
}

void ParticleGPULifeColourAffectorNode::Apply(RenderContext* context, ParticleGPUBufferSet* buffers, int32_t pass)
{
    // Passes other than the shading one return before the bake, leaving a dirty table for later.
    if (pass != kShadingPass || !context || !buffers) return;
    BakeTable();
    BaseShader* effect = GetEffect();
    if (!effect || !m_lifeColourTexture) return;
    effect->SetTexture("LIFECOLOURTABLE", m_lifeColourTexture.Get());
    FeedParameters(effect, *this, kParticleGPULifeColourAffectorNodeParameters);
    DispatchShading(context, buffers, effect);
}

} // namespace Tessarine::Fwd
