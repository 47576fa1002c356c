#pragma once
// The run-time node that shows a string as solid text: every character's
// glyph mesh, extruded by "Extrude Amount" and bevelled by "Bevel Amount",
// laid out with the base node's font, spacing, kerning, justification,
// text box and write-on settings. The layout and the mesh are made on the
// CPU (TextGeometry) from the font tables of the current face, at every
// Render, or once while static geometry is on; the mesh is drawn through
// the default uber shader as two elements, the front faces with the node's
// material and the extruded faces (side walls, bevel ring and back) with
// the same material unless "Extrude Amount" is zero.
//
// The owning document node writes the settings and binds the envelopes.

#include "fwd/TextGeometry.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/text/TextNode.h"

#include <cstdint>
#include <memory>

namespace Tessarine::Core {
class FontFace;
}

namespace Tessarine::Fwd {

class BaseGeometry;
class Shader;

class TextNode : public Scenegraph::TextNode {
public:
    static constexpr uint32_t kPrime = 2141;
    static constexpr uint32_t kTypeId = Scenegraph::TextNode::kTypeId * kPrime;

    TextNode();
    ~TextNode() override;
    TextNode(const TextNode&) = delete;
    TextNode& operator=(const TextNode&) = delete;

    uint32_t GetTypeId() const override { return kTypeId; }
    // "Effectors", then the base's inputs.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // The base's, "Normal Smoothing Angle", then the material colour.
    int32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;
    // Without static geometry, the mesh of the last frame is let go.
    void Update(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                Scenegraph::BaseRenderManager* manager) override;
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ReleaseFrameResources() override;

    // Lays the current text out and makes its mesh (kept while static
    // geometry is on and a mesh exists). False when nothing is drawn: no
    // font or face, no glyph with geometry.
    bool GenerateTextGeometry();
    // Lets the mesh and its GPU buffers go.
    void ReleaseGeometryBuffers();

    const TextLayout& GetLayout() const { return m_layout; }
    const TextMesh& GetMesh() const { return m_mesh; }
    const TextFontData& GetFontData() const { return m_fontData; }
    bool HasGeometry() const { return m_hasGeometry; }
    const BaseGeometry* GetFrontGeometry() const { return m_frontGeometry; }
    const BaseGeometry* GetExtrudedGeometry() const { return m_extrudedGeometry; }

    Scenegraph::NodeInput m_effectors{"Effectors"};
    Scenegraph::Envelope m_normalSmoothingAngle{"Normal Smoothing Angle", 0.0f};
    // The own material: colour envelopes and the lit switch.
    Scenegraph::Envelope m_materialColour[4] = {
        Scenegraph::Envelope("Colour R", 1.0f), Scenegraph::Envelope("Colour G", 1.0f),
        Scenegraph::Envelope("Colour B", 1.0f), Scenegraph::Envelope("Colour A", 1.0f)};
    int32_t m_materialLit = 1;

private:
    void UpdateFontBuffers(Core::FontFace* face);
    // The corners of the listed triangles as their own vertices.
    BaseGeometry* MakeCornerGeometry(const std::vector<uint32_t>& corners);
    void ReleaseDrawGeometry();

    Core::FontFace* m_fontDataFace = nullptr; // the face the font tables were built from
    TextFontData m_fontData;
    TextLayout m_layout;
    TextMesh m_mesh;
    bool m_hasGeometry = false;
    BaseGeometry* m_frontGeometry = nullptr;    // one reference
    BaseGeometry* m_extrudedGeometry = nullptr; // one reference
    Shader* m_defaultUberShader = nullptr;      // one reference
};

} // namespace Tessarine::Fwd
