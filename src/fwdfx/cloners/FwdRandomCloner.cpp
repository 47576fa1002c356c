/*
 * Sets up the random cloner: its constructor binds the embedded run-time node and adds the rows
 * that drive the clone count, spawn mode, scale, spread and rotation. There is no apply step here;
 * the rows name the run-time fields they fill.
 */
#include "fwdfx/cloners/FwdRandomCloner.h"

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

using RandomRow = FXBase::PropertyRow<Fwd::RandomClonerNode>;

} // namespace

FwdRandomCloner::FwdRandomCloner() : FwdClonerBaseNode("Random Cloner")
{
    // The rows below are added against this same embedded node, which stays bound until the
    // destructor.
    BindSceneNode(&m_node);
    using N = Fwd::RandomClonerNode;
    constexpr int32_t kCheckBox = FXBase::PropertyRequest::WIDGET_CHECKBOX;
    // The table is static because it holds only member pointers and text, nothing of one instance.
    // Rows made with Of look up their member in the run-time class's parameter table, and Default
    // sets the starting value here: a new node asks for 50 clones with a spread of 10 along x, y
    // and z.
    static const RandomRow kRows[] = {
            RandomRow::Of("Attributes", Fwd::kRandomClonerNodeParameters, &N::m_numClones).Default("50"),
            RandomRow{"Attributes", "Node Spawn Mode", "1"}.Copies(&N::m_spawnMode).NumberedChoices(kSpawnModes),
            RandomRow::Of("Attributes", Fwd::kRandomClonerNodeParameters, &N::m_cloneScale).Default("1"),
            RandomRow::Of("Attributes", Fwd::kRandomClonerNodeParameters, &N::m_scaleRandomness).Default("0.2"),
            RandomRow::Of("Attributes", Fwd::kRandomClonerNodeParameters, &N::m_spreadX).Default("10"),
            RandomRow::Of("Attributes", Fwd::kRandomClonerNodeParameters, &N::m_spreadY).Default("10"),
            RandomRow::Of("Attributes", Fwd::kRandomClonerNodeParameters, &N::m_spreadZ).Default("10"),
            RandomRow::Of("Attributes", Fwd::kRandomClonerNodeParameters, &N::m_spreadHeading).Default("180"),
            RandomRow::Of("Attributes", Fwd::kRandomClonerNodeParameters, &N::m_spreadPitch).Default("180"),
            RandomRow::Of("Attributes", Fwd::kRandomClonerNodeParameters, &N::m_spreadBank).Default("180"),
            RandomRow{"Attributes", "Rotate Clones", "1"}.Copies(&N::m_rotateClones).Widget(kCheckBox),
            RandomRow{"Attributes", "Scale Clones", "1"}.Copies(&N::m_scaleClones).Widget(kCheckBox),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdRandomCloner::~FwdRandomCloner()
{
    // Unbinds before m_node is destroyed, as members outlive the destructor body.
    BindSceneNode(nullptr);
}

} // namespace Tessarine::FwdFX
