/*
 * Sets up the properties of the node that renders a field as shading and forwards its shader. The
 * constructor binds m_node and registers the rows with it, together with the type id of the base
 * render node. ApplyProperties looks up its target with the same id and sets the one value the
 * rows only keep on this object.
 */
#include "fwdfx/fields/FwdFieldRenderAsShadingNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kShadingAttributes = "Attributes";
using ShadingRow = FXBase::PropertyRow<Fwd::FieldRenderAsShadingNode, FwdFieldRenderAsShadingNode>;

} // namespace

FwdFieldRenderAsShadingNode::FwdFieldRenderAsShadingNode() : FwdBaseNode("Field Render As Shading")
{
    BindSceneNode(&m_node);
    SetName("Field Render As Shading");
    m_node.SetName("Field Render As Shading");
    using N = Fwd::FieldRenderAsShadingNode;
    constexpr const char* g = kShadingAttributes;
    constexpr int32_t kCheckBox = FXBase::PropertyRequest::WIDGET_CHECKBOX;
    // One static table serves all instances, as its rows name members and not objects. Of rows
    // draw on the run-time parameter table, while Copies rows state their default here, such as
    // "1" for the blend mode.
    static const ShadingRow kRows[] = {
            ShadingRow::Of(g, Fwd::kFieldRenderAsShadingParameters, &N::m_blendAmount),
            ShadingRow::Of(g, Fwd::kFieldRenderAsShadingParameters, &N::m_brightness),
            ShadingRow::Of(g, Fwd::kFieldRenderAsShadingParameters, &N::m_visible),
            ShadingRow::Of(g, Fwd::kFieldRenderAsShadingParameters, &N::m_sortBias),
            ShadingRow::Of(g, Fwd::kFieldRenderAsShadingParameters, &N::m_velocityAlphaScale),
            ShadingRow{g, "Blend Mode", "1"}.Copies(&N::m_blendMode).NumberedChoices(kBlendModes),
            ShadingRow{g, "Use Field Alpha Channel", "0"}.Copies(&N::m_useFieldAlphas).Widget(kCheckBox),
            ShadingRow{g, "Velocity To Alpha", "0"}.Copies(&N::m_velocityToAlpha).Widget(kCheckBox),
            ShadingRow{g, "Shader", "0"}.Keeps(&FwdFieldRenderAsShadingNode::m_shader).Accepts(kShaderResourceTypes),
    };
    // The id is that of the base render class, not of this node's class, and must agree with the
    // one in ApplyProperties so that rows and shader reach the same target.
    FXBase::AddPropertyRows(*this, kRows, m_node, Fwd::FieldBaseRenderNode::kTypeId);
}

FwdFieldRenderAsShadingNode::~FwdFieldRenderAsShadingNode()
{
    BindSceneNode(nullptr);
}

void FwdFieldRenderAsShadingNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::FieldRenderAsShadingNode& node = FXBase::ApplyTargetOf<Fwd::FieldRenderAsShadingNode>(
            target, m_node, Fwd::FieldBaseRenderNode::kTypeId);
    node.m_shaderInUse = ShaderResource::GetShaderOf(m_shader);
}

} // namespace Tessarine::FwdFX
