#include "fwdfx/geometry/FwdCombineGeometryNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fwdfx/shading/FwdGlobalMaterialNode.h"
#include "fwdfx/shading/LineMaterialTarget.h"
#include "fwdfx/shading/MaterialParametersTarget.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {
constexpr const char* kCombineAttributes = "Attributes";
constexpr const char* kCombineUberShaderTypes[] = {FwdGlobalMaterialNode::kUberShaderResourceType, nullptr};
using CombineRow = FXBase::PropertyRow<Fwd::CombineGeometryNode, FwdCombineGeometryNode>;
} // namespace

FwdCombineGeometryNode::FwdCombineGeometryNode() : FwdBaseModifier("Combine Geometry")
{
    BindSceneNode(&m_node);
    using T = FwdCombineGeometryNode;
    static const CombineRow kRows[] = {
            CombineRow{kCombineAttributes, "Generator Shader", "0"}.Keeps(&T::m_generatorShader).Accepts(kShaderResourceTypes),
            CombineRow{kCombineAttributes, "Render Shader", "0"}.Keeps(&T::m_renderShader).Accepts(kCombineUberShaderTypes),
            CombineRow{"Rendering", "Visible", "1"}
                    .Drives(&Fwd::CombineGeometryNode::m_visible)
                    .Widget(FXBase::PropertyRequest::WIDGET_NUMBER),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    m_lines.AddProperties(this, "Lines", nullptr);
    m_material.AddProperties(this, "Material", nullptr, nullptr);
    SetColour(0xCCAA99);
    SetName("Combine Geometry");
}

FwdCombineGeometryNode::~FwdCombineGeometryNode()
{
    BindSceneNode(nullptr);
}

void FwdCombineGeometryNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::CombineGeometryNode& node = FXBase::ApplyTargetOf<Fwd::CombineGeometryNode>(target, m_node);
    // A resource without a compiled shader leaves the node's own.
    node.SetGeneratorShader(ShaderResource::GetShaderOf(m_generatorShader));
    MaterialParametersTarget material(node.m_material);
    m_material.UpdateEnvelopes(this, &material);
    LineMaterialTarget lines(node.m_lineMaterial);
    m_lines.UpdateEnvelopes(this, &lines);
}

bool FwdCombineGeometryNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (m_material.DescribeProperty(request) || m_lines.DescribeProperty(request)) return true;
    return FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
