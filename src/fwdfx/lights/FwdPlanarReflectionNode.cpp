#include "fwdfx/lights/FwdPlanarReflectionNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

const char* const kReflectionGroup = "Attributes";

using ReflectionRow = FXBase::PropertyRow<Fwd::PlanarReflectionNode, FwdPlanarReflectionNode>;

int32_t ReflectionTargetSize(int32_t value) { return value < 2 ? 1 : value; }

} // namespace

FwdPlanarReflectionNode::FwdPlanarReflectionNode() : FwdBaseNode("Planar Reflection")
{
    BindSceneNode(&m_node);
    SetColour(0xF5F5F5);
    SetName("Planar Reflection");
    using T = FwdPlanarReflectionNode;
    static const ReflectionRow kRows[] = {
            ReflectionRow{kReflectionGroup, "Colour", "1,1,1,1"}
                    .Keeps(&T::m_colour)
                    .Widget(FXBase::PropertyRequest::WIDGET_COLOUR),
            ReflectionRow{kReflectionGroup, "Reflection Blend Amount", "0.9"}.Drives(
                    &Fwd::PlanarReflectionNode::m_reflectionBlendAmount),
            ReflectionRow{kReflectionGroup, "Width", "1024"}.Keeps(&T::m_width),
            ReflectionRow{kReflectionGroup, "Height", "1024"}.Keeps(&T::m_height),
            ReflectionRow{kReflectionGroup, "Shader", "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdPlanarReflectionNode::~FwdPlanarReflectionNode()
{
    BindSceneNode(nullptr);
}

void FwdPlanarReflectionNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::PlanarReflectionNode& node = FXBase::ApplyTargetOf<Fwd::PlanarReflectionNode>(target, m_node);
    node.m_reflectionWidth = ReflectionTargetSize(m_width);
    node.m_reflectionHeight = ReflectionTargetSize(m_height);
    node.SetShader(ShaderResource::GetShaderOf(m_shader));
    std::copy(m_colour, m_colour + 4, node.m_colour);
}

} // namespace Tessarine::FwdFX
