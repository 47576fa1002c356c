#pragma once
// What a particle affector's node-type declaration gives beside its
// identity: its shape (how the document side treats the life curve and the
// shader every affector shares) and its rows as kAffectorRows, in the order
// the type shows them, the two shared rows (AffectorLifeEffectRow,
// AffectorShaderRow) written where the type lists them. The document side
// keeps the values of those two itself (it completes the rows before it
// declares them), so that its life curve is copied into the affector and
// its shader handed over as the affector's effect. A particle shading node
// is declared the same way (kShadingRows, its "Shader" an
// AffectorShaderRow).

#include "scenegraph/NodeTypeDeclaration.h"

#include <cstdint>

namespace Tessarine::Fwd {

inline constexpr int32_t kParticleAffectorNodeColour = 0x508AFF;
inline constexpr const char* kAffectorAttributes = "Attributes";
inline constexpr const char* kAffectorLifeEffect = "Life Effect Coeffs";
inline constexpr const char* kAffectorShader = "Shader";

// The shapes an affector's strength falls off from.
inline constexpr Scenegraph::PropertyChoice kAffectorFalloffShapes[] = {{0, "Point"}, {1, "Line"}, {2, "Plane"}};

// The blend modes with which the shading nodes mix their colour into the
// particles'.
inline constexpr Scenegraph::PropertyChoice kParticleShadingBlendModes[] = {
        {0, "Multiply"}, {1, "Add"}, {2, "Subtract"}, {3, "Blend"}, {4, "Scale Alpha"}};

// The name older documents give one of the type's properties (its kOldName).
struct AffectorOldName {
    const char* m_group;
    const char* m_name;
    const char* m_oldName;
};

struct ParticleAffectorShape {
    // The life curve into the own affector every frame (so that its keyframes act).
    bool m_lifeEveryFrame = false;
    // The life curve into the affector the values go to, when they are applied.
    bool m_lifeOnApply = false;
    // The shared answers: the colour widget, the shader's resource type, the life curve's flag.
    bool m_sharedAnswers = false;
};

// The four life-curve values ("1,1,1,1") and the shader resource ("0": the
// affector's own effect).
template <class N>
constexpr Scenegraph::PropertyRow<N> AffectorLifeEffectRow()
{
    return Scenegraph::PropertyRow<N>{kAffectorAttributes, kAffectorLifeEffect, "1,1,1,1"}.Kind(Scenegraph::kRowFloat);
}
template <class N>
constexpr Scenegraph::PropertyRow<N> AffectorShaderRow()
{
    return Scenegraph::PropertyRow<N>{kAffectorAttributes, kAffectorShader, "0"}.Kind(Scenegraph::kRowResource);
}

} // namespace Tessarine::Fwd
