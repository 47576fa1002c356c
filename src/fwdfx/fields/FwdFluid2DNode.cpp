#include "fwdfx/fields/FwdFluid2DNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kFluid2DAttributes = "Attributes";
using Fluid2DRow = FXBase::PropertyRow<Fwd::Fluid2DNode, FwdFluid2DNode>;

} // namespace

FwdFluid2DNode::FwdFluid2DNode() : FwdBaseNode("Fluid 2D")
{
    SetName("Fluid 2D");
    BindSceneNode(&m_node);
    m_node.SetName("Fluid 2D");
    using N = Fwd::Fluid2DNode;
    using T = FwdFluid2DNode;
    constexpr const char* g = kFluid2DAttributes;
    static const Fluid2DRow kRows[] = {
            Fluid2DRow{g, "Shader", "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
            Fluid2DRow{g, "Solver Shader", "0"}.Keeps(&T::m_solverShader).Accepts(kShaderResourceTypes),
            Fluid2DRow{g, "Colour", "1,1,1,1"}.Keeps(&T::m_colour).Widget(FXBase::PropertyRequest::WIDGET_COLOUR),
            Fluid2DRow::Of(g, Fwd::kFluid2DParameters, &N::m_simulationSpeed),
            Fluid2DRow::Of(g, Fwd::kFluid2DParameters, &N::m_velocityScale).Default("1"),
            Fluid2DRow::Of(g, Fwd::kFluid2DParameters, &N::m_randomVelocityScale).Default("1"),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdFluid2DNode::~FwdFluid2DNode()
{
    BindSceneNode(nullptr);
}

bool FwdFluid2DNode::Activate()
{
    FwdBaseNode::Activate();
    return true;
}

void FwdFluid2DNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::Fluid2DNode& node = FXBase::ApplyTargetOf<Fwd::Fluid2DNode>(target, m_node);
    std::copy(m_colour, m_colour + 4, node.m_colour);
    node.SetSolverEffectOverride(ShaderResource::GetShaderOf(m_solverShader));
    node.SetRenderEffectOverride(ShaderResource::GetShaderOf(m_shader));
}

int FwdFluid2DNode::OnPropertyChanged(FXBase::Property* property)
{
    if (property) property->Evaluate(0.0f, true);
    return FwdBaseNode::OnPropertyChanged(property);
}

} // namespace Tessarine::FwdFX
