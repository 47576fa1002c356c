#pragma once
// Particle bounding box: measures on the GPU the box holding the live
// particles of a linked particle system and turns it into a transform whose
// world matrix maps the cube [-1, 1]^3 onto the box (optionally smoothed
// over time), so that nodes below it follow the cloud. Bounds travel as
// thousandths in 32-bit integers and are read back through a ring of four
// buffers three measurements late, so the CPU never waits for the GPU.

#include "core/math/Matrix44.h"
#include "core/system/Ref.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/NodeTypeDeclaration.h"
#include "scenegraph/Parameter.h"

#include <array>
#include <cstdint>

namespace Tessarine::D3D11 {
class StructuredBuffer;
}

namespace Tessarine::Fwd {

class BaseShader;
class BoundingBoxDrawer;
class ParticleGPUBufferSet;
class RenderContext;

class ParticleBoundingBoxNode : public Scenegraph::WithParameters<ParticleBoundingBoxNode, Scenegraph::BaseNode> {
public:
    static constexpr uint32_t kRing = 4;
    static constexpr uint32_t kRecordElements = 8;
    // Thousandths of a unit per integer step.
    static constexpr float kScale = 1000.0f;
    static constexpr float kMinHalfExtent = 0.1f;
    static constexpr uint32_t kSmoothingStart = 30;
    static constexpr float kJump = 5.0f;
    // Slots one measurement group covers (64 threads, 16 slots each).
    static constexpr uint32_t kSlotsPerGroup = 1024;

    ParticleBoundingBoxNode();
    ~ParticleBoundingBoxNode() override;

    // "Particle Node", then the base node's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // Measures the first linked, enabled, in-range particle system.
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    // The parent's world (identity without one), then the bounds matrix on
    // top of it.
    void SetWorldTransform(Scenegraph::RenderContext* context, Scenegraph::BaseNode* parent) override;
    void DrawInViewport(Scenegraph::RenderContext* context) override;

    // One measurement of the set's particles; reads back the one made three
    // measurements earlier once the ring is full.
    void UpdateParticleBoundBox(RenderContext* context, ParticleGPUBufferSet* buffers);
    // Decodes a bounds record (six integers) into the box, smoothing it;
    // a record without a live particle keeps the previous box.
    void ApplyBoundsRecord(const int32_t* record);

    const float* GetHalfExtents() const { return m_halfExtents; }
    const float* GetCentre() const { return m_centre; }
    const Core::Matrix44& GetBoundsMatrix() const { return m_boundsMatrix; }
    uint32_t GetFrameCounter() const { return m_frameCounter; }

    Scenegraph::NodeInput m_particleNode{"Particle Node", 1000};
    Scenegraph::Envelope m_smoothingAmount;
    uint8_t m_smoothingEnabled = 1;

private:
    BaseShader* GetEffect();

    uint32_t m_frameCounter = 0;
    float m_halfExtents[3] = {0, 0, 0};
    float m_centre[3] = {0, 0, 0};
    std::array<Core::Ref<D3D11::StructuredBuffer>, kRing> m_bounds;
    std::array<Core::Ref<D3D11::StructuredBuffer>, kRing> m_staging;
    Core::Matrix44 m_boundsMatrix;
    BaseShader* m_classEffect = nullptr; // one reference on the shared one
    BoundingBoxDrawer* m_drawer = nullptr;
};

using ParticleBoundingBoxNodeParameter = Scenegraph::Parameter<ParticleBoundingBoxNode>;
inline constexpr ParticleBoundingBoxNodeParameter kParticleBoundingBoxNodeParameters[] = {
        ParticleBoundingBoxNodeParameter{&ParticleBoundingBoxNode::m_smoothingAmount, "Smoothing Amount"},
};
constexpr const auto& ParametersOf(const ParticleBoundingBoxNode*) { return kParticleBoundingBoxNodeParameters; }

struct ParticleBoundingBoxNodeType : Scenegraph::NodeTypeDeclaration<ParticleBoundingBoxNode> {
    using N = ParticleBoundingBoxNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"668A2084-3117-43F3-B66A-063D5B9035DE",
                                                            "Particle Bounding Box",
                                                            "Particle Bounding Box Node",
                                                            "Particles",
                                                            0x466CFF,
                                                            "FwdParticleBoundingBoxNode"};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kParticleBoundingBoxNodeParameters, &N::m_smoothingAmount),
    };
};

} // namespace Tessarine::Fwd
