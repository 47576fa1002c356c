#pragma once
// The shape of an effector node type's shared properties, a fact of its
// declaration (read by the document side's EffectorTypeOf).

namespace Tessarine::Fwd {

// The shared properties an effector type has after its own rows: its
// falloff's start, the nine effector transform values (with the defaults
// given, by channel; none without), the uniform-scale switch, the apply-to
// switches and the apply modes (those first where m_applyModesFirst says),
// the "Effector Transform" group answering to "Attributes" (where
// m_transformAlias says). A type's kLaterRows come after them.
struct EffectorShape {
    bool m_infiniteFalloff = false;
    const char* const* m_transformDefaults = nullptr;
    bool m_uniformScale = false;
    bool m_applyTo = true;
    bool m_applyModes = true;
    bool m_transformAlias = true;
    bool m_applyModesFirst = false;
};

} // namespace Tessarine::Fwd
