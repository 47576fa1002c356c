#pragma once
// Capture of the game-level baker's light probes: the scene drawn from a
// probe's position into a 64 x 64 cube of six slices (+x, -x, +y, -y, +z,
// -z, each face turned as cube-map lookups read it, the order the probe
// effect's pre-integration and reduction use), pre-integrated, and reduced
// to the probe's nine spherical-harmonic coefficients. The last capture's
// two cubes are kept for the probe previews.

#include <cstdint>

namespace Tessarine::D3D11 {
class TextureArray;
}

namespace Tessarine::Fwd {

class BaseShader;
class GameplayLightProbeList;
class RenderContext;
class RenderManager;

// Draws render passes 0 and 1 of the manager's frame from the position into
// the six slices of the cube (cleared to zero first), with a 90-degree view
// per slice; the context's matrices are put back. False without a device
// or slices.
bool CaptureProbeCube(RenderContext* context, RenderManager* manager, const float position[3],
                      D3D11::TextureArray* cube);

class GameplayProbeCapture {
public:
    GameplayProbeCapture() = default;
    ~GameplayProbeCapture();
    GameplayProbeCapture(const GameplayProbeCapture&) = delete;
    GameplayProbeCapture& operator=(const GameplayProbeCapture&) = delete;

    // Captures probe index of the list and computes its coefficients with
    // the probe effect ("PreIntegrateProbe", "GenerateProbeSphericalHarmonics");
    // the built-in probe effect when none is given. False, the probe
    // unchanged, without such a probe, an effect or a device.
    bool Capture(RenderContext* context, RenderManager* manager, GameplayLightProbeList& probes, int32_t index,
                 BaseShader* effect = nullptr);
    // Hands the kept cubes back.
    void Release();
    // The built-in probe effect, shared by every capture; null without a
    // device.
    static BaseShader* GetProbeEffect();

    int32_t GetCapturedProbe() const { return m_capturedProbe; }
    D3D11::TextureArray* GetCube() const { return m_cube; }
    D3D11::TextureArray* GetPreIntegratedCube() const { return m_preIntegrated; }

private:
    int32_t m_capturedProbe = -1;
    D3D11::TextureArray* m_cube = nullptr;          // borrowed
    D3D11::TextureArray* m_preIntegrated = nullptr; // borrowed
};

} // namespace Tessarine::Fwd
