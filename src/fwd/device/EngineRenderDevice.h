#pragma once
// The render device the player creates: the Direct3D 11-shaped device with
// the engine's own services attached. It keeps the shared default uber
// shader alive for its whole life (so the shader cache serves the first
// document), exposes the list of used permutations and their precompiling,
// creates frame read-back handlers, and adds a DXT1 (BC1) variant of the
// frame capture: after CreateReadback, ReadbackCompressedFrame leaves the
// frame as BC1 blocks in the read-back buffer, one block row (four pixel
// rows) per row of the compressed capture texture.
//
// The headset user interface is made on request and lives until the device
// context is cleared or the device goes. The GPU benchmark is not built yet:
// its operation keeps the base device's answer (none). Main thread only.

#include "d3d11/RenderDevice.h"

#include <memory>

namespace Tessarine::Fwd {

class DXTCompressionPostProcess;
class Shader;
class VRUserInterface;

class RenderDevice : public D3D11::RenderDevice {
public:
    RenderDevice();
    ~RenderDevice() override;

    // Drops the default uber shader's compiled permutations (the shader
    // itself stays, with its cache), then closes the device: nothing of the
    // device outlives it.
    void Close() override;

    // The base's capture, then a BC1 staging texture of the capture's size
    // rounded up to multiples of 4.
    void CreateReadback(uint32_t width, uint32_t height) override;
    // Compresses the frame into the BC1 texture on the GPU (option: blocks
    // with alpha below 0.3 in three-colour mode) and copies its block rows
    // into the read-back buffer; false before CreateReadback or when
    // compressing fails.
    bool ReadbackCompressedFrame(bool option) override;
    void ReleaseReadback() override;
    // A new RenderReadbackHandler, owned by the caller.
    Core::BaseRenderReadbackHandler* CreateRenderReadbackHandler() override;
    void ReleaseResources() override;
    // "version_001 " and one "<features>_<mask> " per permutation of the
    // default uber shader.
    std::string GetUsedShaderPermutations() override;
    // Compiles (or loads from the shader cache) every listed permutation.
    void PrecompileShaderPermutations(const std::string& permutations) override;
    void StartShaderPermutations(const std::string& permutations, const ObjectDrawGuess& guess) override;
    // Drops every compiled permutation of the default uber shader.
    void ClearResourceCache() override;
    void CreateVRUserInterface() override;
    Core::BaseVRUserInterface* GetVRUserInterface() override;
    // A new GPU benchmark with its default sizes, owned by the caller.
    Core::Benchmark* CreateBenchmark() override;

    D3D11::Texture* GetCompressedCaptureTexture() const { return m_compressedCapture; }
    Shader* GetDefaultUberShader() const { return m_defaultUberShader; }

private:
    D3D11::Texture* m_compressedCapture = nullptr; // one reference
    Shader* m_defaultUberShader = nullptr;          // one reference
    // Made by the first compressed capture, gone with the device's resources.
    std::unique_ptr<DXTCompressionPostProcess> m_dxtCompression;
    std::unique_ptr<VRUserInterface> m_vrUserInterface;
};

} // namespace Tessarine::Fwd
