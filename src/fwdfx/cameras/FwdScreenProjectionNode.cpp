#include "fwdfx/cameras/FwdScreenProjectionNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kProjectionAttributes = "Attributes";
const char* const kProjectionOutput = "Output";

using ProjectionRow = FXBase::PropertyRow<Fwd::ScreenProjectionNode, FwdScreenProjectionNode>;

} // namespace

FwdScreenProjectionNode::FwdScreenProjectionNode() : FwdBaseNode("Screen Projection")
{
    BindSceneNode(&m_node);
    using N = Fwd::ScreenProjectionNode;
    using R = FXBase::PropertyRequest;
    static const ProjectionRow kRows[] = {
            ProjectionRow{kProjectionAttributes, "Output Enabled", "1"}
                    .Copies(&N::m_outputEnabled)
                    .Widget(R::WIDGET_CHECKBOX),
            ProjectionRow{kProjectionAttributes, "Show Geometry", "1"}
                    .Copies(&N::m_showGeometry)
                    .Widget(R::WIDGET_CHECKBOX),
            ProjectionRow{kProjectionAttributes, "Shader", "0"}
                    .Keeps(&FwdScreenProjectionNode::m_shader)
                    .Accepts(kShaderResourceTypes),
            ProjectionRow::Of(kProjectionAttributes, Fwd::kScreenProjectionNodeParameters, &N::m_borderSize),
            ProjectionRow::Of(kProjectionOutput, Fwd::kScreenProjectionNodeParameters, &N::m_outputX0),
            ProjectionRow::Of(kProjectionOutput, Fwd::kScreenProjectionNodeParameters, &N::m_outputY0),
            ProjectionRow::Of(kProjectionOutput, Fwd::kScreenProjectionNodeParameters, &N::m_outputX1),
            ProjectionRow::Of(kProjectionOutput, Fwd::kScreenProjectionNodeParameters, &N::m_outputY1),
            ProjectionRow::Of(kProjectionOutput, Fwd::kScreenProjectionNodeParameters, &N::m_outputRotation),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    SetColour(0xCCAA99);
    SetName("Screen Projection");
    m_node.SetName("Screen Projection");
}

FwdScreenProjectionNode::~FwdScreenProjectionNode()
{
    BindSceneNode(nullptr);
}

void FwdScreenProjectionNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::ScreenProjectionNode& node = FXBase::ApplyTargetOf<Fwd::ScreenProjectionNode>(target, m_node);
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
}

} // namespace Tessarine::FwdFX
