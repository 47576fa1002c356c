#pragma once
// "Procedural Emitter": a GPU particle emitter below a "Particle Root" that
// fills the shape of a procedural meshing tree with particles. Its
// properties drive the embedded run-time emitter. The node also keeps the
// generator's compiled working effect in the project ("Internal"/"Baked
// Shader", a node-generated resource) and hands it back on load, so that a
// project whose tree is unchanged plays without compiling the generated
// shader.
//
// The baked shader block (little-endian): uint32 L + 1 (the source text's
// length with its terminating zero), uint32 B (the compiled effect's size),
// the source text and its zero, then the B compiled bytes; L + B + 9 bytes.

#include "fwd/particles/ParticleGPUProceduralEmitterNode.h"
#include "fwdfx/base/FwdBaseNode.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdParticleGPUProceduralEmitterNode : public FwdBaseNode {
public:
    static const char* const kClassId;

    FwdParticleGPUProceduralEmitterNode();
    ~FwdParticleGPUProceduralEmitterNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // Stores the working effect again whenever the generator replaced it.
    void Update(FXBase::UpdateContext& context) override;
    int OnPropertyChanged(FXBase::Property* property) override;
    const char* GetTypeName() const override { return "Procedural Emitter"; }

    // The block of a source text and compiled bytes.
    static std::vector<uint8_t> MakeBakedShaderBlock(const std::string& text, const uint8_t* bytes, uint32_t size);
    // The text and bytes of a block; false (nothing set) when the block is
    // short, its sizes do not add up or the text is not zero-terminated.
    static bool ReadBakedShaderBlock(const uint8_t* block, uint32_t size, const char*& text, const uint8_t*& bytes,
                                     uint32_t& byteCount);
    // Writes the generator's working effect into the "Baked Shader"
    // resource (made when the property names none).
    void StoreBakedShader();

    Fwd::ParticleGPUProceduralEmitterNode& GetEmitterNode() { return m_node; }

private:
    // Hands the block of the resource "Baked Shader" names to the generator
    // once per resource.
    void InstallBakedShader();

    int m_respawnEnabled = 1;
    int m_lighting = 1;
    int m_perPixelLighting = 0;
    int m_perPixelLightingSamples = 4;
    FXBase::Resource* m_shader = nullptr;
    FXBase::Resource* m_bakedShader = nullptr;
    const FXBase::Resource* m_installedBakedShader = nullptr;
    const void* m_storedWorkingShader = nullptr;
    Fwd::ParticleGPUProceduralEmitterNode m_node;
};

} // namespace Tessarine::FwdFX
