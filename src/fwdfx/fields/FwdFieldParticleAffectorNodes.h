#pragma once
// The six "Fields::Affectors" types that put a GPU particle affector under a
// field: vortex, turbulence, primitive, field, curl noise and points. Each
// owns the particle affector's run-time node, which the field root (and a
// 2D flow field) recognises as a particle affector and asks to add its
// velocity to the field's. Their properties are the field-oriented set of
// each affector (ranges default to 1000, no life curve); the same run-time
// classes serve the particle types with their own property sets.

#include "fwd/particles/ParticleGPUCurlNoiseAffectorNode.h"
#include "fwd/particles/ParticleGPUFieldAffectorNode.h"
#include "fwd/particles/ParticleGPUPointAffectorNode.h"
#include "fwd/particles/ParticleGPUPrimitiveAffectorNode.h"
#include "fwd/particles/ParticleGPUTurbulenceAffectorNode.h"
#include "fwd/particles/ParticleGPUVortexAffectorNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/particles/FwdParticleAffectorTypeOf.h"
#include "fwdfx/particles/FwdParticleGPUPrimitiveAffectorNode.h"
#include "fwdfx/particles/FwdParticleGPUTurbulenceAffectorNode.h"

#include <vector>

namespace Tessarine::FwdFX {

// One type over its run-time affector (see ParticleAffectorTypeOf): the
// document node takes the type's name; the drop-downs are the particle
// type's answers for the same properties where it has them (the type's
// static OwnAnswers).
template <class Self, class Affector>
class FwdFieldParticleAffectorType : public ParticleAffectorTypeOf<Self, Affector> {
public:
    using Row = typename ParticleAffectorTypeOf<Self, Affector>::Row;
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static constexpr const char* kGroup = FwdParticleAffectorSettings::kAttributes;

    bool DescribeProperty(FXBase::PropertyRequest& request) override
    {
        if constexpr (requires { Self::OwnAnswers(); }) {
            if (this->Describe(request, Self::OwnAnswers())) return true;
        } else {
            if (this->Describe(request, {})) return true;
        }
        return FwdBaseNode::DescribeProperty(request);
    }
};

using FwdFieldVortexAffectorNode = DeclaredNodeType<Fwd::FieldVortexAffectorNodeType, FwdFieldParticleAffectorType>;

// A class of its own: the particle type's drop-down answers for its properties.
class FwdFieldTurbulenceAffectorNode
    : public FwdFieldParticleAffectorType<FwdFieldTurbulenceAffectorNode, Fwd::ParticleGPUTurbulenceAffectorNode> {
public:
    using N = Fwd::ParticleGPUTurbulenceAffectorNode;
    static constexpr const char* kClassId = "EFB38CE1-6281-4639-90E4-8AAC108C41DA";
    static constexpr Row kRows[] = {
            {kGroup, "Velocity Scale", "1.0", &N::m_velocityAmount},
            {kGroup, "Spread Angle", "0", &N::m_spreadAngle},
            {kGroup, "Radius", "1000.0", &N::m_radius},
            {kGroup, "Inner Radius", "0", &N::m_innerRadius},
            {kGroup, "Randomness", "0", &N::m_randomness},
            {kGroup, "Noise Scale", "1", &N::m_noiseScale},
            {kGroup, "Noise Threshold", "0", &N::m_noiseThreshold},
            Row{kGroup, "Mode", "3"}.Copies(&N::m_velocityMode),
            Row{kGroup, "Falloff Shape", "0"}.Copies(&N::m_falloffShape),
            FwdParticleAffectorSettings::ShaderRow<Row>(),
    };

    static const std::vector<PropertyAnswer>& OwnAnswers()
    {
        static const std::vector<PropertyAnswer> answers =
                DropDownsOf(Fwd::ParticleGPUTurbulenceAffectorNodeType::kAffectorRows);
        return answers;
    }
};

// Acts on 2D fields only (its effect has no volume pass). "Use Colours" is
// kept in the document and not pushed into the affector.
// A class of its own: the drop-down answers it shares with the particle type.
class FwdFieldPrimitiveAffectorNode
    : public FwdFieldParticleAffectorType<FwdFieldPrimitiveAffectorNode, Fwd::ParticleGPUPrimitiveAffectorNode> {
public:
    using N = Fwd::ParticleGPUPrimitiveAffectorNode;
    static constexpr const char* kClassId = "53A20F1D-37FD-4A67-BA35-AF1B4D10B0AB";
    static constexpr Row kRows[] = {
            Row{kGroup, "Primitive Type", "0"}.Copies(&N::m_primitiveType),
            Row{kGroup, "Velocity Mode", "1"}.Copies(&N::m_velocityMode),
            Row{kGroup, "Use Colours", "1"}.Kind(FXBase::kRowInt),
            {kGroup, "Radius", "1.0", &N::m_radius},
            {kGroup, "Randomness", "0.0", &N::m_randomness},
            {kGroup, "Velocity Randomness", "0.0", &N::m_velocityRandomness},
            {kGroup, "Velocity Scale", "1", &N::m_velocityScale},
            {kGroup, "Weight", "1", &N::m_weight},
            {kGroup, "Colour Weight", "1", &N::m_colourWeight},
            {kGroup, "Stickiness", "1", &N::m_stickiness},
            FwdParticleAffectorSettings::ShaderRow<Row>(),
    };
    // After the shader, in a group of its own.
    static constexpr Row kMoreRows[] = {
            Row{"Blending", "Blend Mode", "0"}.Copies(&N::m_blendMode),
    };

    static const std::vector<PropertyAnswer>& OwnAnswers() { return FwdParticleGPUPrimitiveAffectorNode::OwnAnswers(); }
};

// Carries a field along another field's 2D velocity, linked through the
// affector's "Field Node" input; nothing below a 3D field.
using FwdFieldFieldAffectorNode = DeclaredNodeType<Fwd::FieldFieldAffectorNodeType, FwdFieldParticleAffectorType>;

using FwdFieldCurlNoiseAffectorNode =
        DeclaredNodeType<Fwd::FieldCurlNoiseAffectorNodeType, FwdFieldParticleAffectorType>;

using FwdFieldPointAffectorNode = DeclaredNodeType<Fwd::FieldPointAffectorNodeType, FwdFieldParticleAffectorType>;

} // namespace Tessarine::FwdFX
