/*
 * Simulates a water surface each frame and queues a flat plane that is shaded with the resulting
 * normal map. Render turns the pressed cells of the shared interaction grid into a force texture,
 * hands that to the solver, steps the solver, and only then queues the draw. The node owns the
 * force texture and the plane, while the normal map belongs to the solver.
 */
#include "fwd/fields/WaterHeightfieldNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/Texture.h"
#include "fwd/fields/InteractionGrid.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "platform/gpu/GpuTypes.h"

#include <algorithm>
#include <cstring>

namespace Tessarine::Fwd {

namespace {

// Exists for its initialiser, which registers the parameter table during static initialisation.
[[maybe_unused]] const bool g_waterHeightfieldNodeParametersListed =
        Scenegraph::ListParameterTable("WaterHeightfieldNode", kWaterHeightfieldParameters);

BaseShader* g_waterHeightfieldEffect = nullptr;

// Strength of a disturbance for a fully pressed cell.
constexpr float kDisturbanceScale = 5.0f;

} // namespace

WaterHeightfieldNode::WaterHeightfieldNode() : m_plane(CreatePlaneGeometry(1, 1, 1.0f, kPlaneXZ, 1.0f))
{
    Scenegraph::NameParameters(*this, kWaterHeightfieldParameters);
    Effect();
}

WaterHeightfieldNode::~WaterHeightfieldNode()
{
    if (m_disturbance) m_disturbance->Release();
    if (m_plane) m_plane->Release();
    ReleaseShared(m_classEffect, g_waterHeightfieldEffect);
}

BaseShader* WaterHeightfieldNode::Effect()
{
    if (m_effectOverride) return m_effectOverride;
    if (!m_classEffect && D3D11::RenderDevice::GetGpuDevice())
        m_classEffect = TakeShared(g_waterHeightfieldEffect,
                                   [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_classEffect;
}

// Hashes the counter with wrapping 32-bit arithmetic, so equal counters give equal values. The
// last line scales by 2^-32, for example 0x80000000 to 0.5; the largest values round to 1.0f, so
// the range includes 1.
float WaterHeightfieldNode::DisturbanceRandom(uint32_t c)
{
    uint32_t e = (c ^ 0xbc602fu) * 0x9e3779b9u;
    e ^= (e << 6) | (e >> 26);
    e *= 0x9e3779b9u;
    const uint32_t r = e + ((e << 5) ^ (e >> 12));
    return float(double(r) * (1.0 / 4294967296.0));
}

// A frame of 0.02 s with damping 2 loses 0.04 and keeps 0.96 of the velocity. The clamp stops a
// long frame from reversing the velocity and a negative damping from amplifying it.
float WaterHeightfieldNode::VelocityFactor(float frameTime, float damping)
{
    const float lost = frameTime * damping;
    // A NaN damping keeps the water as it is rather than filling it with NaN.
    return 1.0f - (lost == lost ? std::clamp(lost, 0.0f, 1.0f) : 0.0f);
}

// Returns true only when at least one cell came out positive, which lets Render skip the force
// pass for an untouched grid.
bool WaterHeightfieldNode::InjectDisturbances(const InteractionGrid* grid)
{
    if (!grid || !grid->GetValues() || grid->GetWidth() == 0 || grid->GetHeight() == 0) return false;
    const uint32_t width = grid->GetWidth(), height = grid->GetHeight();
    if (m_disturbance && (m_disturbance->GetWidth() != width || m_disturbance->GetHeight() != height)) {
        m_disturbance->Release();
        m_disturbance = nullptr;
    }
    if (!m_disturbance) {
        auto* made = new D3D11::Texture();
        if (!made->Create(width, height, 1, Platform::Gpu::FORMAT_R32_FLOAT, true, nullptr, 0,
                          Platform::Gpu::Format(0), false, Platform::Gpu::Format(0))) {
            made->Release();
            return false;
        }
        // Stored only after Create succeeded, so a failed attempt leaves the member null and the
        // next frame tries again.
        m_disturbance = made;
    }
    void* data = nullptr;
    uint32_t pitch = 0;
    if (!m_disturbance->Lock(0, &data, &pitch)) return false;
    pitch = std::max<uint32_t>(pitch, width * sizeof(float));
    const float* cells = grid->GetValues();
    uint32_t c = m_randomCounter;
    bool pressed = false;
    for (uint32_t y = 0; y < height; ++y) {
        // Rows are stepped by the locked pitch in bytes, which can be larger than width * 4.
        auto* row = reinterpret_cast<float*>(static_cast<uint8_t*>(data) + size_t(y) * pitch);
        for (uint32_t x = 0; x < width; ++x) {
            // The random factor runs from 0.12 to 1, so a pressed cell never drops out: a cell
            // value of 1 writes between 0.6 and 5.
            const float value = (0.88f * DisturbanceRandom(c) + 0.12f) * cells[size_t(y) * width + x];
            row[x] = kDisturbanceScale * value;
            if (value > 0.0f) pressed = true;
            // Advances for unpressed cells too, and the count carries over to the next frame, so a
            // held cell keeps getting different strengths.
            ++c;
        }
    }
    m_randomCounter = c;
    m_disturbance->Unlock(0);
    return pressed;
}

void WaterHeightfieldNode::Render(Scenegraph::RenderContext* baseContext, Scenegraph::BaseRenderManager* baseManager)
{
    auto* context = static_cast<RenderContext*>(baseContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (!context) return;
    BaseShader* effect = Effect();

    const float frameTime = context->m_deltaTime;
    const float step = frameTime * m_simulationSpeed.GetValue();
    // A paused or reversed simulation skips the injection. AddForces takes no time step, so forces
    // would otherwise pile up while the water stands still.
    const bool disturbed = step > 0.0f && InjectDisturbances(InteractionGrid::Get());

    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();

    m_solver.m_speed = m_baseSpeed.GetValue();
    m_solver.m_length = m_baseLength.GetValue();
    m_solver.m_heightScale = m_zScale.GetValue();
    // Damping uses the plain frame time, not the step scaled by m_simulationSpeed.
    m_solver.m_dampingFactor = VelocityFactor(frameTime, m_velocityDampening.GetValue());
    // Does nothing before the first Step has created the state texture.
    if (disturbed) m_solver.AddForces(context, m_disturbance);
    // Comes before the drawing checks, so the water keeps moving while drawing is disabled.
    m_solver.Step(context, step, true, nullptr, nullptr);

    if (!effect || !manager || !m_plane || !context->m_drawEnabled) return;
    MaterialShadingState& material = context->m_materialState;
    material.Reset();
    std::copy(m_colour, m_colour + 4, material.m_colour);
    material.m_textures[MaterialShadingState::kColourTexture] = m_colourTexture;
    // Fetched after Step, which may have just created or replaced the map.
    material.m_textures[MaterialShadingState::kNormalMap] = m_solver.GetNormalMap();
    material.m_textures[MaterialShadingState::kDiffuseTexture] = nullptr;
    material.m_textures[MaterialShadingState::kTransparencyTexture] = nullptr;
    if (EffectRenderElement* element = manager->AddEffectRenderElement(context, m_plane, effect)) {
        element->m_node = this;
        element->m_techniqueName = kTechnique;
        element->m_blended = false;
        element->m_castsShadows = false;
        element->m_callback = &DrawVertexStreamGeometry;
        element->SetFloat("NORMALDISPLACEMENT", m_normalDisplacement.GetValue());
    }
}

} // namespace Tessarine::Fwd
