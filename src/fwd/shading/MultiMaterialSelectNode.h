#pragma once
// A node that puts two materials on one surface: linked to a drawing node's
// material input, it gives its first linked material as the surface's
// material and, before the drawing node draws, writes both materials and
// the selection settings into the render context (or into an object's
// sub-material). The material shader, compiled with
// SELECT_MULTIPLE_MATERIALS, then mixes them per pixel: the select image's
// first channel against the threshold, with the blend sharpness as the
// slope, dark showing the second material and light the first; with a
// falloff node linked, the second material only shows within the unit
// sphere of that node's space.

#include "core/math/Matrix44.h"
#include "fwd/familybase/ImageNodeInput.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::TessarineResource {
class MaterialParameters;
class SubMaterial;
}

namespace Tessarine::Fwd {

class RenderContext;

class MultiMaterialSelectNode : public Scenegraph::WithParameters<MultiMaterialSelectNode, Scenegraph::BaseNode> {
public:
    static constexpr uint32_t kPrime = 1871;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::BaseNode::kTypeId, kPrime);
    // The smallest falloff power written (the shader raises 0 to it).
    static constexpr float kMinFalloffPower = 0.001f;

    MultiMaterialSelectNode();
    ~MultiMaterialSelectNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    // The parameters of the material at link `index` of "Materials", or null.
    TessarineResource::MaterialParameters* GetMaterial(uint32_t index) const;
    // The first linked material's parameters, or null.
    TessarineResource::MaterialParameters* GetFirstMaterial() const { return GetMaterial(0); }

    // The selection settings and both materials into the context (its
    // draw settings and its two material states). False when fewer than two
    // materials are linked; the selection settings are written regardless,
    // and the second state is then a plain white material.
    bool ApplyToRenderContext(RenderContext* context);
    // The same into an object's sub-material: its selection fields, its
    // current state (first material) and its third state (second material);
    // the select input is read at the context's time.
    bool ApplyToSubMaterial(TessarineResource::SubMaterial* subMaterial, RenderContext* context);

    // The document's "Select Image" texture (not owned), used when "Select
    // Texture" yields none.
    void SetSelectImage(D3D11::Texture* texture) { m_selectImage = texture; }
    D3D11::Texture* GetSelectImage() const { return m_selectImage; }

    // The opaque white 1 x 1 texture the second material is blended with
    // when it has no colour texture of its own (null without a device).
    D3D11::Texture* GetWhiteTexture();

    // Link 0 the first material, link 1 the second; further links are not read.
    Scenegraph::NodeInput m_materials{"Materials", 1000};
    ImageNodeInput m_selectTexture{"Select Texture", 1};
    Scenegraph::NodeInput m_falloffNode{"Falloff Node", 1};
    Scenegraph::Envelope m_selectThreshold;
    Scenegraph::Envelope m_blendSharpness;
    Scenegraph::Envelope m_falloffPower;

private:
    // The settings every apply writes, in the order of the context's fields.
    struct Selection {
        D3D11::Texture* m_texture = nullptr;
        float m_threshold = 0.0f;
        float m_hardness = 10.0f;
        Core::Matrix44 m_falloff;
        float m_falloffPower = 1.0f;
        int32_t m_falloffMode = 0;
    };
    Selection MakeSelection(const RenderContext* context) const;

    D3D11::Texture* m_selectImage = nullptr;
    D3D11::Texture* m_whiteTexture = nullptr; // one reference on the shared one
};

inline constexpr Scenegraph::Parameter<MultiMaterialSelectNode> kMultiMaterialSelectNodeParameters[] = {
        {&MultiMaterialSelectNode::m_selectThreshold, "Select Threshold", "0.5"},
        {&MultiMaterialSelectNode::m_blendSharpness, "Blend Sharpness", "10"},
        {&MultiMaterialSelectNode::m_falloffPower, "Falloff Power", "1"},
};
constexpr const auto& ParametersOf(const MultiMaterialSelectNode*) { return kMultiMaterialSelectNodeParameters; }

} // namespace Tessarine::Fwd
