#pragma once
// What every particle affector node type shares, held by each type beside
// its own values (a member, or a base whose rows the type's table holds):
// the life effect curve (copied into the run-time affector every frame, so
// that keyframes act), the shader resource that replaces the affector's own
// effect, the node colour, and the answers about those two properties. Each
// type registers its own properties first and these last, in the order its
// table gives.

#include "fwd/particles/ParticleAffectorDeclaration.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tessarine::FXBase {
class PropertyManager;
class Resource;
} // namespace Tessarine::FXBase

namespace Tessarine::Fwd {
class BaseShader;
class ParticleGPUAffectorNode;
} // namespace Tessarine::Fwd

namespace Tessarine::FwdFX {

// The shapes an affector's strength falls off from.
inline constexpr const auto& kFalloffShapes = Fwd::kAffectorFalloffShapes;
// The sizes of the grids the flock and fluid affectors sort particles into.
inline constexpr PropertyChoice kAffectorGridResolutions[] = {{32, "32"}, {64, "64"}, {128, "128"}, {256, "256"}};

class FwdParticleAffectorSettings {
public:
    static constexpr int32_t kNodeColour = Fwd::kParticleAffectorNodeColour;
    static constexpr const char* kAttributes = Fwd::kAffectorAttributes;
    static constexpr const char* kLifeEffect = Fwd::kAffectorLifeEffect;
    static constexpr const char* kShader = Fwd::kAffectorShader;

    // The same two as rows, for the table of a type deriving from this
    // class.
    template <class Row>
    static constexpr Row LifeEffectRow()
    {
        return Row{kAttributes, kLifeEffect, "1,1,1,1"}.Keeps(&FwdParticleAffectorSettings::m_lifeEffectCoeffs);
    }
    template <class Row>
    static constexpr Row ShaderRow()
    {
        return Row{kAttributes, kShader, "0"}
                .Keeps(&FwdParticleAffectorSettings::m_shader)
                .Accepts(kShaderResourceTypes);
    }
    // The drop-downs of a type's rows as an answer table, for the field
    // type over the same run-time affector.
    template <class Row, size_t N>
    static std::vector<PropertyAnswer> DropDownsOf(const Row (&rows)[N])
    {
        std::vector<PropertyAnswer> table;
        for (const Row& row : rows)
            if (row.m_choices)
                table.push_back({row.m_name,
                                 FXBase::PropertyRequest::WIDGET_DROPDOWN,
                                 {row.m_choices, row.m_choices + row.m_numChoices},
                                 {}});
        return table;
    }

    // The shader (a resource, "0") into the group.
    void AddShaderProperty(FXBase::PropertyManager& properties);

    // The four curve values into the run-time affector.
    void CopyLifeEffect(Fwd::ParticleGPUAffectorNode& affector) const;
    // The compiled effect of the shader, or null (the class's own effect).
    Fwd::BaseShader* GetShader() const;

    // Answers for the shared properties and for the type's own table
    // (drop-downs, checkboxes); false when neither has one.
    bool Describe(FXBase::PropertyRequest& request, const std::vector<PropertyAnswer>& own) const;

    float m_lifeEffectCoeffs[4] = {1, 1, 1, 1};
    FXBase::Resource* m_shader = nullptr;
};

} // namespace Tessarine::FwdFX
