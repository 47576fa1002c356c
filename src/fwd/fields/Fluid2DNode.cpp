/*
 * Feeds a grid of pressure and motion samples into a 2D fluid as dye and velocity, steps the fluid
 * once per rendered frame and queues a plane textured with the dye. Render drives the work: it
 * refreshes two CPU-written source textures through FillSources, then runs the solver's passes in
 * a fixed order, each building on what the last left in the solver's slots. The source textures
 * outlive the frame, so without a new grid their last contents are injected again. Phase and tint
 * counter are shared between nodes, so a fill by one moves the others on too.
 */
#include "fwd/fields/Fluid2DNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/fields/PressureFloorSource.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/shading/ColourRampNode.h"
#include "fwd/familybase/MaterialShadingState.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace {

namespace Gpu = Platform::Gpu;

BaseShader* g_fluid2DRenderEffect = nullptr;

// The fill state shared by all 2D fluid nodes.
float g_fluidFillPhase = 0.0f;
uint32_t g_fluidFillCounter = 0;
const PressureFloorGrid* g_fluidGridOverride = nullptr;

uint32_t Fluid2DRotateLeft(uint32_t h, uint32_t bits) { return (h << bits) | (h >> (32u - bits)); }

Core::Ref<D3D11::Texture> Fluid2DMakeSource(uint32_t width, uint32_t height, Gpu::Format format)
{
    Core::Ref<D3D11::Texture> texture(new D3D11::Texture());
    if (!texture->Create(width, height, 1, format, true, nullptr, 0, Gpu::FORMAT_UNKNOWN, false, Gpu::FORMAT_UNKNOWN))
        return nullptr;
    return texture;
}

bool Fluid2DSameSize(D3D11::Texture* texture, uint32_t width, uint32_t height)
{
    return texture && texture->GetWidth() == width && texture->GetHeight() == height;
}

[[maybe_unused]] const bool g_fluid2DParametersListed =
        Scenegraph::ListParameterTable("Fluid2DNode", kFluid2DParameters);

} // namespace

Fluid2DNode::Fluid2DNode() : m_planeGeometry(CreatePlaneGeometry(1, 1, 1.0f, kPlaneXZ, 1.0f))
{
    Scenegraph::NameParameters(*this, kFluid2DParameters);
    m_solver.m_width = kGridSize;
    m_solver.m_height = kGridSize;
    m_solver.m_vorticityConfinementScale = 5.0f;
    m_solver.m_densityDiffusionRate = 0.0f;
    m_solver.m_advectionDampingRate = 0.1f;
    m_colourRamp.AddAcceptedType(ColourRampNode::kPrime);
}

Fluid2DNode::~Fluid2DNode()
{
    if (m_planeGeometry) m_planeGeometry->Release();
    ReleaseShared(m_classShader, g_fluid2DRenderEffect);
}

float Fluid2DNode::Hash(uint32_t n)
{
    uint32_t h = (n ^ 0xBC602Fu) * 0x9E3779B9u;
    h = (Fluid2DRotateLeft(h, 6) ^ h) * 0x9E3779B9u;
    const uint32_t mixed = h + ((h >> 12) ^ (h << 5));
    return float(double(mixed) / 4294967296.0);
}

// m_randomSeed belongs to each node and is not reset here, so a repeatable fill needs that set as
// well.
void Fluid2DNode::ResetFillState(float phase, uint32_t counter)
{
    g_fluidFillPhase = phase;
    g_fluidFillCounter = counter;
}

float Fluid2DNode::GetFillPhase() { return g_fluidFillPhase; }
uint32_t Fluid2DNode::GetFillCounter() { return g_fluidFillCounter; }

// Keeps the pointer, not a copy: the grid must stay alive until another one or null is set. Null
// hands reading back to the pressure-floor handler.
void Fluid2DNode::SetPressureFloorGrid(const PressureFloorGrid* grid) { g_fluidGridOverride = grid; }

bool Fluid2DNode::GetPressureFloorGrid(PressureFloorGrid& out, double documentSeconds)
{
    out = PressureFloorGrid{};
    if (g_fluidGridOverride) {
        out = *g_fluidGridOverride;
        return true;
    }
    return PressureFloorSource::Read(documentSeconds, out);
}

BaseShader* Fluid2DNode::GetClassRenderEffect()
{
    if (!m_classShader && D3D11::RenderDevice::GetInstance())
        m_classShader = TakeShared(g_fluid2DRenderEffect,
                                   [] { return BaseShader::CreateFromEmbedded(kRenderEffectName).Detach(); });
    return m_classShader;
}

void Fluid2DNode::SetSolverEffectOverride(BaseShader* effect)
{
    m_solver.m_shaderInUse = effect ? effect : m_solver.GetClassShader();
}

int32_t Fluid2DNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_colourRamp);
    return 1 + Scenegraph::Node::GetNodeInputs(out);
}

