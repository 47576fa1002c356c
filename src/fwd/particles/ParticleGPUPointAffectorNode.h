#pragma once
// Point affector: pulls particles towards the nearest points of a source,
// the vertices of a linked object or the particles of another GPU particle
// system ("Point Source Node"). The closest-point grid, rebuilt at every
// update from the source, lists four candidates per cell; each particle
// moves towards the one that attracts it most (by "Point Falloff Distance",
// "Point Falloff Power" and the point's alpha), inside the affector's
// "Radius". The same pull acts on trail points and velocity fields. No
// source, or a source system without buffers: nothing happens.
//
// A source system's grid is made again only when its particles may have
// changed since (their contents stamp moved on) or while that system is in
// the middle of its own update; an object's grid is made at every update,
// as nothing tells when a mesh's vertex buffers were written.

#include "fwd/objectbase/ObjectNodeInput.h"
#include "fwd/objectbase/ObjectNodeInput.h"
#include "fwd/particles/ParticleAffectorDeclaration.h"
#include "fwd/particles/ParticleGPUAffectorNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>
#include <memory>

namespace Tessarine::Fwd {

class BaseShader;
class FindClosestPoints;

class ParticleGPUPointAffectorNode
    : public Scenegraph::WithParameters<ParticleGPUPointAffectorNode, ParticleGPUAffectorNode> {
public:
    static constexpr const char* kEffectName = "ParticlePointAffectorShader.fx";
    ParticleGPUPointAffectorNode();
    // What the effect takes of "Point Falloff Distance": its inverse, the distance at least 0.001.
    static float FalloffInverseOf(float distance);
    ~ParticleGPUPointAffectorNode() override;

    // "Point Source Node", "Mask Node", then the affector's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void DrawInViewport(Scenegraph::RenderContext* context) override;

    void ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers) override;
    void ApplyToTrails(RenderContext* context, D3D11::StructuredBuffer* trailPositions,
                       D3D11::StructuredBuffer* trails) override;
    void ApplyToField2D(RenderContext* context, D3D11::RenderTarget* velocity) override;
    void ApplyToField3D(RenderContext* context, D3D11::VolumeTexture* velocity) override;

    BaseShader* GetEffect();
    // True while "Point Source Node" has a link.
    bool HasSource() const { return m_pointSource.GetNumLinks() > 0; }
    // The grid's finder; a caller may change its effect, so the grid is
    // made again at the next update.
    FindClosestPoints& GetFinder()
    {
        m_gridSource = {};
        return *m_finder;
    }
    // How many times the grid was made.
    uint64_t GetGridBuildCount() const { return m_gridBuilds; }

    ObjectNodeInput m_pointSource{"Point Source Node", 1};
    Scenegraph::NodeInput m_maskNode{"Mask Node", 1};
    Scenegraph::Envelope m_velocityAmount;
    Scenegraph::Envelope m_radius;
    Scenegraph::Envelope m_randomness;
    Scenegraph::Envelope m_pointFalloffDistance;
    Scenegraph::Envelope m_pointFalloffPower;
    BaseShader* m_currentShader = nullptr; // from the node type; not owned

private:
    // World matrix (in the system's space when one is given), settings and
    // mask into the effect; then the grid from the source. False when there
    // is no usable source.
    bool SetParameters(RenderContext& context, BaseShader& effect, const Core::Matrix44* systemWorld);

    // The source system and its contents stamp the grid was made from;
    // no system after a mesh's grid, a failed build or one made during the
    // system's update.
    struct GridSource {
        const ParticleGPUBufferSet* m_set = nullptr;
        uint64_t m_stamp = 0;
    };

    std::unique_ptr<FindClosestPoints> m_finder;
    GridSource m_gridSource;
    uint64_t m_gridBuilds = 0;
    BaseShader* m_classEffect = nullptr;
};

