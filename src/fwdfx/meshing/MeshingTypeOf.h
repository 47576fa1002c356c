#pragma once
// A meshing node type declared by its catalogue row and rows (see
// NodeTypeOf): what MeshingNodeType gives (the embedded run-time node, the
// meshing colour, the apply target), the new node and its run-time node
// named after the type (kNodeName where the factory's name differs).
// Naming is a plain store, so naming before the rows are declared gives the
// node MeshingNodeType gives by naming after them.
//
// What differs between the types is declared too: kCsgSet (true) gives the
// type the shared CSG property set after its rows, asked first when a
// property is described and pushed with the node; a type whose values need
// more than the rows copy gives its own step, ApplyOwn(Runtime&), which the
// apply step calls last, with the run-time node the values went to (a
// public member: a step the template cannot see is not called). Values
// the step reads live in Owned (the rows' Keeps members); the texts of
// text rows are the table's (RowText). kNodeShape gives the graph shape (a
// root's); kReleasesOutOfRange (true) makes an out-of-range event give the
// run-time node's borrowed frame resources back before the base handles it.

#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fwdfx/meshing/MeshingCsgProperties.h"
#include "fwdfx/meshing/MeshingNodeType.h"
#include "fxbase/application/Event.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <cstddef>
#include <memory>
#include <string>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

// The one value of a type whose own step pushes only its "Shader".
struct MeshingShaderValue {
    FXBase::Resource* m_shader = nullptr;
};

template <class Self, class Base, class Runtime, class Owned = FXBase::NoOwner>
class MeshingTypeOf : public NodeTypeOf<Self, Base, Runtime, Owned> {
public:
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kBoth;

    MeshingTypeOf()
    {
        this->SetColour(kMeshingNodeColour);
        if constexpr (requires { Self::kRows; }) {
            for (const std::unique_ptr<FXBase::PropertyRowTable>& table : this->PropertyRowTables())
                if (table->RowsKey() == static_cast<const void*>(Self::kRows))
                    m_rowTable = static_cast<const FXBase::PropertyRowsOf<Runtime, Owned>*>(table.get());
        }
        if constexpr (HasCsgSet()) m_csg.AddProperties(this);
        if constexpr (requires { Self::kNodeShape; }) this->SetNodeShape(Self::kNodeShape);
    }

    Runtime& GetMeshingNode() { return this->m_node; }
    // The shared CSG set (declaring nothing where the type has none).
    MeshingCsgProperties& GetCsgProperties() { return m_csg; }

    void ApplyProperties(FXBase::RuntimeNode* target) override
    {
        Base::ApplyProperties(target);
        if constexpr (HasCsgSet() || HasOwnApply()) {
            Runtime& node = ApplyTarget(target);
            if constexpr (HasCsgSet()) m_csg.ApplyToNode(&node);
            if constexpr (HasOwnApply()) static_cast<Self&>(*this).ApplyOwn(node);
        }
    }
    bool DescribeProperty(FXBase::PropertyRequest& request) override
    {
        if constexpr (HasCsgSet())
            if (m_csg.DescribeProperty(request)) return true;
        return Base::DescribeProperty(request);
    }

    void OnEvent(FXBase::Event& event) override
    {
        if constexpr (ReleasesOutOfRange()) {
            this->EvaluateProperties(0.0f, 0.0f);
            if (event.GetType() == FXBase::EVENT_OUTOFRANGE) this->m_node.ReleaseFrameResources();
        }
        Base::OnEvent(event);
    }

    static constexpr bool ReleasesOutOfRange()
    {
        if constexpr (requires { Self::kReleasesOutOfRange; }) return Self::kReleasesOutOfRange;
        else return false;
    }
    static constexpr bool HasCsgSet()
    {
        if constexpr (requires { Self::kCsgSet; }) return Self::kCsgSet;
        else return false;
    }
    static constexpr bool HasOwnApply()
    {
        return requires(Self& self, Runtime& node) { self.ApplyOwn(node); };
    }

protected:
    Runtime& ApplyTarget(FXBase::RuntimeNode* target) { return FXBase::ApplyTargetOf<Runtime>(target, this->m_node); }
    // The text of row i of kRows (a text row's value; "" past the table).
    const std::string& RowText(size_t i) const
    {
        static const std::string kNone;
        return m_rowTable && i < m_rowTable->Count() ? m_rowTable->Values().m_texts[i] : kNone;
    }

private:
    const FXBase::PropertyRowsOf<Runtime, Owned>* m_rowTable = nullptr;
    // Declared only where kCsgSet says (Self is not complete yet where the
    // member's type would have to be chosen).
    MeshingCsgProperties m_csg;
};

// The layer of a meshing type on the plain node base, the one a type
// declared beside its run-time class is made with (DeclaredNodeType).
template <class Self, class Runtime, class Owned = FXBase::NoOwner>
using MeshingNodeTypeOf = MeshingTypeOf<Self, FwdBaseNode, Runtime, Owned>;

} // namespace Tessarine::FwdFX
