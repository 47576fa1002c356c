/*
 * Holds the update and apply steps of the colour grading and colour LUT types, whose kept values
 * need copying or converting by hand. Both apply steps run the shared one first and then write to
 * the node that OwnTarget returns.
 */
#include "fwdfx/postfx/FwdColourProcessingPostProcessNodes.h"

#include "fwdfx/resources/CubeLUTAndIcon.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kCubeLUTTypes[] = {FwdCubeLUTResource::kTypeId, nullptr};

} // namespace

// ---------------------------------------------------------------- Colour Grading

void FwdColourGradingPostProcess::Update(FXBase::UpdateContext& context)
{
    FwdBasePostProcessNode::Update(context);
    m_node.m_solidGeometryOnly = m_solidGeometryOnly != 0;
}

void FwdColourGradingPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    PostFxTypeOf::ApplyProperties(target);
    Fwd::ColourGradingNode& node = OwnTarget(target, m_node);
    // The members in the run-time node's slot order.
    static constexpr float(V::*kSlots[N::kGradingValueCount])[4] = {
            &V::m_globalTint,    &V::m_globalOffset,  &V::m_shadowTint,      &V::m_shadowOffset, &V::m_midtoneTint,
            &V::m_midtoneOffset, &V::m_highlightTint, &V::m_highlightOffset, &V::m_midtonePoint};
    // Slot order differs from the order of the rows and of ColourGradingValues: slot 2 is the
    // shadow tint, so m_shadowTint[3] goes to m_grading[2][3]. kSlots must name a member for every
    // slot, as one left out would be a null member pointer here.
    for (int32_t slot = 0; slot < N::kGradingValueCount; ++slot)
        for (int32_t c = 0; c < 4; ++c) node.m_grading[slot][c] = (this->*kSlots[slot])[c];
}

// ---------------------------------------------------------------- Apply Colour LUT

const FwdColourLUTPostProcess::Row FwdColourLUTPostProcess::kRows[2] = {
        Row{"Attributes", "Cube LUT", "0"}.Keeps(&ColourLUTValues::m_cubeLut).Accepts(kCubeLUTTypes),
        Row{"Attributes", "LUT Working Colour Space", "0"}
                .Copies(&N::m_workingColourSpace)
                .NumberedChoices(kWorkingColourSpaces),
};

void FwdColourLUTPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    PostFxTypeOf::ApplyProperties(target);
    Fwd::ColourLUTPostProcess& node = OwnTarget(target, m_node);
    // The blend property is the video-processing base's.
    BindEnvelope("Attributes", "Blend Amount", 0, &node.m_blendAmount);
    // With no resource, or one of another kind, the cast gives null and the table is cleared, so
    // an earlier one does not linger after the choice is removed.
    const auto* resource = dynamic_cast<const FwdCubeLUTResource*>(m_cubeLut);
    node.m_lutFile = resource ? resource->GetTable() : nullptr;
}

} // namespace Tessarine::FwdFX
