#pragma once
// A particle affector node type declared by its catalogue row and rows (see
// NodeTypeOf), its values kept beside the shared affector settings (Owned:
// FwdParticleAffectorSettings, or a class of it holding the type's own kept
// values). The family supplies the node editor's colour and the apply step
// that hands the document's shader to the run-time affector the values go
// to (the type's kShaderSlot, m_currentShader unless it names another).
// The type's kShape says whether the life curve is copied into its own
// affector every frame, also into the affector the values go to, and
// whether the shared editor answers are given. A type with more to push
// calls ApplyAffector first. A type whose rows read another file's values
// gives them as Rows(), a table built on first use, instead of kRows. An
// affector declared beside its run-time class (DeclaredNodeType) gives its
// rows as kAffectorRows (fwd/particles/ParticleAffectorDeclaration.h), and
// the name older documents give a property as kOldName.

#include "fwd/particles/ParticleAffectorDeclaration.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/KeptDeclaredRows.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fwdfx/particles/FwdParticleAffectorSettings.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <cstddef>
#include <string_view>

namespace Tessarine::FwdFX {

using Fwd::ParticleAffectorShape;

// The rows of an affector declared beside its run-time class (its
// kAffectorRows) as the family declares them: the shared life curve and
// shader keeping their values in the shared settings.
template <class Runtime, class Owned, size_t K>
constexpr KeptRowTable<Runtime, Owned, K> CompleteAffectorRows(const Scenegraph::PropertyRow<Runtime> (&declared)[K])
{
    using Row = FXBase::PropertyRow<Runtime, Owned>;
    return KeepDeclaredRows<Runtime, Owned>(declared, [](const Scenegraph::PropertyRow<Runtime>& d, Row& row) {
        const std::string_view name = d.m_name;
        if (d.m_kind == FXBase::kRowResource && name == FwdParticleAffectorSettings::kShader)
            row = FwdParticleAffectorSettings::ShaderRow<Row>();
        else if (d.m_kind == FXBase::kRowFloat && name == FwdParticleAffectorSettings::kLifeEffect)
            row = FwdParticleAffectorSettings::LifeEffectRow<Row>();
        else return false;
        return true;
    });
}

template <class Self, class Runtime, class Owned = FwdParticleAffectorSettings>
class ParticleAffectorTypeOf : public NodeTypeOf<Self, FwdBaseNode, Runtime, Owned> {
public:
    using Row = FXBase::PropertyRow<Runtime, Owned>;

    ParticleAffectorTypeOf()
    {
        this->SetColour(FwdParticleAffectorSettings::kNodeColour);
        if constexpr (requires { Self::Rows(); }) this->DeclareRows(Self::Rows());
        if constexpr (requires { Self::kAffectorRows; }) this->DeclareRows(kCompletedRows<Self>.m_rows);
        if constexpr (requires { Self::kOldName; })
            this->AddPropertyAlias(Self::kOldName.m_group, Self::kOldName.m_name, Self::kOldName.m_oldName);
    }

    void Update(FXBase::UpdateContext& context) override
    {
        FwdBaseNode::Update(context);
        if constexpr (Shape().m_lifeEveryFrame) this->CopyLifeEffect(this->m_node);
    }
    void ApplyProperties(FXBase::RuntimeNode* target) override { ApplyAffector(target); }
    bool DescribeProperty(FXBase::PropertyRequest& request) override
    {
        if constexpr (Shape().m_sharedAnswers)
            if (this->Describe(request, {})) return true;
        return FwdBaseNode::DescribeProperty(request);
    }

    Runtime& GetAffector() { return this->m_node; }

protected:
    // The rows' values, the shader (and the life curve where the shape says)
    // into the given run-time node when it is the type's affector, else the own.
    Runtime& ApplyAffector(FXBase::RuntimeNode* target)
    {
        FwdBaseNode::ApplyProperties(target);
        Runtime& node = FXBase::ApplyTargetOf<Runtime>(target, this->m_node);
        node.*ShaderSlot() = this->GetShader();
        if constexpr (Shape().m_lifeOnApply) this->CopyLifeEffect(node);
        return node;
    }

private:
    template <class S>
    static constexpr auto kCompletedRows = CompleteAffectorRows<Runtime, Owned>(S::kAffectorRows);

    static constexpr ParticleAffectorShape Shape()
    {
        if constexpr (requires { Self::kShape; }) return Self::kShape;
        else return {};
    }
    static constexpr auto ShaderSlot()
    {
        if constexpr (requires { Self::kShaderSlot; }) return Self::kShaderSlot;
        else return &Runtime::m_currentShader;
    }
};

} // namespace Tessarine::FwdFX
