/*
 * Draws the colour and velocity of a linked source field into the field that is emitting. Emit2D
 * and Emit3D only unwrap their slots and meet in one template, which checks the emit-once rule and
 * the source, fills the effect's parameters, picks the source's resources and draws up to two
 * passes, colour before velocity. Instances share the class effect through one global pointer, so
 * each emit sets its parameters and textures afresh.
 */
#include "fwd/fields/FieldFieldEmitterNode.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/fields/FieldNode.h"
#include "fwd/fields/FlowFieldNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

#include <cmath>

namespace Tessarine::Fwd {

namespace {

// The constructor takes this through TakeShared and the destructor gives it back through
// ReleaseShared; both must name the same pointer.
BaseShader* g_fieldEmitterEffect = nullptr;

// The source's colour and velocity of the emitting field's kind.
struct FieldEmitterSource2D {
    D3D11::RenderTarget* colour = nullptr;
    D3D11::RenderTarget* velocity = nullptr;
};
struct FieldEmitterSource3D {
    D3D11::VolumeTexture* colour = nullptr;
    D3D11::VolumeTexture* velocity = nullptr;
};

// A null source clears the slot, which Emit relies on after each pass.
void BindSource(BaseShader* effect, const char* semantic, D3D11::RenderTarget* source)
{
    effect->SetTexture(semantic, source ? source->GetTexture() : nullptr);
}

void BindSource(BaseShader* effect, const char* semantic, D3D11::VolumeTexture* source)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetVolumeTexture(source);
}

[[maybe_unused]] const bool g_fieldFieldEmitterParametersListed =
        Scenegraph::ListParameterTable("FieldFieldEmitterNode", kFieldFieldEmitterParameters);

} // namespace

FieldFieldEmitterNode::FieldFieldEmitterNode()
{
    // These two kinds match the two branches in Emit. A further kind needs a branch there as well,
    // or it would link but supply no resources.
    m_field.AddAcceptedType(FieldNode::kPrime);
    m_field.AddAcceptedType(FlowFieldNode::kPrime);
    m_colourRamp.AddAcceptedType(2027);
    Scenegraph::DeclareParameters(*this, kFieldFieldEmitterParameters);
    m_defaultEffect =
            TakeShared(g_fieldEmitterEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
}

FieldFieldEmitterNode::~FieldFieldEmitterNode() { ReleaseShared(m_defaultEffect, g_fieldEmitterEffect); }

int32_t FieldFieldEmitterNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_field);
    out.PushBack(&m_colourRamp);
    return 2 + Node::GetNodeInputs(out);
}

void FieldFieldEmitterNode::Emit2D(RenderContext* context, D3D11::RenderTarget** target, D3D11::RenderTarget** second)
{
    // Emit gets the resources and not their slots, so this emitter draws into what it is given and
    // cannot replace it.
    Emit(context, target ? *target : nullptr, second ? *second : nullptr, false);
}

void FieldFieldEmitterNode::Emit3D(RenderContext* context, D3D11::VolumeTexture** target,
                                   D3D11::VolumeTexture** second)
{
    Emit(context, target ? *target : nullptr, second ? *second : nullptr, true);
}

// Resource and the volume flag must agree: RenderTarget with false, VolumeTexture with true. The
// type picks the source members and the draw call, the flag picks the technique and semantic
// names.
template <class Resource>
void FieldFieldEmitterNode::Emit(RenderContext* context, Resource* colour, Resource* velocity, bool volume)
{
    BaseShader* effect = m_effectInUse ? m_effectInUse : m_defaultEffect;
    // With emit once set, the first completed emit raises the count from 0 to 1, and later calls
    // stop here until the count is reset.
    if (!context || !effect || (m_emitOnce && m_emissionCount > 0) || m_field.GetNumLinks() == 0) return;
    Scenegraph::BaseNode* source = m_field.GetNode(0);
    if (!source || !source->m_enabled || !source->IsInRangeAt(context->m_time)) return;
    D3D11::ShaderTechnique* colourTechnique = effect->GetTechnique(volume ? "EmitColour3D" : "EmitColour2D");
    D3D11::ShaderTechnique* velocityTechnique = effect->GetTechnique(volume ? "EmitVelocity3D" : "EmitVelocity2D");
    // Both techniques are required even when only one pass will run. Stopping here leaves the
    // effect's parameters and the emission count as they were.
    if (!colourTechnique || !velocityTechnique) return;

    const float blendAmount = m_blendAmount.GetValue();
    const float velocityScale = m_velocityScale.GetValue();
    FeedParameters(effect, *this, kFieldFieldEmitterParameters);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("FIELDCOLOUR")) p->SetFloat4(m_colour);
    SetColourRamp(effect, m_colourRamp);
    SetBlendMode(effect, m_blendMode);

    Resource* sourceColour = nullptr;
    Resource* sourceVelocity = nullptr;
    if (source->IsKindOf(FieldNode::kPrime)) {
        auto* field = static_cast<FieldNode*>(source);
        if constexpr (std::is_same_v<Resource, D3D11::VolumeTexture>) {
            sourceColour = field->m_densityVolume;
            sourceVelocity = field->m_velocityVolume;
        } else {
            sourceColour = field->m_colourTarget2D;
            sourceVelocity = field->m_velocityTarget2D;
        }
    } else if (source->IsKindOf(FlowFieldNode::kPrime)) {
        // A flow field has no colour to give: sourceColour stays null and the colour pass is
        // skipped.
        auto* flow = static_cast<FlowFieldNode*>(source);
        if constexpr (std::is_same_v<Resource, D3D11::VolumeTexture>) sourceVelocity = flow->m_flowVolume;
        else sourceVelocity = flow->m_flowTarget2D;
    }
    const char* colourSemantic = volume ? "FIELDCOLOUR3DTEXTURE" : "FIELDCOLOUR2DTEXTURE";
    const char* velocitySemantic = volume ? "FIELDVELOCITY3DTEXTURE" : "FIELDVELOCITY2DTEXTURE";
    auto draw = [&](Resource* into) {
        if constexpr (std::is_same_v<Resource, D3D11::VolumeTexture>) return DrawQuad3D(context, effect, into);
        else return DrawQuad2D(context, effect, into);
    };
    // The magnitude is tested, so an amount of -0.5 still draws while 0 skips the pass.
    if (sourceColour && colour && m_outputColours && std::fabs(blendAmount) > 0.0f) {
        BindSource(effect, colourSemantic, sourceColour);
        effect->SetTechnique(colourTechnique);
        draw(colour);
        // Cleared so that the shared effect does not keep pointing at a texture that belongs to
        // the source field.
        BindSource(effect, colourSemantic, static_cast<Resource*>(nullptr));
    }
    if (sourceVelocity && velocity && m_outputVelocities && std::fabs(velocityScale) > 0.0f) {
        BindSource(effect, velocitySemantic, sourceVelocity);
        effect->SetTechnique(velocityTechnique);
        draw(velocity);
        BindSource(effect, velocitySemantic, static_cast<Resource*>(nullptr));
    }
    ++m_emissionCount;
}

} // namespace Tessarine::Fwd
