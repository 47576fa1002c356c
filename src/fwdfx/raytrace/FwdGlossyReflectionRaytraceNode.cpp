#include "fwdfx/raytrace/FwdGlossyReflectionRaytraceNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kGlossyAttributes = "Attributes";
using GlossyRow = FXBase::PropertyRow<Fwd::GlossyReflectionRaytraceNode, FwdGlossyReflectionRaytraceNode>;

} // namespace

FwdGlossyReflectionRaytraceNode::FwdGlossyReflectionRaytraceNode() : FwdBaseModifier("Glossy Reflection Raytracer")
{
    BindSceneNode(&m_node);
    using N = Fwd::GlossyReflectionRaytraceNode;
    using T = FwdGlossyReflectionRaytraceNode;
    static const GlossyRow kRows[] = {
            GlossyRow{kGlossyAttributes, "Shader", "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
            GlossyRow{kGlossyAttributes, "Num Samples", "8"}.Keeps(&T::m_numSamples),
            GlossyRow{kGlossyAttributes, "Downsample 2x2 Enabled", "1"}
                    .Copies(&N::m_downsample)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            GlossyRow::Of(kGlossyAttributes, Fwd::kGlossyReflectionRaytraceNodeParameters, &N::m_brightness),
            GlossyRow::Of(kGlossyAttributes, Fwd::kGlossyReflectionRaytraceNodeParameters, &N::m_envmapBrightness),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdGlossyReflectionRaytraceNode::~FwdGlossyReflectionRaytraceNode()
{
    BindSceneNode(nullptr);
}

void FwdGlossyReflectionRaytraceNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::GlossyReflectionRaytraceNode& node = FXBase::ApplyTargetOf<Fwd::GlossyReflectionRaytraceNode>(target, m_node);
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
    // A negative count from a document means none.
    node.m_numSamples = uint32_t(std::max(m_numSamples, 0));
}

} // namespace Tessarine::FwdFX