void Fluid2DNode::ReleaseFrameResources()
{
    // The velocity and dye exist only in these targets, so the simulation state goes with them;
    // the two source textures are kept.
    m_solver.ReleaseTargets();
    Scenegraph::Node::ReleaseFrameResources();
}

void Fluid2DNode::DyeTint(uint32_t k, float tint[3])
{
    tint[0] = tint[1] = tint[2] = 1.0f;
    if (m_colourRamp.GetNumLinks() == 0) return;
    Scenegraph::BaseNode* first = m_colourRamp.GetNode(0);
    if (!first || !first->IsKindOf(ColourRampNode::kPrime)) return;
    const auto* ramp = static_cast<const ColourRampNode*>(first);
    // At least 1, so that the modulo below never divides by 0. With three colours, k = 7 picks
    // colour 1.
    const uint32_t count = std::clamp<uint32_t>(ramp->m_numColours, 1u, ColourRampTexture::kMaxColours);
    std::copy(ramp->m_colours[k % count], ramp->m_colours[k % count] + 3, tint);
}

bool Fluid2DNode::EnsureSources(uint32_t width, uint32_t height)
{
    if (m_velocitySource && !Fluid2DSameSize(m_velocitySource.Get(), width, height)) m_velocitySource = nullptr;
    if (m_dyeSource && !Fluid2DSameSize(m_dyeSource.Get(), width, height)) m_dyeSource = nullptr;
    if (!m_velocitySource) m_velocitySource = Fluid2DMakeSource(width, height, Gpu::FORMAT_R32G32_FLOAT);
    if (!m_dyeSource) m_dyeSource = Fluid2DMakeSource(width, height, Gpu::FORMAT_R32G32B32A32_FLOAT);
    return m_velocitySource && m_dyeSource;
}

bool Fluid2DNode::FillSources(double documentSeconds)
{
    PressureFloorGrid grid;
    return FillSources(GetPressureFloorGrid(grid, documentSeconds) ? &grid : nullptr);
}

bool Fluid2DNode::FillSources(const PressureFloorGrid* grid)
{
    // The counter and phase advance before the grid is checked, so tint and swirl move on even
    // when no grid arrives.
    const uint32_t k = g_fluidFillCounter++;
    const float s = std::sin(g_fluidFillPhase);
    g_fluidFillPhase += kPhaseStep;
    // Squaring keeps the factor within 0 to 1. It rises and falls once per pi of phase, about 628
    // fills at 0.005 each.
    const float swirl = s * s * m_randomVelocityScale.GetValue();
    const float velocityScale = m_velocityScale.GetValue();
    float tint[3];
    DyeTint(k, tint);

    if (!grid || !grid->m_pressure || grid->m_width <= 0 || grid->m_height <= 0) return false;
    const auto width = uint32_t(grid->m_width), height = uint32_t(grid->m_height);
    if (!EnsureSources(width, height)) return false;
    void* velocityData = nullptr;
    void* dyeData = nullptr;
    uint32_t velocityPitch = 0, dyePitch = 0;
    if (!m_velocitySource->Lock(0, &velocityData, &velocityPitch)) return false;
    if (!m_dyeSource->Lock(0, &dyeData, &dyePitch)) {
        m_velocitySource->Unlock(0);
        return false;
    }

    bool anyDye = false;
    uint32_t u = m_randomSeed;
    for (uint32_t i = 0; i < height; ++i) {
        auto* velocityRow = reinterpret_cast<float*>(static_cast<uint8_t*>(velocityData) + size_t(i) * velocityPitch);
        auto* dyeRow = reinterpret_cast<float*>(static_cast<uint8_t*>(dyeData) + size_t(i) * dyePitch);
        for (uint32_t j = 0; j < width; ++j) {
            const size_t cell = size_t(i) * width + j;
            const float pressure = grid->m_pressure[cell];
            // The random factor runs from 0.12 to 1, so positive pressure still yields dye at the
            // lowest hash. Pressure 0.5 with a hash of 0.5 gives 0.56 * 0.5 = 0.28.
            const float intensity = (Hash(u) * 0.88f + 0.12f) * pressure;
            anyDye = anyDye || intensity > 0.0f;
            float* dye = dyeRow + 4 * j;
            dye[0] = tint[0] * intensity;
            dye[1] = tint[1] * intensity;
            dye[2] = tint[2] * intensity;
            dye[3] = 1.0f;
            float mx = 0.0f, my = 0.0f;
            if (grid->m_motion) {
                // Clamped before scaling, so the result can exceed the limit: motion 0.8 at scale
                // 2 becomes 0.3 * 2 = 0.6.
                mx = std::clamp(grid->m_motion[2 * cell], -kMotionLimit, kMotionLimit) * velocityScale;
                my = std::clamp(grid->m_motion[2 * cell + 1], -kMotionLimit, kMotionLimit) * velocityScale;
            }
            // A random point in the square from -1 to 1 gives the swirl's direction once divided
            // by its length: a = 0.3, b = 0.4 has length 0.5 and gives (0.8, 0.6). At length 0 the
            // undivided zeros are used.
            const float a = 2.0f * Hash(u + 2) - 1.0f;
            const float b = 2.0f * Hash(u + 1) - 1.0f;
            const float r = std::sqrt(a * a + b * b);
            // Sine bands across the columns times cosine bands down the rows, shifted by the
            // cell's intensity. Neither factor exceeds 1, so swirl sets the largest push. Cells
            // without pressure are pushed as well.
            const float strength = std::fabs(std::sin(12.0f * float(j) / float(width) + intensity)) * swirl *
                                   std::fabs(std::cos(13.0f * float(i) / float(height) + intensity + 0.3f));
            const float dx = r > 0.0f ? b / r : b, dy = r > 0.0f ? a / r : a;
            velocityRow[2 * j] = dx * strength + mx;
            velocityRow[2 * j + 1] = dy * strength + my;
            u += 3;
        }
    }
    m_velocitySource->Unlock(0);
    m_dyeSource->Unlock(0);
    // Saved so that the next fill goes on with new seeds instead of repeating this one's pattern.
    m_randomSeed = u;
    return anyDye;
}

