/*
 * Puts the world grid into the document as a modifier. The constructor binds the run-time node and
 * adds the shader slot and two numeric rows. ApplyProperties then resolves the chosen shader
 * resource for the node being applied to, and DescribeProperty says what the shader slot accepts.
 */
#include "fwdfx/postfx/FwdGridPostProcessNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/effect/PropertyRows.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

using GridN = Fwd::GridPostProcessNode;

const char* const kGridAttributes = "Attributes";

const FXBase::PropertyRow<GridN> kBindings[] = {
        FXBase::PropertyRow<GridN>::Of(kGridAttributes, Fwd::kGridPostProcessNodeParameters, &GridN::m_lineWidth)
                .Default("0.1"),
        FXBase::PropertyRow<GridN>::Of(kGridAttributes, Fwd::kGridPostProcessNodeParameters, &GridN::m_contrast)
                .Default("0.5"),
};

const std::vector<PropertyAnswer>& Answers()
{
    // Built on the first call and shared by all instances, so an answer here must not depend on
    // one node's state.
    static const std::vector<PropertyAnswer> table = {{"Shader", 0, {}, {kShaderResourceType}}};
    return table;
}

} // namespace

FwdGridPostProcessNode::FwdGridPostProcessNode() : FwdBaseModifier("Grid")
{
    BindSceneNode(&m_node);
    AddResourceProperty(kGridAttributes, "Shader", "0", &m_shaderResource);
    FXBase::AddPropertyRows(*this, kBindings, m_node);
    SetName("Grid");
}

// Unbinds while m_node still exists; members are destroyed before the base class part.
FwdGridPostProcessNode::~FwdGridPostProcessNode() { BindSceneNode(nullptr); }

void FwdGridPostProcessNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::GridPostProcessNode& node = FXBase::ApplyTargetOf<Fwd::GridPostProcessNode>(target, m_node);
    node.SetShader(ShaderResource::GetShaderOf(m_shaderResource));
}

bool FwdGridPostProcessNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    // The table is asked first; the base class sees only requests it leaves unanswered.
    return AnswerFromTable(request, Answers()) || FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
