/*
 * Adds an image input and three parameters to the warp base class, handing it the shared effect
 * slot, the effect's name and the activity flag at construction.
 */
#include "fwd/postfx/StretchPostProcessNode.h"

#include "fwd/render/FeedParameters.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_stretchPostProcessNodeParametersListed =
        Scenegraph::ListParameterTable("StretchPostProcessNode", kStretchParameters);

BaseShader* g_stretchEffect = nullptr;

} // namespace

StretchPostProcessNode::StretchPostProcessNode()
    : WithParameters(g_stretchEffect, kEffectName, kVolumeTestsActive)
{
    Scenegraph::DeclareParameters(*this, kStretchParameters);
}

StretchPostProcessNode::~StretchPostProcessNode() = default;

int32_t StretchPostProcessNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_imageNode);
    return 1 + ImageWarpNode::GetNodeInputs(out);
}

void StretchPostProcessNode::BindWarpParameters(BaseShader* effect, RenderContext* context, bool)
{
    // The transform argument is null because only the picture is wanted here.
    effect->SetTexture("BUMPWARPIMAGE", m_imageNode.GetTextureAndTransform(context, nullptr));
    FeedParameters(effect, *this, kStretchParameters);
    // Position has no feed in the parameter table, so it is remapped by hand from -1..1 to 0..1:
    // -1 gives 0, 0 gives 0.5 and 0.5 gives 0.75.
    effect->SetFloat("STRETCHPOSITION", m_position.GetValue() * 0.5f + 0.5f);
}

} // namespace Tessarine::Fwd
