/*
 * Shades particles from a colour table baked out of four envelopes, one per channel. BakeKeyTable
 * samples the envelopes, records the time span they cover and writes the texture; Apply bakes on
 * demand, then hands table, span and modes to the effect and dispatches. The effect is the node's
 * override if set, else one taken through a pointer that all nodes of this class share.
 */
#include "fwd/particles/ParticleGPUKeyedColourShadingNode.h"

#include "core/math/Keyframe.h"
#include "d3d11/Texture.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPUKeyedColourShadingNodeListed = Scenegraph::ListParameterTable(
        "ParticleGPUKeyedColourShadingNode", kParticleGPUKeyedColourShadingNodeParameters);

} // namespace

namespace {

BaseShader* g_keyedColourEffect = nullptr;

} // namespace

ParticleGPUKeyedColourShadingNode::ParticleGPUKeyedColourShadingNode()
{
    Scenegraph::DeclareParameters(*this, kParticleGPUKeyedColourShadingNodeParameters);
}

ParticleGPUKeyedColourShadingNode::~ParticleGPUKeyedColourShadingNode()
{
    ReleaseShadingEffect(m_shader, g_keyedColourEffect);
}

void ParticleGPUKeyedColourShadingNode::BakeKeyTable()
{
    Scenegraph::Envelope* channels[4] = {&m_red, &m_green, &m_blue, &m_alpha};
    // The span starts at this floor, so envelopes without keys, or with very short tracks, still
    // get a table.
    float span = kMinKeyTime;
    for (Scenegraph::Envelope* e : channels) {
        const Core::Keyframe* track = e->GetTrack();
        if (!track || track->GetNumKeys() == 0) continue;
        // A last key at 250 is 2.5 here; with another channel ending at 400 the longer one wins
        // and the span is 4.
        const float last = float(track->GetLastKeyTime()) * 0.01f; // hundredths
        if (last >= span) span = last;
    }
    for (uint32_t i = 0; i < kTableSize; ++i) {
        // Dividing by kTableSize - 1 puts the first row at time 0 and the last exactly on the
        // span, so the final key is sampled too.
        const float t = float(i) / float(kTableSize - 1) * span;
        for (int c = 0; c < 4; ++c) {
            // Without keys an envelope evaluates to its property's value.
            channels[c]->Evaluate(t);
            m_keyTable[i][c] = channels[c]->GetValue();
        }
    }
    m_maxKeyTime = span;
    // A failed write leaves the table dirty, which makes the next Apply bake again.
    m_textureDirty = !WriteColourTable(m_keyTableTexture, &m_keyTable[0][0], kTableSize);
}

BaseShader* ParticleGPUKeyedColourShadingNode::GetEffect()
{
    // The override bypasses m_shader, so the destructor's release never concerns it.
    if (m_overrideShader) return m_overrideShader;
    return TakeShadingEffect(m_shader, g_keyedColourEffect, kEffectName);
}

void ParticleGPUKeyedColourShadingNode::Apply(RenderContext* context, ParticleGPUBufferSet* buffers, int32_t pass)
{
    if (pass != kShadingPass || !context || !buffers) return;
    // A node never baked shades with its envelopes' values.
    if (m_maxKeyTime <= 0.0f || m_textureDirty) BakeKeyTable();
    BaseShader* effect = GetEffect();
    // The bake above may not have produced a texture, hence the test after it.
    if (!effect || !m_keyTableTexture) return;
    effect->SetTexture("COLOURTABLETEXTURE", m_keyTableTexture.Get());
    effect->SetFloat("MAXKEYTIME", m_maxKeyTime);
    effect->SetInt("KEYTIMEMODE", m_keyTimeMode);
    effect->SetInt("COLOURBLENDMODE", m_colourBlendMode);
    DispatchShading(context, buffers, effect);
}

} // namespace Tessarine::Fwd
