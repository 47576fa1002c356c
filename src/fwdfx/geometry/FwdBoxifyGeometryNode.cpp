#include "fwdfx/geometry/FwdBoxifyGeometryNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/geometry/GeometryPropertyNames.h"
#include "fwdfx/geometry/ShapeMaterialTarget.h"
#include "fwdfx/resources/FwdUberShaderResource.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fwdfx/shading/FwdGlobalMaterialNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/PropertyNumber.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kBoxifyAttributes = "Attributes";
constexpr const char* kBlockSize = "Block Size";
constexpr FXBase::PropertyChoice kBoxifyAxes[] = {{0, "-X"}, {1, "+X"}, {2, "-Y"}, {3, "+Y"}, {4, "-Z"}, {5, "+Z"}};
using BoxifyRow = FXBase::PropertyRow<Fwd::BoxifyGeometryNode, FwdBoxifyGeometryNode>;

} // namespace

FwdBoxifyGeometryNode::FwdBoxifyGeometryNode() : FwdBaseNode("Convert Geometry To Boxes")
{
    BindSceneNode(&m_node);
    using N = Fwd::BoxifyGeometryNode;
    using T = FwdBoxifyGeometryNode;
    static const BoxifyRow kRows[] = {
            BoxifyRow{kBoxifyAttributes, "Shader", "0"}.Keeps(&T::m_shader).Accepts(GeometryNames::kUberShaderTypes),
            BoxifyRow{kBoxifyAttributes, "Generator Shader", "0"}
                    .Keeps(&T::m_generatorShader)
                    .Accepts(kShaderResourceTypes),
            BoxifyRow::Of(kBoxifyAttributes, Fwd::kBoxifyGeometryNodeParameters, &N::m_visible),
            BoxifyRow::Of(kBoxifyAttributes, Fwd::kBoxifyGeometryNodeParameters, &N::m_blockSize),
            BoxifyRow{kBoxifyAttributes, "Axis", "4"}.Copies(&N::m_axis).NumberedChoices(kBoxifyAxes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    m_material.AddProperties(this, "Material", nullptr, nullptr);
    if (auto* blockSize = dynamic_cast<FXBase::PropertyNumber*>(FindProperty(kBoxifyAttributes, kBlockSize))) {
        blockSize->SetMinValue(1.0f);
        blockSize->SetMaxValue(8.0f);
    }
    SetColour(0xFFAAFF);
    SetName("Convert Geometry To Boxes");
}

FwdBoxifyGeometryNode::~FwdBoxifyGeometryNode() { BindSceneNode(nullptr); }

void FwdBoxifyGeometryNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::BoxifyGeometryNode& node = FXBase::ApplyTargetOf<Fwd::BoxifyGeometryNode>(target, m_node);
    node.SetRenderShader(UberShaderResource::GetShaderOf(m_shader));
    // None: the node's own compute effect.
    node.SetGeneratorShader(ShaderResource::GetShaderOf(m_generatorShader));
    ShapeMaterialTarget<Fwd::BoxifyGeometryNode> material(node);
    m_material.UpdateEnvelopes(this, &material);
}

bool FwdBoxifyGeometryNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (m_material.DescribeProperty(request)) return true;
    return FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