using ParticleGPUPointAffectorNodeParameter = Scenegraph::Parameter<ParticleGPUPointAffectorNode>;
inline constexpr ParticleGPUPointAffectorNodeParameter kParticleGPUPointAffectorNodeParameters[] = {
        ParticleGPUPointAffectorNodeParameter{&ParticleGPUPointAffectorNode::m_velocityAmount, "Velocity Amount", "1.0"}
                .Feeds("VELOCITYSCALE"),
        ParticleGPUPointAffectorNodeParameter{&ParticleGPUPointAffectorNode::m_pointFalloffDistance,
                                              "Point Falloff Distance", "0.5"}
                .Feeds("POINTFALLOFFINVDISTANCE")
                .Shaped(&ParticleGPUPointAffectorNode::FalloffInverseOf),
        ParticleGPUPointAffectorNodeParameter{&ParticleGPUPointAffectorNode::m_pointFalloffPower, "Point Falloff Power",
                                              "2"},
        ParticleGPUPointAffectorNodeParameter{&ParticleGPUPointAffectorNode::m_radius, "Radius", "10.0"}.Feeds(
                "AFFECTORRADIUS"),
        ParticleGPUPointAffectorNodeParameter{&ParticleGPUPointAffectorNode::m_randomness, "Randomness"}.Feeds(
                "RANDOMNESS"),
};
constexpr const auto& ParametersOf(const ParticleGPUPointAffectorNode*)
{
    return kParticleGPUPointAffectorNodeParameters;
}

// Its source is there while "Point Source Node" has a link.
struct ParticleGPUPointAffectorNodeType : Scenegraph::NodeTypeDeclaration<ParticleGPUPointAffectorNode> {
    using N = ParticleGPUPointAffectorNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"2E7E6BAE-3547-4211-916C-ABBDB4177A45",
                                                            "Points Affector",
                                                            "Particle GPU Point Affector",
                                                            "Particles::Affectors",
                                                            0x535FFF,
                                                            "FwdParticleGPUPointAffectorNode"};
    static constexpr const char* kTypeName = "Point Affector";
    static constexpr ParticleAffectorShape kShape{.m_lifeOnApply = true, .m_sharedAnswers = true};
    static constexpr Row kAffectorRows[] = {
            Row::Of(kAffectorAttributes, kParticleGPUPointAffectorNodeParameters, &N::m_velocityAmount)
                    .Named("Velocity Scale"),
            Row::Of(kAffectorAttributes, kParticleGPUPointAffectorNodeParameters, &N::m_pointFalloffDistance),
            Row::Of(kAffectorAttributes, kParticleGPUPointAffectorNodeParameters, &N::m_pointFalloffPower),
            Row::Of(kAffectorAttributes, kParticleGPUPointAffectorNodeParameters, &N::m_radius),
            Row::Of(kAffectorAttributes, kParticleGPUPointAffectorNodeParameters, &N::m_randomness),
            AffectorLifeEffectRow<N>(),
            AffectorShaderRow<N>(),
    };
    static constexpr auto kSourceAvailable = &N::HasSource;
};

// The field type over the same affector: the field-oriented set of its
// properties (ranges default to 1000, no life curve).
struct FieldPointAffectorNodeType : Scenegraph::NodeTypeDeclaration<ParticleGPUPointAffectorNode> {
    using N = ParticleGPUPointAffectorNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"47FD8735-0009-4FD5-A92F-5FBC7ABA961A",
                                                            "Points Affector",
                                                            "Point Affector",
                                                            "Fields::Affectors",
                                                            0x7733AA,
                                                            "FwdFieldPointAffectorNode"};
    static constexpr const char* kTypeName = "Point Affector";
    static constexpr Row kAffectorRows[] = {
            Row{kAffectorAttributes, "Velocity Amount", "1.0"}.Drives(&N::m_velocityAmount),
            Row{kAffectorAttributes, "Point Falloff Distance", "0.5"}.Drives(&N::m_pointFalloffDistance),
            Row{kAffectorAttributes, "Point Falloff Power", "2"}.Drives(&N::m_pointFalloffPower),
            Row{kAffectorAttributes, "Radius", "1000.0"}.Drives(&N::m_radius),
            Row{kAffectorAttributes, "Randomness", "0"}.Drives(&N::m_randomness),
            AffectorShaderRow<N>(),
    };
    static constexpr AffectorOldName kOldName{kAffectorAttributes, "Velocity Amount", "Velocity Scale"};
};

} // namespace Tessarine::Fwd
