#include "fwd/postfx/StretchPostProcessNode.h"

#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace {

BaseShader* g_stretchEffect = nullptr;

} // namespace

StretchPostProcessNode::StretchPostProcessNode()
    : ImageWarpNode(g_stretchEffect, kEffectName, kVolumeTestsActive)
{
    for (Scenegraph::Envelope* e : {&m_amount, &m_position, &m_rotation}) e->Evaluate(0.0f);
}

StretchPostProcessNode::~StretchPostProcessNode() = default;

int32_t StretchPostProcessNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    int32_t count = BasePostProcessNode::GetEnvelopes(out);
    for (Scenegraph::Envelope* e : {&m_amount, &m_position, &m_rotation}) {
        out.PushBack(e);
        ++count;
    }
    return count;
}

int32_t StretchPostProcessNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_imageNode);
    return 1 + ImageWarpNode::GetNodeInputs(out);
}

void StretchPostProcessNode::BindWarpParameters(BaseShader* effect, RenderContext* context, bool)
{
    effect->SetTexture("BUMPWARPIMAGE", m_imageNode.GetTextureAndTransform(context, nullptr));
    effect->SetFloat("AMOUNT", m_amount.GetValue());
    effect->SetFloat("STRETCHPOSITION", m_position.GetValue() * 0.5f + 0.5f);
    effect->SetFloat("STRETCHROTATION", m_rotation.GetValue());
}

} // namespace Tessarine::Fwd
