#pragma once
// A rippling water surface: each frame the cells of the shared interaction
// grid that are pressed drop random disturbances into an embedded
// height-field solver, the solver steps, and a plane spanning -1 to 1 in x
// and z is drawn with the "WaterHeightfield" effect, lit by the solver's
// normal map and coloured by a texture seen through the ripples. The solver
// keeps the water from frame to frame; this node only feeds it. Main
// thread only.

#include "scenegraph/Parameter.h"
#include "fwd/fields/WaterGPUHeightfieldSolver.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class InteractionGrid;
class RenderContext;

class WaterHeightfieldNode : public Scenegraph::WithParameters<WaterHeightfieldNode, Scenegraph::Node> {
public:
    static constexpr uint32_t kPrime = 1481;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);
    static constexpr const char* kEffectName = "WaterHeightfield.fx";
    static constexpr const char* kTechnique = "ColorNormal";

    WaterHeightfieldNode();
    ~WaterHeightfieldNode() override;
    WaterHeightfieldNode(const WaterHeightfieldNode&) = delete;
    WaterHeightfieldNode& operator=(const WaterHeightfieldNode&) = delete;

    uint32_t GetTypeId() const override { return kTypeId; }
    // One simulation step and the plane queued with the effect in use.
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;

    // The disturbance draw for counter value c, in [0, 1).
    static float DisturbanceRandom(uint32_t c);
    // The solver's velocity factor for a frame time and damping per second:
    // 1 - clamp(frameTime x damping, 0, 1).
    static float VelocityFactor(float frameTime, float damping);
    // Writes the grid's disturbances into the disturbance texture (made or
    // remade at the grid's size); true when a cell was pressed. No grid, no
    // cells or a size of 0: false and nothing written.
    bool InjectDisturbances(const InteractionGrid* grid);

    // The effect in use: a document's effect, else the class's own.
    BaseShader* Effect();
    void SetEffect(BaseShader* effect) { m_effectOverride = effect; }

    WaterGPUHeightfieldSolver& GetSolver() { return m_solver; }
    D3D11::Texture* GetDisturbanceTexture() const { return m_disturbance; }
    uint32_t GetRandomCounter() const { return m_randomCounter; }
    const BaseGeometry* GetPlaneGeometry() const { return m_plane; }

    Scenegraph::Envelope m_simulationSpeed, m_baseLength, m_baseSpeed, m_zScale, m_velocityDampening,
            m_normalDisplacement;
    float m_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // The texture seen through the water (not owned; none draws black).
    D3D11::Texture* m_colourTexture = nullptr;

private:
    WaterGPUHeightfieldSolver m_solver;
    D3D11::Texture* m_disturbance = nullptr; // owned
    uint32_t m_randomCounter = 0;
    BaseGeometry* m_plane = nullptr;
    BaseShader* m_effectOverride = nullptr; // a document's effect, not owned
    BaseShader* m_classEffect = nullptr;    // one reference on the shared effect
};

using WaterHeightfieldParameter = Scenegraph::Parameter<WaterHeightfieldNode>;
inline constexpr WaterHeightfieldParameter kWaterHeightfieldParameters[] = {
        {&WaterHeightfieldNode::m_simulationSpeed, "Simulation Speed", "1"},
        {&WaterHeightfieldNode::m_baseSpeed, "Base Speed", "1"},
        {&WaterHeightfieldNode::m_baseLength, "Base Length", "1"},
        {&WaterHeightfieldNode::m_zScale, "Z Scale", "1"},
        {&WaterHeightfieldNode::m_velocityDampening, "Velocity Dampening"},
        {&WaterHeightfieldNode::m_normalDisplacement, "Normal Displacement", "0.01"},
};
constexpr const auto& ParametersOf(const WaterHeightfieldNode*) { return kWaterHeightfieldParameters; }

} // namespace Tessarine::Fwd
