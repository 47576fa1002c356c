#include "fwdfx/cloners/FwdRandomCloner.h"

#include "fxbase/effect/SceneNodeOf.h"

#include <iterator>

namespace Tessarine::FwdFX {

namespace {

using RandomCloner = Fwd::RandomClonerNode;

// A float property and the run-time envelope it drives.
struct RandomClonerFloat {
    const char* m_name;
    const char* m_default;
    Scenegraph::Envelope RandomCloner::*m_envelope;
};

// In the order the properties are listed ("Node Spawn Mode" after the first).
constexpr RandomClonerFloat kRandomClonerFloats[] = {
    {"Num Clones", "50", &RandomCloner::m_numClones},
    {"Clone Scale", "1", &RandomCloner::m_cloneScale},
    {"Scale Randomness", "0.2", &RandomCloner::m_scaleRandomness},
    {"Spread X", "10", &RandomCloner::m_spreadX},
    {"Spread Y", "10", &RandomCloner::m_spreadY},
    {"Spread Z", "10", &RandomCloner::m_spreadZ},
    {"Spread Heading", "180", &RandomCloner::m_spreadHeading},
    {"Spread Pitch", "180", &RandomCloner::m_spreadPitch},
    {"Spread Bank", "180", &RandomCloner::m_spreadBank},
};

} // namespace

FwdRandomCloner::FwdRandomCloner() : FwdClonerBaseNode("Random Cloner")
{
    BindSceneNode(&m_node);
    for (size_t i = 0; i < std::size(kRandomClonerFloats); ++i) {
        AddFloatProperty("Attributes", kRandomClonerFloats[i].m_name, kRandomClonerFloats[i].m_default, &m_values[i]);
        if (i == 0) AddSpawnModeProperty("Attributes", "1", &m_spawnMode);
    }
    AddCheckboxProperty("Attributes", "Rotate Clones", "1", &m_rotateClones);
    AddCheckboxProperty("Attributes", "Scale Clones", "1", &m_scaleClones);
}

FwdRandomCloner::~FwdRandomCloner()
{
    BindSceneNode(nullptr);
}

void FwdRandomCloner::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdClonerBaseNode::ApplyProperties(target);
    RandomCloner& node = FXBase::ApplyTargetOf<RandomCloner>(target, m_node);
    node.m_scaleClones = m_scaleClones;
    node.m_rotateClones = m_rotateClones;
    node.m_spawnMode = m_spawnMode;
    for (const RandomClonerFloat& f : kRandomClonerFloats) BindEnvelope("Attributes", f.m_name, 0, &(node.*f.m_envelope));
}

} // namespace Tessarine::FwdFX
