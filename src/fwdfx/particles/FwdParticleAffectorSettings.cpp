/*
 * Passes an affector's shared life effect curve and shader on to the run-time side and answers the
 * editor's questions about the shared properties, after the type's own table has had its turn.
 */
#include "fwdfx/particles/FwdParticleAffectorSettings.h"

#include "fwd/particles/ParticleGPUAffectorNode.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyManager.h"

#include <algorithm>
#include <iterator>

namespace Tessarine::FwdFX {

void FwdParticleAffectorSettings::AddShaderProperty(FXBase::PropertyManager& properties)
{
    properties.AddResourceProperty(kAttributes, kShader, "0", &m_shader);
}

void FwdParticleAffectorSettings::CopyLifeEffect(Fwd::ParticleGPUAffectorNode& affector) const
{
    // The length comes from the source array, so the affector's array must have room for four
    // values.
    std::copy(std::begin(m_lifeEffectCoeffs), std::end(m_lifeEffectCoeffs), affector.m_lifeEffectCoeffs);
}

Fwd::BaseShader* FwdParticleAffectorSettings::GetShader() const { return ShaderResource::GetShaderOf(m_shader); }

bool FwdParticleAffectorSettings::Describe(FXBase::PropertyRequest& request,
                                           const std::vector<PropertyAnswer>& own) const
{
    using Request = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> kShared = {
            {"Colour", Request::WIDGET_COLOUR, {}, {}},
            {kShader, 0, {}, {kShaderResourceType}},
    };
    // The type's own rows are asked first, so a type can answer for the colour or shader itself.
    if (AnswerFromTable(request, own) || AnswerFromTable(request, kShared)) return true;
    // This request is answered for the life effect curve alone.
    if (request.m_code == Request::REQUEST_FLAG11 && request.m_property
        && request.m_property->GetName() == kLifeEffect) {
        request.m_flag11 = true;
        return true;
    }
    return false;
}

} // namespace Tessarine::FwdFX
