#pragma once
// "Random Cloner": clones of its children scattered in a box around the
// node with random turns and shrinks (Fwd::RandomClonerNode), the same
// layout in every frame. Declared by its catalogue row and rows
// (ClonerTypeOf).

#include "fwd/cloners/RandomClonerNode.h"
#include "fwdfx/cloners/FwdClonerBaseNode.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FwdFX {

class FwdRandomCloner : public ClonerTypeOf<FwdRandomCloner, Fwd::RandomClonerNode> {
public:
    using N = Fwd::RandomClonerNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "2E0D7FF2-CF9F-423a-A394-82840697B3D6";
    static constexpr int32_t kCheckBox = FXBase::PropertyRequest::WIDGET_CHECKBOX;
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kRandomClonerNodeParameters, &N::m_numClones).Default("50"),
            Row{"Attributes", "Node Spawn Mode", "1"}.Copies(&N::m_spawnMode).NumberedChoices(kSpawnModes),
            Row::Of("Attributes", Fwd::kRandomClonerNodeParameters, &N::m_cloneScale).Default("1"),
            Row::Of("Attributes", Fwd::kRandomClonerNodeParameters, &N::m_scaleRandomness).Default("0.2"),
            Row::Of("Attributes", Fwd::kRandomClonerNodeParameters, &N::m_spreadX).Default("10"),
            Row::Of("Attributes", Fwd::kRandomClonerNodeParameters, &N::m_spreadY).Default("10"),
            Row::Of("Attributes", Fwd::kRandomClonerNodeParameters, &N::m_spreadZ).Default("10"),
            Row::Of("Attributes", Fwd::kRandomClonerNodeParameters, &N::m_spreadHeading).Default("180"),
            Row::Of("Attributes", Fwd::kRandomClonerNodeParameters, &N::m_spreadPitch).Default("180"),
            Row::Of("Attributes", Fwd::kRandomClonerNodeParameters, &N::m_spreadBank).Default("180"),
            Row{"Attributes", "Rotate Clones", "1"}.Copies(&N::m_rotateClones).Widget(kCheckBox),
            Row{"Attributes", "Scale Clones", "1"}.Copies(&N::m_scaleClones).Widget(kCheckBox),
    };
};

} // namespace Tessarine::FwdFX
