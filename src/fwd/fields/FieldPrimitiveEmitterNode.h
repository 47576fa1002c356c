#pragma once
// The primitive emitter: an analytic shape (disc, sphere, ring, torus, box,
// plane, line, fan, or a gradient over the whole field) written into a
// field with a colour (or the linked colour ramp) and an alpha that falls
// off with the distance from the shape, scaled by "Amount". Its level-set
// form writes the shape's signed distance. In 2D the sphere, torus and plane
// draw as disc, ring and box.

#include "fwd/fields/FieldEmitterNode.h"
#include "fwd/fields/FieldNodeTypeDeclaration.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeInput.h"

namespace Tessarine::Fwd {

class FieldPrimitiveEmitterNode : public Scenegraph::WithParameters<FieldPrimitiveEmitterNode, FieldEmitterNode> {
public:
    static constexpr const char* kEffectName = "FieldPrimitiveEmitterShader.fx";
    enum Shape : int32_t {
        kCircle = 0,
        kSphere = 1,
        kRing = 2,
        kTorus = 3,
        kBox = 4,
        kPlane = 5,
        kLine = 6,
        kFan = 7,
        kGradient = 8,
    };

    FieldPrimitiveEmitterNode();
    ~FieldPrimitiveEmitterNode() override;

    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void Emit2D(RenderContext* context, D3D11::RenderTarget** target, D3D11::RenderTarget** second) override;
    void Emit3D(RenderContext* context, D3D11::VolumeTexture** target, D3D11::VolumeTexture** second) override;
    void EmitLevelSet2D(RenderContext* context, D3D11::RenderTarget** levelSet, D3D11::RenderTarget** second) override;
    void EmitLevelSet3D(RenderContext* context, D3D11::VolumeTexture** levelSet,
                        D3D11::VolumeTexture** second) override;

    // The shape a 2D field draws for a shape type.
    static int32_t ShapeIn2D(int32_t shape);

    Scenegraph::NodeInput m_colourRamp{"Colour Ramp", Scenegraph::NodeInput::kMaxLinks};
    float m_colour[4] = {1, 1, 1, 1};
    Scenegraph::Envelope m_amount;
    Scenegraph::Envelope m_radiusOuter;
    Scenegraph::Envelope m_radiusInner;
    Scenegraph::Envelope m_angle;
    Scenegraph::Envelope m_hardness;
    Scenegraph::Envelope m_fanBladeWidth;
    Scenegraph::Envelope m_colourRampAngleScale;
    int32_t m_shapeType = kCircle;
    int32_t m_blendMode = 1;
    // The document's replacement effect, or null; never released here.
    BaseShader* m_shaderInUse = nullptr;

private:
    BaseShader* GetDefaultEffect();
    // Steps shared by the four emits; null when nothing is to be drawn.
    BaseShader* Prepare(const char* technique, bool twoD, bool levelSet);

    BaseShader* m_defaultEffect = nullptr; // one reference on the class effect
};

// The passes take the hardness twenty times over.
inline float FieldPrimitiveHardness(float hardness) { return hardness * 20.0f; }

using FieldPrimitiveEmitterParameter = Scenegraph::Parameter<FieldPrimitiveEmitterNode>;
inline constexpr FieldPrimitiveEmitterParameter kFieldPrimitiveEmitterParameters[] = {
        FieldPrimitiveEmitterParameter{&FieldPrimitiveEmitterNode::m_amount, "Amount", "1"}.Feeds("AMOUNT"),
        FieldPrimitiveEmitterParameter{&FieldPrimitiveEmitterNode::m_radiusOuter, "Radius Outer", "0.5"}.Feeds(
                "RADIUS0"),
        FieldPrimitiveEmitterParameter{&FieldPrimitiveEmitterNode::m_radiusInner, "Radius Inner", "0.2"}.Feeds(
                "RADIUS1"),
        FieldPrimitiveEmitterParameter{&FieldPrimitiveEmitterNode::m_angle, "Angle", "5"}.Feeds("ANGLE0"),
        FieldPrimitiveEmitterParameter{&FieldPrimitiveEmitterNode::m_hardness, "Hardness", "1"}
                .Feeds("HARDNESS")
                .Shaped(&FieldPrimitiveHardness),
        FieldPrimitiveEmitterParameter{&FieldPrimitiveEmitterNode::m_fanBladeWidth, "Fan Blade Width", "0.5"}.Feeds(
                "FANBLADEWIDTH"),
        FieldPrimitiveEmitterParameter{&FieldPrimitiveEmitterNode::m_colourRampAngleScale, "Colour Ramp Angle Scale",
                                       "1"}
                .Feeds("COLOURRAMPANGLESCALE"),
};
constexpr const auto& ParametersOf(const FieldPrimitiveEmitterNode*) { return kFieldPrimitiveEmitterParameters; }

struct FieldPrimitiveEmitterNodeType : Scenegraph::NodeTypeDeclaration<FieldPrimitiveEmitterNode> {
    using N = FieldPrimitiveEmitterNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"9DDB0A05-01DB-492F-8C11-F28359DFD452",
                                                            "Primitive Emitter",
                                                            "Field Primitive Emitter Node",
                                                            "Fields::Emitters",
                                                            0x7733AA,
                                                            "FwdFieldPrimitiveEmitterNode"};
    static constexpr const char* kTypeName = "Field Primitive Emitter";
    static constexpr const char* kNodeName = "Primitive Emitter";
    static constexpr uint32_t kApplyTypeId = Fwd::FieldEmitterNode::kTypeId;
    static constexpr Scenegraph::PropertyChoice kShapeTypes[] = {{0, "Circle"}, {1, "Sphere"}, {2, "Ring"},
                                                                 {3, "Torus"},  {4, "Box"},    {7, "Fan"},
                                                                 {5, "Plane"},  {6, "Line"},   {8, "Gradient"}};
    static constexpr Row kFieldRows[] = {
            Row{"Attributes", "Shape Type", "0"}.Copies(&N::m_shapeType).NumberedChoices(kShapeTypes),
            FieldColourRow<N>("Attributes"),
            Row::Of("Attributes", kFieldPrimitiveEmitterParameters, &N::m_amount),
            Row::Of("Attributes", kFieldPrimitiveEmitterParameters, &N::m_hardness),
            Row::Of("Attributes", kFieldPrimitiveEmitterParameters, &N::m_radiusOuter),
            Row::Of("Attributes", kFieldPrimitiveEmitterParameters, &N::m_radiusInner),
            Row::Of("Attributes", kFieldPrimitiveEmitterParameters, &N::m_angle),
            Row::Of("Attributes", kFieldPrimitiveEmitterParameters, &N::m_fanBladeWidth),
            Row::Of("Attributes", kFieldPrimitiveEmitterParameters, &N::m_colourRampAngleScale),
            Row{"Attributes", "Emit Once", "0"}
                    .Copies(&N::m_emitOnce)
                    .Widget(Scenegraph::PropertyWidgets::WIDGET_CHECKBOX),
            Row{"Attributes", "Blend Mode", "1"}.Copies(&N::m_blendMode).NumberedChoices(kFieldEmitterBlendModes),
            FieldShaderRow<N>("Attributes"),
    };
};

} // namespace Tessarine::Fwd
