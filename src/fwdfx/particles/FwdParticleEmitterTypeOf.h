#pragma once
// A particle emitter node type declared by its catalogue row and rows (see
// NodeTypeOf), its values kept in Owned (ParticleEmitterValues, or a class
// of it holding the type's own kept values). The family declares the rows
// in the property panel's order: the type's kLeadRows (or LeadRows(), a
// table built on first use where a row reads another file's values), the
// emitters' life rows the type names (kLifeRows), its kEmitterRows, the
// emitters' common "Material" rows, then its kTailRows. Its apply step
// hands the emission shader to the run-time emitter the values go to (the
// type's kShaderSlot, m_shader unless it names another) and, unless the
// type's kShape says it has no respawn switch, the switch. A type with more
// to push calls ApplyEmitter first. An emitter declared beside its run-time
// class (DeclaredNodeType) gives its rows before the "Material" group as
// kParticleEmitterRows (fwd/particles/ParticleEmitterDeclaration.h), its
// respawn switch and shader kept here.

#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/KeptDeclaredRows.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fwdfx/particles/FwdParticleEmitterMaterial.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

// The values most emitters keep for the family's apply step.
struct ParticleEmitterValues {
    int32_t m_respawnEnabled = 1;
    FXBase::Resource* m_shader = nullptr;
};

struct ParticleEmitterShape {
    // "Respawn Enabled" into the emitter's respawn switch.
    bool m_respawn = true;
};

template <class Self, class Emitter, class Owned = ParticleEmitterValues, class Base = FwdBaseNode>
class ParticleEmitterTypeOf : public NodeTypeOf<Self, Base, Emitter, Owned> {
public:
    using Row = FXBase::PropertyRow<Emitter, Owned>;
    using LifeRows = EmitterLifeRowTable<Emitter>;

    ParticleEmitterTypeOf()
    {
        if constexpr (requires { Self::LeadRows(); }) this->DeclareRows(Self::LeadRows());
        if constexpr (requires { Self::kLeadRows; }) this->DeclareRows(Self::kLeadRows);
        if constexpr (requires { Self::kLifeRows; })
            FXBase::AddPropertyRows(*this, Self::kLifeRows.m_rows, this->m_node);
        if constexpr (requires { Self::kEmitterRows; }) this->DeclareRows(Self::kEmitterRows);
        if constexpr (requires { Self::kParticleEmitterRows; }) this->DeclareRows(kKeptRows<Self>.m_rows);
        AddParticleEmitterMaterialRows(*this, this->m_node, Emitter::kTypeId);
        if constexpr (requires { Self::kTailRows; }) this->DeclareRows(Self::kTailRows);
    }

    void ApplyProperties(FXBase::RuntimeNode* target) override { ApplyEmitter(target); }

    Emitter& GetEmitterNode() { return this->m_node; }

protected:
    // The rows' values and the shared ones into the given run-time node when
    // it is the type's emitter, else the own.
    Emitter& ApplyEmitter(FXBase::RuntimeNode* target)
    {
        Base::ApplyProperties(target);
        Emitter& node = FXBase::ApplyTargetOf<Emitter>(target, this->m_node);
        node.*ShaderSlot() = ShaderResource::GetShaderOf(this->m_shader);
        if constexpr (Shape().m_respawn) node.m_respawn = this->m_respawnEnabled != 0 ? 1 : 0;
        return node;
    }

private:
    // A declaration's rows, its respawn switch and shader kept in Owned.
    template <size_t K>
    static constexpr KeptRowTable<Emitter, Owned, K> KeepEmitterRows(const Scenegraph::PropertyRow<Emitter> (&rows)[K])
    {
        return KeepDeclaredRows<Emitter, Owned>(rows, [](const Scenegraph::PropertyRow<Emitter>& d, Row& row) {
            const std::string_view name = d.m_name;
            if (d.m_kind == FXBase::kRowInt && name == Fwd::kParticleEmitterRespawn)
                row = EmitterRespawnRow<Row>(d.m_group, &Owned::m_respawnEnabled);
            else if (d.m_kind == FXBase::kRowResource && name == Fwd::kParticleEmitterShader)
                row = EmitterShaderRow<Row>(d.m_group, &Owned::m_shader);
            else return false;
            return true;
        });
    }
    template <class S>
    static constexpr auto kKeptRows = KeepEmitterRows(S::kParticleEmitterRows);

    static constexpr ParticleEmitterShape Shape()
    {
        if constexpr (requires { Self::kShape; }) return Self::kShape;
        else return {};
    }
    static constexpr auto ShaderSlot()
    {
        if constexpr (requires { Self::kShaderSlot; }) return Self::kShaderSlot;
        else return &Emitter::m_shader;
    }
};

} // namespace Tessarine::FwdFX
