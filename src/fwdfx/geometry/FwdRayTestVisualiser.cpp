/*
 * Gives the run-time ray visualiser its sample count and shader after the base class has applied
 * its part, and evaluates the properties again on each change.
 */
#include "fwdfx/geometry/FwdRayTestVisualiser.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/geometry/GeometryPropertyNames.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

void FwdRayTestVisualiser::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::RayTestVisualiserNode& node = FXBase::ApplyTargetOf<Fwd::RayTestVisualiserNode>(target, m_node);
    // Only the copy is held to range: -5 arrives as 0, 5000 as 4096.
    node.m_sampleCount = ClampSamples(m_numSamples);
    node.SetActiveShader(ShaderResource::GetShaderOf(m_shader));
}

int FwdRayTestVisualiser::OnPropertyChanged(FXBase::Property* property)
{
    EvaluateProperties(0.0f, 0.0f);
    return FwdBaseNode::OnPropertyChanged(property);
}

} // namespace Tessarine::FwdFX
