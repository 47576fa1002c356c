#include "fwdfx/geometry/FwdRayTestVisualiser.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/geometry/GeometryPropertyNames.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {
using RayTestRow = FXBase::PropertyRow<Fwd::RayTestVisualiserNode, FwdRayTestVisualiser>;
} // namespace

FwdRayTestVisualiser::FwdRayTestVisualiser() : FwdBaseNode("Ray Test Visualiser")
{
    BindSceneNode(&m_node);
    using N = Fwd::RayTestVisualiserNode;
    using T = FwdRayTestVisualiser;
    static const RayTestRow kRows[] = {
            RayTestRow::Of(GeometryNames::kAttributes, Fwd::kRayTestVisualiserNodeParameters, &N::m_roughness)
                    .Default("0.5")
                    .Widget(GeometryNames::kNumber),
            RayTestRow{GeometryNames::kAttributes, "Num Samples", "16"}
                    .Keeps(&T::m_numSamples)
                    .Widget(GeometryNames::kNumber),
            RayTestRow{GeometryNames::kAttributes, "Shader", "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    SetColour(0x808080);
    SetName("Ray Test Visualiser");
}

FwdRayTestVisualiser::~FwdRayTestVisualiser() { BindSceneNode(nullptr); }

void FwdRayTestVisualiser::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::RayTestVisualiserNode& node = FXBase::ApplyTargetOf<Fwd::RayTestVisualiserNode>(target, m_node);
    node.m_sampleCount = ClampSamples(m_numSamples);
    node.SetActiveShader(ShaderResource::GetShaderOf(m_shader));
}

int FwdRayTestVisualiser::OnPropertyChanged(FXBase::Property* property)
{
    EvaluateProperties(0.0f, 0.0f);
    return FwdBaseNode::OnPropertyChanged(property);
}

} // namespace Tessarine::FwdFX
