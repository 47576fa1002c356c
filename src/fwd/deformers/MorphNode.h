#pragma once
// The run-time morph controller. Below an object node it finds the morph
// targets of the layer the object shows; the object's deformation then has
// it add each target's offsets, scaled by the current value of the
// target's weight envelope, to the deformed points, one compute pass a
// target whose weight exceeds 0.0001 in size. The passes run with the
// node's own morph effect when it has one, else with the object's deform
// effect. A texture of the first "Weight Controllers" link (a
// render-to-texture node or an image plane) can restrict the morph to parts
// of the mesh.

#include "core/system/Ref.h"
#include "resource/MorphNode.h"
#include "scenegraph/NodeInput.h"

namespace Tessarine::D3D11 {
class StructuredBuffer;
class Texture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseShader;
class RenderContext;

class MorphNode : public TessarineResource::MorphNode {
public:
    static constexpr float kMinWeight = 0.0001f;

    MorphNode();
    ~MorphNode() override;

    // "Weight Controllers", then the Node's three inputs and the base's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // The Node's update, then the targets follow the layer the parent
    // object node shows.
    void Update(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                Scenegraph::BaseRenderManager* manager) override;

    // Binds the target list to the object node's current layer.
    virtual void PrepareMorph(Scenegraph::BaseNode* object, RenderContext* context);
    // True when the targets are bound to a layer and a weight exceeds
    // 0.00001 in size.
    bool IsMorphActive() const;
    // Adds the weighted offsets of every target to the vertices (16 bytes an
    // element, position in x, y, z), with the morph effect or else the
    // fallback. Nothing without an effect, vertices or a bound layer.
    void ApplyMorph(RenderContext* context, D3D11::StructuredBuffer* vertices, BaseShader* fallback);

    // The effect of the morph passes (one reference held); null: the
    // object's own.
    void SetMorphEffect(BaseShader* effect);
    BaseShader* GetMorphEffect() const { return m_morphEffect.Get(); }

    // The weight texture of the first controller and its transform; null
    // without a controller of an accepted kind or without its texture.
    D3D11::Texture* GetWeightTexture(Core::Matrix44& transform) const;

    Scenegraph::NodeInput m_weightControllers{"Weight Controllers"};

protected:
    TessarineResource::ObjectLayer* GetParentLayer(Scenegraph::BaseNode* parent) override;

private:
    Core::Ref<BaseShader> m_morphEffect;
};

} // namespace Tessarine::Fwd
