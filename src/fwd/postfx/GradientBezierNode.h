#pragma once
// "Gradient Patch": a smooth colour gradient over a grid of 4 to 8 by 4 to
// 8 control colours (quintic smoothstep weights between neighbouring
// points), drawn either behind the scene over the whole view (at depth
// 0.999999, so anything nearer stays in front) or as a quad in the node's
// local x-y plane from -1 to 1. It draws through an effect render element
// whose callback draws the patch and stops the element's own drawing.
// Every instance shares the effect "GradientBezierShader" and one quad.

#include "scenegraph/Node.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class EffectRenderElement;
class RenderContext;
class RenderManager;

class GradientBezierNode : public Scenegraph::WithParameters<GradientBezierNode, Scenegraph::Node> {
public:
    static constexpr uint32_t kPrime = 2749;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);
    static constexpr const char* kEffectName = "GradientBezierShader.fx";
    static constexpr int32_t kMinGrid = 4;
    static constexpr int32_t kMaxGrid = 8;
    static constexpr int32_t kMaxPoints = kMaxGrid * kMaxGrid;
    static constexpr int32_t kModeBackground = 0;
    static constexpr int32_t kModeQuad = 1;
    // Depth of the background patch, behind everything drawn.
    static constexpr float kBackgroundDepth = 0.999999f;
    static constexpr float kBackgroundSortPriority = 1000000.0f;

    // One control point: position (x, y) and colour (r, g, b, a).
    struct ControlPoint {
        float m_values[6];
    };

    GradientBezierNode();
    ~GradientBezierNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    // Queues the patch's draw for the frame.
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    // "Colour Ramp", then the node's inputs.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    // Columns and rows, each clamped to 4 to 8; the points are laid out
    // evenly over -1 to 1 and keep their colours. Nothing when unchanged.
    void SetGridSize(int32_t columns, int32_t rows);
    int32_t GetColumns() const { return m_columns; }
    int32_t GetRows() const { return m_rows; }
    // The colour of control point j + i x columns (column j, row i).
    void SetPointColour(int32_t index, const float colour[4]);
    const ControlPoint& GetPoint(int32_t index) const { return m_points[index]; }

    BaseShader* GetShader() const { return m_shader; }
    // The effect to draw with (not owned); null: the class's own effect.
    void SetShader(BaseShader* shader) { m_shader = shader; }
    BaseShader* GetOwnEffect() const { return m_ownEffect; }

    Scenegraph::NodeInput m_colourRamp{"Colour Ramp", 1};
    Scenegraph::Envelope m_alpha;
    int32_t m_applyMode = kModeBackground;

private:
    static bool DrawCallback(void* user, EffectRenderElement* element, RenderContext* context, RenderManager* manager,
                             int32_t passType, BaseShader* effect);
    bool DrawPatch(RenderContext* context, RenderManager* manager);
    BaseShader* AcquireOwnEffect();

    ControlPoint m_points[kMaxPoints];
    int32_t m_columns = 0;
    int32_t m_rows = 0;
    BaseShader* m_shader = nullptr;        // not owned
    BaseShader* m_ownEffect = nullptr;     // one reference on the shared effect
    BaseGeometry* m_quad = nullptr;        // one reference on the shared quad
};

using GradientBezierNodeParameter = Scenegraph::Parameter<GradientBezierNode>;
inline constexpr GradientBezierNodeParameter kGradientBezierNodeParameters[] = {
        GradientBezierNodeParameter{&GradientBezierNode::m_alpha, "Alpha", "1"}.Feeds("GRADIENTALPHA"),
};
constexpr const auto& ParametersOf(const GradientBezierNode*) { return kGradientBezierNodeParameters; }

} // namespace Tessarine::Fwd
