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
#include "fwdfx/particles/FwdParticleEmitterTypeOf.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::FwdFX {

struct ProceduralEmitterValues : ParticleEmitterValues {
    int32_t m_lighting = 1;
    int32_t m_perPixelLighting = 0;
    int32_t m_perPixelLightingSamples = 4;
    FXBase::Resource* m_bakedShader = nullptr;
};

// A class of its own: the values it keeps, its own update, change and apply steps.
class FwdParticleGPUProceduralEmitterNode
    : public ParticleEmitterTypeOf<FwdParticleGPUProceduralEmitterNode, Fwd::ParticleGPUProceduralEmitterNode,
                                   ProceduralEmitterValues> {
public:
    using E = Fwd::ParticleGPUProceduralEmitterNode;
    using V = ProceduralEmitterValues;
    static constexpr const char* kClassId = "933CA495-CD02-4E07-926E-861E7DA45FA0";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static constexpr const char* kAttributes = "Attributes";
    static constexpr const char* kInternal = "Internal";
    static constexpr const char* kBakedShader = "Baked Shader";
    static constexpr int32_t kCheck = FXBase::PropertyRequest::WIDGET_CHECKBOX;
    // In the property panel's order: the emitters' life rows, these, the
    // Material group (the emitters' common one), then the baked shader.
    static constexpr LifeRows kLifeRows =
            EmitterLifeRows(kAttributes, Fwd::kParticleGPUProceduralEmitterNodeParameters);
    static constexpr Row kEmitterRows[] = {
            EmitterRespawnRow<Row>(kAttributes, &V::m_respawnEnabled),
            Row::Of(kAttributes, Fwd::kParticleGPUProceduralEmitterNodeParameters, &E::m_shadowOpacity),
            Row{kAttributes, "Lighting", "1"}.Keeps(&V::m_lighting).Widget(kCheck),
            Row{kAttributes, "Per Pixel Lighting", "0"}.Keeps(&V::m_perPixelLighting).Widget(kCheck),
            Row{kAttributes, "Per Pixel Lighting Samples", "4"}.Keeps(&V::m_perPixelLightingSamples),
            EmitterShaderRow<Row>(kAttributes, &V::m_shader),
    };
    static constexpr Row kTailRows[] = {
            Row{kInternal, kBakedShader, "0"}.Keeps(&V::m_bakedShader),
    };

    // The shared values, the lighting switches, then the baked shader handed over.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // Stores the working effect again whenever the generator replaced it.
    void Update(FXBase::UpdateContext& context) override;
    int OnPropertyChanged(FXBase::Property* property) override;

    // The block of a source text and compiled bytes.
    static std::vector<uint8_t> MakeBakedShaderBlock(const std::string& text, const uint8_t* bytes, uint32_t size);
    // The text and bytes of a block; false (nothing set) when the block is
    // short, its sizes do not add up or the text is not zero-terminated.
    static bool ReadBakedShaderBlock(const uint8_t* block, uint32_t size, const char*& text, const uint8_t*& bytes,
                                     uint32_t& byteCount);
    // Writes the generator's working effect into the "Baked Shader"
    // resource (made when the property names none).
    void StoreBakedShader();

private:
    // Hands the block of the resource "Baked Shader" names to the generator
    // once per resource.
    void InstallBakedShader();

    const FXBase::Resource* m_installedBakedShader = nullptr;
    const void* m_storedWorkingShader = nullptr;
};

} // namespace Tessarine::FwdFX
