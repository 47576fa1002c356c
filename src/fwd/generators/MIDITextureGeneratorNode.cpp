/*
 * Follows the note levels of one MIDI channel and draws them, with their history, through a shared
 * effect. Render and ProcessFrame first run UpdateNotes, which reads the levels, steps the
 * follower, uploads its output and advances the history, and then hand over to the base class. The
 * emits bind the resulting note and history textures through SetParameters, which the history
 * update also uses as its callback. The effect is shared between nodes by reference, while the
 * follower state and textures belong to the node.
 */
#include "fwd/generators/MIDITextureGeneratorNode.h"

#include "core/system/LogMessage.h"
#include "core/system/MIDIHandler.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/generators/LevelTexture.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

// Nothing reads the flag; it exists so that its initialiser lists the table during static
// initialisation.
[[maybe_unused]] const bool g_mIDITextureParametersListed =
        Scenegraph::ListParameterTable("MIDITextureGeneratorNode", kMIDITextureParameters);

const char* const kSource = "Generators\\MIDITextureGeneratorNode";

// A second shared instance of the spectrum generator's effect.
BaseShader* g_effect = nullptr;

} // namespace

MIDITextureGeneratorNode::MIDITextureGeneratorNode()
{
    Scenegraph::DeclareParameters(*this, kMIDITextureParameters);
}

MIDITextureGeneratorNode::~MIDITextureGeneratorNode()
{
    m_history.Reset();
    if (m_noteTexture) m_noteTexture->Release();
    m_noteTexture = nullptr;
    // The current shader may be the class effect, so the pointer is cleared before the reference
    // behind it is given up.
    if (m_currentShader == m_effect) m_currentShader = nullptr;
    ReleaseShared(m_effect, g_effect);
}

// Takes the node's reference on first use and keeps it for later calls. Without a render device it
// returns null and a later call tries again.
BaseShader* MIDITextureGeneratorNode::GetClassEffect()
{
    if (!m_effect && D3D11::RenderDevice::GetInstance())
        m_effect = TakeShared(g_effect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_effect;
}

LevelFollowerSettings MIDITextureGeneratorNode::GetFollowerSettings() const
{
    LevelFollowerSettings s = ReadFollowerEnvelopes();
    s.offset = m_offset.GetValue();
    // The follower's change threshold is switched off here, whatever the envelopes gave.
    s.useChangeThreshold = false;
    return s;
}

void MIDITextureGeneratorNode::ResetTime()
{
    BaseGeneratorNode::ResetTime();
    // Follower state and history are cleared together, so columns from before the reset do not
    // scroll on beside freshly started levels.
    m_notes.Reset();
    m_history.Reset();
}

void MIDITextureGeneratorNode::ReadLevels(float levels[kNotes])
{
    // The levels are zeroed first, so a missing handler gives silence rather than uninitialised
    // values.
    std::fill(levels, levels + kNotes, 0.0f);
    const Core::MIDIHandler* handler = Core::MIDIHandler::m_instance;
    if (!handler) return;
    // The correction is stored in the member: 65535 becomes 0 and stays 0, while 256 itself is
    // kept.
    if (m_device > kMaxDeviceIndex) m_device = 0;
    // The handler answers 0 for a device it lacks and for a channel outside
    // its 16 tables.
    for (int32_t n = 0; n < kNotes; ++n) levels[n] = handler->GetNoteValue(m_device, m_channel, n);
}

// Works on the caller's state and levels, so the node's own notes are not touched.
void MIDITextureGeneratorNode::StepNotes(float dt, MIDINoteState& state, const float levels[kNotes]) const
{
    LevelFollower::Step(GetFollowerSettings(), dt, state, levels);
}

void MIDITextureGeneratorNode::UpdateNotes(RenderContext* context)
{
    // The history update below needs a shader, and it can run before an emit has chosen one.
    if (!m_currentShader) m_currentShader = GetClassEffect();
    if (!m_noteTexture) {
        const float zeros[kNotes] = {};
        m_noteTexture = LevelTexture::Create(kNotes, 1, zeros, kSource, "Create", "note texture");
    }
    // The effect and the note texture are set up even without a context; stepping needs the
    // context's frame time.
    if (!context) return;

    float levels[kNotes];
    ReadLevels(levels);
    const float dt = context->m_deltaTime;
    LevelFollower::StepFrame(GetFollowerSettings(), dt, m_notes, levels);

    // The upload comes before the history update, whose callback binds this texture as the newest
    // levels.
    if (m_noteTexture) LevelTexture::Write(*m_noteTexture, m_notes.output, kNotes, 1);
    // The callback runs inside Update before the textures are swapped, so SetParameters binds the
    // previous history there and the new one in the emits.
    m_history.Update(context, m_currentShader, dt, m_decay.GetValue(), [&] { SetParameters(context); });
}

void MIDITextureGeneratorNode::SetParameters(RenderContext* context)
{
    BaseShader* shader = m_currentShader;
    if (!shader) return;
    SetCommonParameters(context, shader);
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("CLEARCOLOUR")) p->SetFloat4(m_baseColour);
    FeedParameters(shader, *this, kMIDITextureParameters);
    shader->SetTexture("BANDTEXTURE", m_noteTexture);
    shader->SetTexture("HISTORYTEXTURE", m_history.GetTexture());
    // Time mode 1 follows the node's own generation time; the other modes follow the context's
    // clock, or 0 without a context.
    const float now = m_timeMode == 1 ? float(m_generationTime) : (context ? context->m_time : 0.0f);
    shader->SetFloat("GENERATIONTIME", now);
}

void MIDITextureGeneratorNode::Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    // Updating before the base call lets what it draws use this frame's levels.
    UpdateNotes(static_cast<RenderContext*>(context));
    BaseGeneratorNode::Render(context, manager);
}

void MIDITextureGeneratorNode::ProcessFrame(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    UpdateNotes(static_cast<RenderContext*>(context));
    BaseGeneratorNode::ProcessFrame(context, manager);
}

void MIDITextureGeneratorNode::Emit2D(RenderContext* context, D3D11::RenderTarget** slot)
{
    GpuMarker section("GenerateClear2D");
    if (!BeginEmit(context, GetClassEffect(), "EmitMIDI2D")) return;
    SetParameters(context);
    // The scope object must live until the draw has been issued, so that the quad is drawn under
    // the node's transform.
    WorldScope world(context, GetLocalToParent());
    DrawQuad2D(context, slot);
}

void MIDITextureGeneratorNode::Emit3D(RenderContext* context, D3D11::VolumeTexture** slot)
{
    GpuMarker section("GenerateClear3D");
    if (!BeginEmit(context, GetClassEffect(), "EmitMIDI3D")) return;
    SetParameters(context);
    if (slot && *slot) {
        const auto& desc = (*slot)->GetDesc();
        // Sides are raised to at least 1 to avoid dividing by zero; a 64 x 32 x 16 volume gives
        // 0.015625, 0.03125 and 0.0625.
        const float inverse[3] = {1.0f / float(std::max(desc.Width, 1u)), 1.0f / float(std::max(desc.Height, 1u)),
                                  1.0f / float(std::max(desc.Depth, 1u))};
        if (D3D11::ShaderParam* p = m_currentShader->GetVariableBySemantic("INVGRIDSIZE")) p->SetFloat3(inverse);
    }
    WorldScope world(context, GetLocalToParent());
    DrawQuad3D(context, slot);
}

} // namespace Tessarine::Fwd
