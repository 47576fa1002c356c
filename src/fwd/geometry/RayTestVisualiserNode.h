#pragma once
// A diagnostic node that draws a bundle of sample rays as lines, to show
// how rays spread for a surface roughness: `m_sampleCount` segments whose
// endpoints the effect ("RayTestVisualiserShader", technique "RenderLines")
// computes from the vertex index, the sample count and the squared
// roughness alone. The line geometry carries only the counts; the lines sit
// wherever the context's world matrix places them.

#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class EffectRenderElement;

class RayTestVisualiserNode
    : public Scenegraph::WithParameters<RayTestVisualiserNode, Scenegraph::Node, Scenegraph::BaseNode> {
public:
    static constexpr const char* kEffectFile = "RayTestVisualiserShader.fx";
    // Triangle-octree nodes, the only kind "Triangle Octree" accepts.
    static constexpr uint32_t kTriangleOctreeTypeId = 1423;

    RayTestVisualiserNode();
    ~RayTestVisualiserNode() override;
    RayTestVisualiserNode(const RayTestVisualiserNode&) = delete;
    RayTestVisualiserNode& operator=(const RayTestVisualiserNode&) = delete;

    // "Triangle Octree" (listed, not read by the drawing), then the envelopes' inputs.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;

    // The effect the document chose (null: the shared default).
    void SetActiveShader(BaseShader* shader) { m_activeShader = shader; }
    BaseShader* GetActiveShader() const { return m_activeShader ? m_activeShader : m_defaultShader; }
    const BaseGeometry* GetLineGeometry() const { return m_lineGeometry; }
    // The element queued by the last Render (null when none was).
    EffectRenderElement* GetLastElement() const { return m_lastElement; }

    Scenegraph::NodeInput m_triangleOctree{"Triangle Octree", 1};
    Scenegraph::Envelope m_roughness;
    int32_t m_sampleCount = 16; // written by the document node

private:
    BaseShader* m_activeShader = nullptr;  // not owned
    BaseShader* m_defaultShader = nullptr; // one use of the shared effect
    BaseGeometry* m_lineGeometry = nullptr; // one reference
    EffectRenderElement* m_lastElement = nullptr;
};

// Listed alone: the visualiser lists none of the transform's envelopes.
inline constexpr Scenegraph::Parameter<RayTestVisualiserNode> kRayTestVisualiserNodeParameters[] = {
        {&RayTestVisualiserNode::m_roughness, "Roughness", "0.5"},
};
constexpr const auto& ParametersOf(const RayTestVisualiserNode*) { return kRayTestVisualiserNodeParameters; }

} // namespace Tessarine::Fwd
