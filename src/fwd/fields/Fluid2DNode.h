#pragma once
// "Fluid 2D": a stand-alone 2D fluid (Fluid2DSolver, 1024 x 1024 cells)
// whose dye is shown on a square from -1 to 1 in the node's XZ plane. Each
// frame dye and velocity come in from the pressure-floor grid: a cell's
// pressure puts dye in, tinted by the "Colour Ramp" input's colours in turn,
// and its motion (clamped to +-0.3, times "Velocity Scale") plus a random
// swirl ("Random Velocity Scale") pushes the fluid. The fluid restarts
// empty whenever the timeline is before 0.1 s. Render thread only.

#include "core/system/Ref.h"
#include "fwd/fields/PressureFloorGrid.h"
#include "fwd/fields/Fluid2DSolver.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class RenderContext;

class Fluid2DNode : public Scenegraph::WithParameters<Fluid2DNode, Scenegraph::Node> {
public:
    static constexpr const char* kRenderEffectName = "Fluid2DRender.fx";
    static constexpr uint32_t kGridSize = 1024;
    static constexpr float kRestartTime = 0.1f;
    static constexpr float kMotionLimit = 0.3f;
    static constexpr float kPhaseStep = 0.005f;

    Fluid2DNode();
    ~Fluid2DNode() override;
    Fluid2DNode(const Fluid2DNode&) = delete;
    Fluid2DNode& operator=(const Fluid2DNode&) = delete;

    // One simulation step and the draw of the dye plane.
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    // "Colour Ramp", then the node's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ReleaseFrameResources() override;

    // Refreshes the source textures from the grid (none: they stay as they
    // are); true when any dye intensity was above 0.
    bool FillSources(const PressureFloorGrid* grid);
    // The same from the program-wide grid at the document time (seconds).
    bool FillSources(double documentSeconds);

    // The program-wide grid the nodes read: one set here (tests, a live
    // source), else the pressure-floor handler's frame of the document time
    // (seconds) with its motion, else none. False with none.
    static bool GetPressureFloorGrid(PressureFloorGrid& out, double documentSeconds);
    static void SetPressureFloorGrid(const PressureFloorGrid* grid);

    // The fill's random numbers: a value in [0, 1) from a 32-bit seed.
    static float Hash(uint32_t n);
    // The program-wide fill state shared by all 2D fluid nodes.
    static void ResetFillState(float phase = 0.0f, uint32_t counter = 0);
    static float GetFillPhase();
    static uint32_t GetFillCounter();

    // The built-in render effect (made on first use), one reference held.
    BaseShader* GetClassRenderEffect();
    void SetRenderEffectOverride(BaseShader* effect) { m_shaderInUse = effect; }
    // The solver's effect: the given one, or the built-in solver effect.
    void SetSolverEffectOverride(BaseShader* effect);

    D3D11::Texture* GetVelocitySource() const { return m_velocitySource.Get(); }
    D3D11::Texture* GetDyeSource() const { return m_dyeSource.Get(); }

    Scenegraph::NodeInput m_colourRamp{"Colour Ramp", 1000};
    Scenegraph::Envelope m_simulationSpeed;
    Scenegraph::Envelope m_velocityScale;
    Scenegraph::Envelope m_randomVelocityScale;
    float m_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    Fluid2DSolver m_solver;
    uint32_t m_randomSeed = 0;

private:
    bool EnsureSources(uint32_t width, uint32_t height);
    // The ramp's colour k modulo its count, or white without a ramp.
    void DyeTint(uint32_t k, float tint[3]);

    Core::Ref<D3D11::Texture> m_velocitySource;
    Core::Ref<D3D11::Texture> m_dyeSource;
    BaseGeometry* m_planeGeometry = nullptr;
    BaseShader* m_shaderInUse = nullptr; // the document's "Shader", not owned
    BaseShader* m_classShader = nullptr; // one reference on the shared effect
};

using Fluid2DParameter = Scenegraph::Parameter<Fluid2DNode>;
inline constexpr Fluid2DParameter kFluid2DParameters[] = {
        {&Fluid2DNode::m_simulationSpeed, "Simulation Speed", "1"},
        {&Fluid2DNode::m_velocityScale, "Velocity Scale", "1"},
        {&Fluid2DNode::m_randomVelocityScale, "Random Velocity Scale", "1"},
};
constexpr const auto& ParametersOf(const Fluid2DNode*) { return kFluid2DParameters; }

} // namespace Tessarine::Fwd
