#pragma once
// A particle modulator: an image that scales one parameter of a particle
// affector per particle. The node names the image ("Source Image"), the
// particle quantity mapped onto it (position, velocity, the fraction of life
// elapsed or the seconds since birth), the mapping (planar XY, planar XZ or
// spherical, placed by the node's transform) and how strongly the image
// acts. It does no GPU work of its own: an affector whose modulator input
// links it asks it to write its record and image into the affector's effect
// (BindToEffect); the kernels evaluate it (ModulatorFunctions.h).

#include "core/system/Ref.h"
#include "fwd/familybase/ImageNodeInput.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/Parameter.h"

#include <cstdint>

namespace Tessarine::Fwd {

class BaseShader;
class EditorObjectRenderer;
class RenderContext;

class ParticleGPUModulatorNode : public Scenegraph::WithParameters<ParticleGPUModulatorNode, Scenegraph::Node> {
public:
    static constexpr uint32_t kPrime = 2243;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);

    enum SourceType : uint32_t { kSourcePosition = 0, kSourceVelocity = 1, kSourceLife = 2, kSourceTime = 3 };
    enum MappingType : uint32_t { kPlanarXY = 0, kPlanarXZ = 1, kSpherical = 2 };

    // The record the kernels read, written raw into the effect variable.
    struct Record {
        float m_transform[16]; // the inverse of the node's world matrix, as the engine stores it
        uint32_t m_sourceType;
        uint32_t m_mappingType;
        float m_blendAmount;
        uint32_t m_pad0;
    };
    static_assert(sizeof(Record) == 80, "the kernels read an 80-byte record");

    ParticleGPUModulatorNode();
    ~ParticleGPUModulatorNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    // "Source Image", then the node's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // The mapping shape in the editor: the square the planar mappings
    // stretch the image over, or the unit sphere.
    void DrawInViewport(Scenegraph::RenderContext* context) override;

    // The record as BindToEffect writes it now.
    Record MakeRecord() const;
    // Writes the record into the effect variable of semantic recordName
    // (when declared) and binds the source image's texture (at the
    // context's time) to textureName. True when there was a texture; without
    // one a null texture is bound and the affector disables the modulator.
    bool BindToEffect(RenderContext* context, BaseShader* effect, const char* recordName, const char* textureName);

    ImageNodeInput m_sourceImage{"Source Image", 1000};
    Scenegraph::Envelope m_blendAmount;
    uint32_t m_sourceType = kSourcePosition;
    uint32_t m_mappingType = kPlanarXY;

private:
    Core::Ref<EditorObjectRenderer> m_editorRenderer;
};

using ParticleGPUModulatorNodeParameter = Scenegraph::Parameter<ParticleGPUModulatorNode>;
inline constexpr ParticleGPUModulatorNodeParameter kParticleGPUModulatorNodeParameters[] = {
        ParticleGPUModulatorNodeParameter{&ParticleGPUModulatorNode::m_blendAmount, "Blend Amount", "1"},
};
constexpr const auto& ParametersOf(const ParticleGPUModulatorNode*) { return kParticleGPUModulatorNodeParameters; }

} // namespace Tessarine::Fwd
