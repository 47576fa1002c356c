#include "fwdfx/fields/FwdFieldImageStepAffectorNodes.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kImageStepAttributes = "Attributes";
constexpr int32_t kImageStepColour = 0x7733AA;

} // namespace

void FwdFieldImageStepSettings::AddProperties(FwdBaseNode& node)
{
    node.SetColour(kImageStepColour);
    node.AddFloatProperty(kImageStepAttributes, "Amount", "1", &m_amount);
    node.AddIntProperty(kImageStepAttributes, "Iterations", "4", &m_iterations);
    node.AddResourceProperty(kImageStepAttributes, "Shader", "0", &m_shader);
}

void FwdFieldImageStepSettings::Apply(FwdBaseNode& node, Fwd::FieldImageStepAffectorNode& affector) const
{
    node.BindEnvelope(kImageStepAttributes, "Amount", 0, &affector.m_amount);
    affector.m_shaderInUse = ShaderResource::GetShaderOf(m_shader);
    affector.m_iterations = m_iterations;
}

bool FwdFieldImageStepSettings::Describe(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> kAnswers = {
            {"Shader", 0, {}, {kShaderResourceType}},
    };
    return AnswerFromTable(request, kAnswers);
}

} // namespace Tessarine::FwdFX