void Fluid2DNode::Render(Scenegraph::RenderContext* baseContext, Scenegraph::BaseRenderManager* baseManager)
{
    auto* context = static_cast<RenderContext*>(baseContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (!m_enabled || !context || !manager) return;
    BaseShader* renderEffect = m_shaderInUse ? m_shaderInUse : GetClassRenderEffect();

    const Core::Matrix44 view = context->m_view, projection = context->m_projection;
    // Before the restart time this runs each frame, so nothing builds up in the fluid until 0.1 s
    // is reached.
    if (!m_solver.m_density || context->m_time < kRestartTime) m_solver.CreateTargets();
    // Has to come before the passes below: Project reads the boundary, and the two source passes
    // rely on the grid constants set here.
    m_solver.GenerateBoundary(context);

    const float savedDelta = context->m_deltaTime;
    // The solver takes its time step from the context, so the scaled one is placed there and the
    // caller's is put back at the end. Speed 2 at 0.016 s gives a step of 0.032 s.
    const float dt = savedDelta * m_simulationSpeed.GetValue();
    context->m_deltaTime = dt;
    // When time stands still the sources and the shared fill state are left as they are, while the
    // passes below still run.
    if (dt > 0.0f) FillSources(context->m_documentTime);

    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();

    if (m_velocitySource) m_solver.AddVelocities(context, m_velocitySource.Get());
    if (m_dyeSource) m_solver.AddDensities(context, m_dyeSource.Get());
    // Projection follows the sources because they can add divergence; the velocity then carries
    // itself, and the dye goes last so that it moves with the finished velocity.
    if (m_solver.m_velocity) m_solver.Project(&m_solver.m_velocity, context);
    m_solver.Advect(&m_solver.m_velocity, m_solver.m_velocity, context, true);
    if (std::fabs(m_solver.m_vorticityConfinementScale) > 0.0f) m_solver.ApplyVorticity(&m_solver.m_velocity, context);
    if (m_solver.m_densityDiffusionRate > 0.0f && m_solver.m_density)
        m_solver.DiffuseDensities(m_solver.m_densityDiffusionRate, &m_solver.m_density, context);
    m_solver.Advect(&m_solver.m_density, m_solver.m_velocity, context, true);

    // m_density is read only now, since the passes above may have swapped another target into the
    // slot. With no effect the simulation has still advanced.
    if (renderEffect && m_solver.m_density) {
        // The solver's draws leave their own matrices in the context.
        context->m_view = view;
        context->m_projection = projection;
        context->UpdateViewMatrices();
        context->m_world = m_worldMatrix;
        context->UpdateWorldMatrices();
        MaterialShadingState& material = context->m_materialState;
        material.m_textures[MaterialShadingState::kColourTexture] = m_solver.m_density->GetTexture();
        material.m_textureNodes[MaterialShadingState::kColourTexture] = nullptr;
        std::copy(m_colour, m_colour + 4, material.m_colour);
        if (EffectRenderElement* element = manager->AddEffectRenderElement(context, m_planeGeometry, renderEffect)) {
            element->m_techniqueName = "ColorNormal";
            element->m_node = this;
            element->m_blended = false; // the effect draws opaque
            element->m_frustumCull = false;
            // The plane has vertex streams only.
            element->m_callback = &DrawVertexStreamGeometry;
        }
    }
    context->m_deltaTime = savedDelta;
}

} // namespace Tessarine::Fwd
