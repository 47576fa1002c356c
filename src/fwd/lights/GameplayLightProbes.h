#pragma once
// Light probes of a baked game level: positions with nine second-order
// spherical-harmonic coefficients per colour channel, kept in a list that
// is saved to and loaded from ".probe" files, and the reduction of a
// probe's cube map (six 64 x 64 slices, +x, -x, +y, -y, +z, -z) to its
// coefficients on the GPU.
//
// The ".probe" file is little-endian: magic 1000 (int32), probe count
// (uint32), eight reserved bytes, then per probe its position (3 floats)
// and its coefficients (9 x red, green, blue, fourth value), 156 bytes.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tessarine::D3D11 {
class TextureArray;
}

namespace Tessarine::Fwd {

class BaseShader;
class RenderContext;

struct GameplayLightProbe {
    const void* m_owner = nullptr; // the node that placed it; null for loaded probes
    float m_position[3] = {};
    float m_coefficients[9][4] = {};
    float m_storedCoefficients[9][4] = {};
};

class GameplayLightProbeList {
public:
    static constexpr int32_t kFileMagic = 1000;
    static constexpr size_t kHeaderBytes = 16;
    static constexpr size_t kProbeBytes = 156;
    // Probes are captured once refinement has run this many iterations.
    static constexpr int32_t kFirstCaptureIteration = 200;
    static constexpr uint32_t kCubeSize = 64;

    GameplayLightProbeList();
    ~GameplayLightProbeList();
    GameplayLightProbeList(const GameplayLightProbeList&) = delete;
    GameplayLightProbeList& operator=(const GameplayLightProbeList&) = delete;

    // The file image of the list: the header and every probe's position and
    // current coefficients.
    std::vector<uint8_t> SaveProbes() const;
    // Replaces the list with the file's probes (owner null, both sets from
    // the file). A block with another magic, or shorter than its count
    // needs, is refused and the list stays as it was.
    bool LoadProbes(const void* data, size_t size);

    // Zeroes both coefficient sets of every probe.
    void ClearCoefficients();
    // The probe a refinement iteration captures, or -1 (no probes yet, or
    // before the first capture iteration).
    int32_t ProbeForIteration(int32_t iteration) const;

    // Fills every slice of the target (six 64 x 64 slices of four 32-bit
    // floats, a render target) with the captured cube averaged over a
    // cone about each texel's direction, through the effect's
    // "PreIntegrateProbe". False without the technique or a device.
    static bool PreIntegrateProbe(BaseShader* effect, D3D11::TextureArray* capture, D3D11::TextureArray* target);

    // Reduces the cube (six slices of four 32-bit floats) to probe index's
    // nine coefficients with the effect's "GenerateProbeSphericalHarmonics"
    // and reads them back (this waits for the GPU). False, and nothing
    // changed, without the technique, a device or such a probe.
    bool ComputeProbeHarmonics(RenderContext& context, BaseShader* effect, D3D11::TextureArray* cube,
                               int32_t index);

    std::vector<GameplayLightProbe> m_probes;
};

} // namespace Tessarine::Fwd
