#pragma once
// The mesh emitter ("3D Object Emitter"): writes the shape of linked
// objects into a field. Two ways of turning them into a volume aligned with
// the field:
// - voxel mode: the render pipeline draws the objects' own geometry through
//   the voxelisation passes into a packed voxel volume of the field's size
//   (coverage in bits 24-31, colour bytes below, atomic maximum), which the
//   emitter then writes texel by texel (each texel its own voxel);
// - filled mode (and level sets): the first object becomes a signed
//   distance volume placed on the emitter's own world transform, and
//   everything inside its surface is filled. The emitter should sit on the
//   field box for the object to appear where it is in the world.
// Every volume is borrowed and returned within one emit.

#include "fwd/fields/FieldEmitterNode.h"
#include "fwd/fields/SDFMeshGenerator.h"
#include "fwd/objectbase/ObjectNodeInput.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeInput.h"

namespace Tessarine::Fwd {

class FieldMeshEmitterNode : public Scenegraph::WithParameters<FieldMeshEmitterNode, FieldEmitterNode> {
public:
    static constexpr const char* kEffectName = "FieldMeshEmitterShader.fx";
    FieldMeshEmitterNode();
    ~FieldMeshEmitterNode() override;

    void Emit2D(RenderContext* context, D3D11::RenderTarget** target, D3D11::RenderTarget** second) override;
    void Emit3D(RenderContext* context, D3D11::VolumeTexture** target, D3D11::VolumeTexture** second) override;
    void EmitLevelSet2D(RenderContext* context, D3D11::RenderTarget** levelSet, D3D11::RenderTarget** second) override;
    void EmitLevelSet3D(RenderContext* context, D3D11::VolumeTexture** levelSet,
                        D3D11::VolumeTexture** second) override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    // Whether "Object" has a link (the document's source-available answer).
    bool HasSource() const { return m_object.GetNumLinks() > 0; }
    BaseShader* GetDefaultEffect() const { return m_defaultEffect; }

    ObjectNodeInput m_object{"Object", Scenegraph::NodeInput::kMaxLinks};
    Scenegraph::NodeInput m_colourRamp{"Colour Ramp", Scenegraph::NodeInput::kMaxLinks};
    Scenegraph::Envelope m_amount;
    Scenegraph::Envelope m_threshold;
    float m_colour[4] = {1, 1, 1, 1};
    int32_t m_blendMode = 1;
    int32_t m_objectLighting = 0;
    int32_t m_objectColours = 1;
    int32_t m_wireframe = 0;
    int32_t m_filled = 0;
    // The document's "Shader", or null for the class's own effect.
    BaseShader* m_effectInUse = nullptr;

    // The voxel volume of the objects at w x h x d, drawn in the field space
    // of the context's world matrix; null when no object was drawn. The
    // caller returns it to the render-target cache.
    D3D11::VolumeTexture* BuildVoxelVolume(RenderContext* context, uint32_t w, uint32_t h, uint32_t d);

private:
    enum class Kind { Emit, LevelSet };
    // The volume of the objects at w x h x d: the distance volume (filled
    // mode and level sets) or the voxel volume; null when there is none.
    D3D11::VolumeTexture* BuildVolume(RenderContext* context, BaseShader* effect, uint32_t w, uint32_t h, uint32_t d,
                                      bool filled);
    // The whole emit: technique, volume, variables, draw, count.
    void Emit(RenderContext* context, D3D11::RenderTarget* target, D3D11::VolumeTexture* volume, Kind kind);

    SDFMeshGenerator m_generator;
    BaseShader* m_defaultEffect = nullptr; // one reference on the class effect
};

using FieldMeshEmitterParameter = Scenegraph::Parameter<FieldMeshEmitterNode>;
inline constexpr FieldMeshEmitterParameter kFieldMeshEmitterParameters[] = {
        FieldMeshEmitterParameter{&FieldMeshEmitterNode::m_amount, "Amount", "1"}.Feeds("AMOUNT"),
        FieldMeshEmitterParameter{&FieldMeshEmitterNode::m_threshold, "Threshold"}.Feeds("DISTANCETHRESHOLD"),
};
constexpr const auto& ParametersOf(const FieldMeshEmitterNode*) { return kFieldMeshEmitterParameters; }

} // namespace Tessarine::Fwd
