#include "fwdfx/geometry/FwdDisplacementGeometryNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/FwdUberShaderResource.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fwdfx/shading/FwdGlobalMaterialNode.h"
#include "fwdfx/shading/MaterialParametersTarget.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kDisplacementRendering = "Rendering";
constexpr const char* kDisplacement = "Displacement";
constexpr const char* kDisplacementUberShaderTypes[] = {FwdGlobalMaterialNode::kUberShaderResourceType, nullptr};
using SliceRow = FXBase::PropertyRow<Fwd::DisplacementGeometryNode, FwdDisplacementGeometryNode>;

} // namespace

FwdDisplacementGeometryNode::FwdDisplacementGeometryNode() : FwdBaseNode("Slice Geometry")
{
    BindSceneNode(&m_node);
    using N = Fwd::DisplacementGeometryNode;
    using T = FwdDisplacementGeometryNode;
    static const SliceRow kRows[] = {
            SliceRow::Of(kDisplacementRendering, Fwd::kDisplacementGeometryNodeParameters, &N::m_visible).Default("1"),
            SliceRow{kDisplacementRendering, "Shader", "0"}.Keeps(&T::m_shader).Accepts(kDisplacementUberShaderTypes),
            SliceRow{kDisplacement, "Displacement Shader", "0"}
                    .Keeps(&T::m_displacementShader)
                    .Accepts(kShaderResourceTypes),
            SliceRow::Of(kDisplacement, Fwd::kDisplacementGeometryNodeParameters, &N::m_extrudeAmount),
            SliceRow::Of(kDisplacement, Fwd::kDisplacementGeometryNodeParameters, &N::m_sliceThickness),
            SliceRow::Of(kDisplacement, Fwd::kDisplacementGeometryNodeParameters, &N::m_sliceScale),
            SliceRow::Of(kDisplacement, Fwd::kDisplacementGeometryNodeParameters, &N::m_cutsVisible),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    m_material.AddProperties(this, "Material", nullptr, nullptr);
    SetColour(0xCCAA99);
    SetName("Slice Geometry");
}

FwdDisplacementGeometryNode::~FwdDisplacementGeometryNode()
{
    BindSceneNode(nullptr);
}

void FwdDisplacementGeometryNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::DisplacementGeometryNode& node = FXBase::ApplyTargetOf<Fwd::DisplacementGeometryNode>(target, m_node);
    node.SetMaterialShader(UberShaderResource::GetShaderOf(m_shader));
    // None: the node's own compute effect.
    node.SetGeneratorShader(ShaderResource::GetShaderOf(m_displacementShader));
    MaterialParametersTarget material(node.m_material);
    m_material.UpdateEnvelopes(this, &material);
}

bool FwdDisplacementGeometryNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (m_material.DescribeProperty(request)) return true;
    return FwdBaseNode::DescribeProperty(request);
}

int FwdDisplacementGeometryNode::OnPropertyChanged(FXBase::Property* property)
{
    m_material.OnPropertyChanged(property);
    return FwdBaseNode::OnPropertyChanged(property);
}

} // namespace Tessarine::FwdFX
