#pragma once
// The run-time node of a flat shape with a soft edge (circle, ring, box,
// rounded box, box with a hole, line, chevron): the shape type, its size
// envelopes and the "Material" input, set by the "Shape 2D" node type.
// It draws one quad (-1..1 in its local XY plane, shared by every node)
// through the renderer's passes; the Primitive 2D effect cuts the shape out
// of it with a signed distance (positive inside), so the edge is exact at
// any size. "Softness" is the width of the edge ramp in local units; the
// shape type selects the effect's compile switch (a type outside the seven
// draws the whole quad). The node draws while "Visible" exceeds 0.01.

#include "core/system/Ref.h"
#include "resource/MaterialParameters.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class EffectRenderElement;
class RenderContext;
class RenderManager;
class Shader;
struct Primitive2DQuad;

class Primitive2DNode : public Scenegraph::WithParameters<Primitive2DNode, Scenegraph::Node> {
public:
    static constexpr uint32_t kPrime = 1979;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);
    static constexpr const char* kEffectName = "Primitive2DShader.fx";

    enum ShapeType : int32_t { kCircle, kRing, kBox, kRoundedBox, kHoleBox, kLine, kChevron, kShapeTypeCount };

    Primitive2DNode();
    ~Primitive2DNode() override;
    Primitive2DNode(const Primitive2DNode&) = delete;
    Primitive2DNode& operator=(const Primitive2DNode&) = delete;

    uint32_t GetTypeId() const override { return kTypeId; }
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;

    // Binds "INNERRADIUS", "OUTERRADIUS" and "SOFTNESS" of the effect about
    // to draw the node's element; a missing variable is skipped.
    void SetShaderParameters(RenderContext* context, BaseShader* effect) const;
    // The compile switch of a shape type; null outside the seven.
    static const char* SwitchName(int32_t shapeType);
    // The shared Primitive 2D effect (switches named) and quad.
    Shader* GetShapeShader() const { return m_shapeShader; }
    const BaseGeometry* GetQuad() const;
    // The material's own uber shader (one reference held); null: the
    // Primitive 2D effect draws the shape.
    void SetMaterialShader(Shader* shader);
    // The element queued by the last Render, or null.
    EffectRenderElement* GetLastElement() const { return m_lastElement; }

    Scenegraph::NodeInput m_materialInput{"Material"};
    Scenegraph::Envelope m_visible;
    Scenegraph::Envelope m_softness;
    Scenegraph::Envelope m_innerRadius;
    Scenegraph::Envelope m_outerRadius;
    int32_t m_primitiveType = kCircle;
    // The own material, used when no material node is linked first.
    TessarineResource::MaterialParameters m_material;

private:
    Shader* m_shapeShader = nullptr; // one reference on the shared effect
    Primitive2DQuad* m_quad = nullptr; // one reference on the shared quad
    Core::Ref<Shader> m_materialShader;
    EffectRenderElement* m_lastElement = nullptr;
};

inline constexpr Scenegraph::Parameter<Primitive2DNode> kPrimitive2DNodeParameters[] = {
        {&Primitive2DNode::m_visible, "Visible", "1"},
        Scenegraph::Parameter<Primitive2DNode>{&Primitive2DNode::m_softness, "Softness"}.Feeds("SOFTNESS"),
        Scenegraph::Parameter<Primitive2DNode>{&Primitive2DNode::m_innerRadius, "Inner Radius"}.Feeds("INNERRADIUS"),
        Scenegraph::Parameter<Primitive2DNode>{&Primitive2DNode::m_outerRadius, "Outer Radius", "1"}.Feeds(
                "OUTERRADIUS"),
        Scenegraph::ListedBlock<Primitive2DNode, &Primitive2DNode::m_material>(),
};
constexpr const auto& ParametersOf(const Primitive2DNode*) { return kPrimitive2DNodeParameters; }

} // namespace Tessarine::Fwd
