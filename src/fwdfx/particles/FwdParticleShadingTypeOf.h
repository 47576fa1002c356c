#pragma once
// A particle shading node type (group "Particles::Shading") declared by its
// catalogue row and rows (see NodeTypeOf), its values kept in Owned
// (ParticleShadingValues, or a class of it holding the type's own kept
// values). The family gives the affectors' colour, the rows several types
// share (the shader override, the blend mode and amount) and the apply step
// that hands the shader override to the run-time node the values go to. A
// type with more to push calls ApplyShading first. A type declared beside
// its run-time class (DeclaredNodeType) gives its rows as kShadingRows.

#include "fwd/particles/ParticleAffectorDeclaration.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/KeptDeclaredRows.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/particles/FwdParticleAffectorSettings.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

struct ParticleShadingValues {
    FXBase::Resource* m_shader = nullptr;
};

template <class Self, class Runtime, class Owned = ParticleShadingValues, class Base = FwdBaseModifier>
class ParticleShadingTypeOf : public NodeTypeOf<Self, Base, Runtime, Owned> {
public:
    using Row = FXBase::PropertyRow<Runtime, Owned>;
    static constexpr const char* kAttributes = "Attributes";
    static constexpr const char* kColour = "Colour";
    static constexpr const char* kBlendMode = "Blend Mode";
    static constexpr const char* kInputChannel = "Input Channel";
    static constexpr int32_t kColourWidget = FXBase::PropertyRequest::WIDGET_COLOUR;
    static constexpr const auto& kShadingBlendModes = Fwd::kParticleShadingBlendModes;

    ParticleShadingTypeOf()
    {
        this->SetColour(FwdParticleAffectorSettings::kNodeColour);
        if constexpr (requires { Self::kShadingRows; }) this->DeclareRows(kKeptRows<Self>.m_rows);
    }

    void ApplyProperties(FXBase::RuntimeNode* target) override { ApplyShading(target); }

    Runtime& GetShadingNode() { return this->m_node; }

protected:
    // The shader override every shading type keeps.
    static constexpr Row ShaderRow()
    {
        return Row{kAttributes, "Shader", "0"}.Keeps(&ParticleShadingValues::m_shader).Accepts(kShaderResourceTypes);
    }
    // The blend of the types that mix their colour into the dots by the
    // shading blend modes.
    static constexpr Row BlendModeRow()
    {
        return Row{kAttributes, kBlendMode, "0"}
                .Copies(&Runtime::m_colourBlendMode)
                .NumberedChoices(kShadingBlendModes);
    }
    template <size_t K>
    static constexpr Row BlendAmountRow(const Scenegraph::Parameter<Runtime> (&table)[K])
    {
        return Row::Of(kAttributes, table, &Runtime::m_blendAmount);
    }

    // The rows of a type declared beside its run-time class (its
    // kShadingRows), its "Shader" kept in the family's member.
    template <class S>
    static constexpr auto kKeptRows =
            KeepDeclaredRows<Runtime, Owned>(S::kShadingRows, [](const Scenegraph::PropertyRow<Runtime>& d, Row& row) {
                if (d.m_kind != FXBase::kRowResource || std::string_view(d.m_name) != "Shader") return false;
                row = ShaderRow();
                return true;
            });

    // The rows' values and the shader override into the given run-time node
    // when it is of the type's class, else the own.
    Runtime& ApplyShading(FXBase::RuntimeNode* target)
    {
        Base::ApplyProperties(target);
        Runtime& node = FXBase::ApplyTargetOf<Runtime>(target, this->m_node);
        node.m_overrideShader = ShaderResource::GetShaderOf(this->m_shader);
        return node;
    }
};

// A shading node type placed in the scene (a node rather than a modifier).
template <class Self, class Runtime>
using PlacedParticleShadingTypeOf = ParticleShadingTypeOf<Self, Runtime, ParticleShadingValues, FwdBaseNode>;

} // namespace Tessarine::FwdFX
