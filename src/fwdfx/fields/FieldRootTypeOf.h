#pragma once
// A root-like field node type (the field root, the level-set root) declared
// by its tables (see FieldTypeOf): the node drawn round, the sides pushed
// within the run-time root's limits, the locked update rate offered while
// the lock is on, the input links a root takes, and the events that clear
// its grids. kTakesPostProcesses says whether the root also takes post
// processes and object deformers. A type with more to push calls ApplySides
// from its own ApplyOwn.

#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/fields/FieldRootEvents.h"
#include "fwdfx/fields/FieldSides.h"
#include "fwdfx/fields/FieldTypeOf.h"
#include "fxbase/application/Event.h"
#include "fxbase/property/Property.h"

#include <cstdint>

namespace Tessarine::FwdFX {

// The sides and the lock a root keeps for its own steps.
struct FieldRootValues {
    int32_t m_width = 256;
    int32_t m_height = 256;
    int32_t m_depth = 1;
    int32_t m_lockUpdateRate = 0;
};

template <class Self, class Runtime, class Owned>
class FieldRootTypeOf : public FieldTypeOf<Self, FwdBaseNode, Runtime, Owned> {
public:
    using Row = typename FieldTypeOf<Self, FwdBaseNode, Runtime, Owned>::Row;
    // Any run-time root of the class's kind takes the values.
    static constexpr uint32_t kApplyTypeId = Runtime::kPrime;
    // The rows of the sides and the lock.
    static constexpr Row WidthRow() { return Row{"Attributes", kFieldWidth, "256"}.Keeps(&Owned::m_width); }
    static constexpr Row HeightRow() { return Row{"Attributes", kFieldHeight, "256"}.Keeps(&Owned::m_height); }
    static constexpr Row DepthRow() { return Row{"Attributes", kFieldDepth, "1"}.Keeps(&Owned::m_depth); }
    static constexpr Row LockRow()
    {
        return Row{"Attributes", "Lock Update Rate", "0"}
                .Copies(&Runtime::m_lockUpdateRate)
                .Keeps(&Owned::m_lockUpdateRate)
                .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX);
    }

    FieldRootTypeOf() { this->SetNodeShape(2); }

    void ApplySides(Runtime& node) const
    {
        const FieldSides sides = ClampFieldSides(*this, this->m_width, this->m_height, this->m_depth,
                                                 Runtime::kMaxSize2D, Runtime::kMaxSize3D);
        node.m_width = sides.m_width;
        node.m_height = sides.m_height;
        node.m_depth = sides.m_depth;
    }
    void ApplyOwn(Runtime& node) const { ApplySides(node); }

    bool DescribeProperty(FXBase::PropertyRequest& request) override
    {
        if (request.m_code == FXBase::PropertyRequest::REQUEST_ENABLED && request.m_property
            && request.m_property->GetName() == "Locked Update Framerate") {
            request.m_enabled = this->m_lockUpdateRate != 0;
            return true;
        }
        return FwdBaseNode::DescribeProperty(request);
    }
    bool AcceptsInputType(uint32_t runtimeTypeId) const override
    {
        return FieldRootAcceptsInput(runtimeTypeId, Self::kTakesPostProcesses);
    }
    void OnEvent(FXBase::Event& event) override
    {
        this->EvaluateProperties(0.0f, 0.0f);
        ApplyFieldRootEvent(event, this->m_node);
        FwdBaseNode::OnEvent(event);
    }
};

} // namespace Tessarine::FwdFX
