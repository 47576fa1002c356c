#include "fwdfx/cloners/FwdRandomCloner.h"

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

using RandomRow = FXBase::PropertyRow<Fwd::RandomClonerNode>;

} // namespace

FwdRandomCloner::FwdRandomCloner() : FwdClonerBaseNode("Random Cloner")
{
    BindSceneNode(&m_node);
    using N = Fwd::RandomClonerNode;
    constexpr int32_t kCheckBox = FXBase::PropertyRequest::WIDGET_CHECKBOX;
    static const RandomRow kRows[] = {
            RandomRow{"Attributes", "Num Clones", "50"}.Drives(&N::m_numClones),
            RandomRow{"Attributes", "Node Spawn Mode", "1"}.Copies(&N::m_spawnMode).NumberedChoices(kSpawnModes),
            RandomRow{"Attributes", "Clone Scale", "1"}.Drives(&N::m_cloneScale),
            RandomRow{"Attributes", "Scale Randomness", "0.2"}.Drives(&N::m_scaleRandomness),
            RandomRow{"Attributes", "Spread X", "10"}.Drives(&N::m_spreadX),
            RandomRow{"Attributes", "Spread Y", "10"}.Drives(&N::m_spreadY),
            RandomRow{"Attributes", "Spread Z", "10"}.Drives(&N::m_spreadZ),
            RandomRow{"Attributes", "Spread Heading", "180"}.Drives(&N::m_spreadHeading),
            RandomRow{"Attributes", "Spread Pitch", "180"}.Drives(&N::m_spreadPitch),
            RandomRow{"Attributes", "Spread Bank", "180"}.Drives(&N::m_spreadBank),
            RandomRow{"Attributes", "Rotate Clones", "1"}.Copies(&N::m_rotateClones).Widget(kCheckBox),
            RandomRow{"Attributes", "Scale Clones", "1"}.Copies(&N::m_scaleClones).Widget(kCheckBox),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdRandomCloner::~FwdRandomCloner()
{
    BindSceneNode(nullptr);
}

} // namespace Tessarine::FwdFX
