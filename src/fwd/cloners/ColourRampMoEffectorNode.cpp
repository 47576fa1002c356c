/*
 * Colours and transforms clones from a ramp texture through a compute kernel. FindRampTexture
 * picks the texture from the linked nodes each time the effector is applied, and ApplyToClones
 * binds it, feeds the shader and dispatches. The parameter table serves both ends: the constructor
 * names the envelopes from it and ApplyToClones sends their values by it.
 */
#include "fwd/cloners/ColourRampMoEffectorNode.h"

#include "d3d11/ShaderParam.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/RenderContext.h"
#include "fwd/shading/ColourRampNode.h"
#include "fwd/shading/ColourTextureRampNode.h"

#include <cmath>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_colourRampMoEffectorNodeListed =
        Scenegraph::ListParameterTable("ColourRampMoEffectorNode", kColourRampMoEffectorNodeParameters);

} // namespace

ColourRampMoEffectorNode::ColourRampMoEffectorNode()
{
    Scenegraph::NameParameters(*this, kColourRampMoEffectorNodeParameters);
    // FindRampTexture has one branch for each of these two types; accepting another type needs a
    // branch there as well, or its links would be passed over.
    m_colourRamp.AddAcceptedType(ColourRampNode::kPrime);
    m_colourRamp.AddAcceptedType(ColourTextureRampNode::kPrime);
}

Scenegraph::BaseNode* ColourRampMoEffectorNode::CreateClone()
{
    auto* copy = new ColourRampMoEffectorNode();
    CopyTo(copy);
    return copy;
}

void ColourRampMoEffectorNode::CopyTo(Scenegraph::BaseNode* destination)
{
    BaseMoEffectorNode::CopyTo(destination);
    auto* d = dynamic_cast<ColourRampMoEffectorNode*>(destination);
    // A destination of another type, or the node itself, gets no more than the base class has
    // copied.
    if (!d || d == this) return;
    d->m_sourceChannel = m_sourceChannel;
    d->m_modulateFunction = m_modulateFunction;
    d->m_updateTimeMode = m_updateTimeMode;
    // Envelopes are handed over by sharing their tracks, unlike the plain settings above. A new
    // envelope has to be added to this list as well as to the parameter table.
    for (auto [from, to] : {std::pair{&m_colourBlendAmount, &d->m_colourBlendAmount}, {&m_noiseSize, &d->m_noiseSize},
                            {&m_lacunarity, &d->m_lacunarity}, {&m_gain, &d->m_gain},
                            {&m_sourceScale, &d->m_sourceScale}, {&m_sourceOffset, &d->m_sourceOffset},
                            {&m_animationRate, &d->m_animationRate}})
        from->ShareTrack(to);
}

int32_t ColourRampMoEffectorNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_colourRamp);
    // The 1 stands for the input pushed above and must keep step with the number of pushes.
    return 1 + BaseMoEffectorNode::GetNodeInputs(out);
}

bool ColourRampMoEffectorNode::UsesCloneColours() const
{
    // A negative amount counts as using colours too, while a NaN compares false and does not.
    return std::fabs(m_colourBlendAmount.GetValue()) > 0.0f;
}

D3D11::Texture* ColourRampMoEffectorNode::FindRampTexture(const Scenegraph::RenderContext* context)
{
    for (uint32_t i = 0; i < m_colourRamp.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = m_colourRamp.GetNode(i);
        // A null context skips only the time range test; links that are missing or disabled are
        // passed over either way.
        if (!node || !node->m_enabled || (context && !node->IsInRangeAt(context->m_time))) continue;
        D3D11::Texture* texture = nullptr;
        if (node->IsKindOf(ColourRampNode::kPrime)) {
            auto* ramp = static_cast<ColourRampNode*>(node);
            // The qualified name calls this base's Update without virtual dispatch. It has to come
            // before the texture is fetched, so that the ramp is current.
            ramp->ColourRampTexture::Update();
            texture = ramp->GetRampTexture();
        } else if (node->IsKindOf(ColourTextureRampNode::kPrime)) {
            texture = static_cast<ColourTextureRampNode*>(node)->GetRampTexture();
        }
        if (texture) return texture;
    }
    return nullptr;
}

void ColourRampMoEffectorNode::ApplyToClones(RenderContext* context, D3D11::StructuredBuffer* cloneBuffer,
                                            D3D11::StructuredBuffer* countBuffer,
                                            D3D11::DrawIndirectArgumentBuffer* dispatchArguments,
                                            const Core::Matrix44& clonerTransform)
{
    D3D11::Texture* ramp = FindRampTexture(context);
    BaseShader* effect = GetEffect();
    if (!ramp || !effect) return;
    D3D11::ShaderParam* image = effect->GetVariableBySemantic("EFFECTORIMAGE");
    if (image) image->SetTexture(ramp);
    // Animation Rate feeds nothing by itself, as it is already worked into ANIMATIONTIME below.
    // The two enum settings are not in the table and are therefore bound by hand.
    FeedParameters(effect, *this, kColourRampMoEffectorNodeParameters);
    // Locked to the timecode, the ramp's noise runs on the context's time
    // itself, not on the time since the node's start.
    const float time = m_updateTimeMode == 1 ? GetAnimationTime(context)
                                             : (context ? context->m_time * float(GetAnimationRate()) : 0.0f);
    ObjectCompute::BindFloat(effect, "ANIMATIONTIME", time);
    ObjectCompute::BindUInt(effect, "SOURCECHANNEL", uint32_t(m_sourceChannel));
    ObjectCompute::BindUInt(effect, "MODULATEFUNCTION", uint32_t(m_modulateFunction));
    ApplyEffectorKernel(context, "ApplyColourRampEffector", cloneBuffer, countBuffer, dispatchArguments,
                        clonerTransform);
    // Unbound after the dispatch, so the effect does not hold on to a texture that belongs to the
    // ramp node.
    if (image) image->SetTexture(nullptr);
}

} // namespace Tessarine::Fwd
