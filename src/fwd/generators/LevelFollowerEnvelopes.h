#pragma once
// The envelopes of the follower settings that every node running a level
// follower has (the sound and MIDI texture generators, the spectrum lookup
// of the FFT effector and deformer). A node adds what it has beyond them
// (an offset, a change threshold) to the settings these give.

#include "fwd/generators/LevelFollower.h"
#include "scenegraph/Envelope.h"

namespace Tessarine::Fwd {

struct LevelFollowerEnvelopes {
    // Evaluates the envelopes at time 0.
    LevelFollowerEnvelopes();

    // The settings at the envelopes' current values: no offset, the change
    // threshold used at 0.
    LevelFollowerSettings ReadFollowerEnvelopes() const;

    Scenegraph::Envelope m_scale{"Scale", 1.0f};
    Scenegraph::Envelope m_attack{"Attack", 0.0f};
    Scenegraph::Envelope m_decay{"Decay", 0.0f};
    Scenegraph::Envelope m_smoothness{"Smoothness", 0.0f};
    Scenegraph::Envelope m_minValue{"Min Value", 0.0f};
    Scenegraph::Envelope m_maxValue{"Max Value", 0.0f};
    Scenegraph::Envelope m_maxClamp{"Max Clamp", 1.0f};
    Scenegraph::Envelope m_spikiness{"Spikiness", 0.0f};
};

} // namespace Tessarine::Fwd
