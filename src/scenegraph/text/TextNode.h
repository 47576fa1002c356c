#pragma once
// The data of a text object whose geometry and drawing live on the render
// side: layout settings, animatable write-on and box values, the text
// (taken from linked text-string nodes or set directly) and the font face
// it is laid out with, and the routine that measures one line and finds
// where it wraps.

#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/Parameter.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Tessarine::Core {
class Font;
class FontFace;
} // namespace Tessarine::Core

namespace Tessarine::Scenegraph {

class TextNode : public WithParameters<TextNode, Node> {
public:
    static constexpr uint32_t kPrime = 727;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Node::kTypeId, kPrime);

    // The most characters (UTF-16 units) of text a node keeps and lays
    // out, whether set, copied or taken from a text-string node: enough for
    // a screen full of text, while a longer one (a damaged or hostile
    // document's) neither stalls the frame nor takes memory beyond what is
    // drawn. The rest is dropped, and logged once a node.
    static constexpr size_t kMaxTextLength = 4096;

    TextNode();
    ~TextNode() override = default;

    uint32_t GetTypeId() const override;
    // "Text String Nodes", "Material", "Extruded Material", then BaseNode's.
    int32_t GetNodeInputs(NodeInputList& out) override;
    // Node's copy, the input links, the settings, then SetFont on the
    // destination with this node's font and text.
    void CopyTo(BaseNode* destination) override;

    // Prepares the font's face for the size; without a font, or when the
    // face cannot be prepared, the text is emptied and nothing else
    // changes.
    void SetFont(Core::Font* font, int32_t pointSize, int32_t styleKey, float fontScale, float kerning,
                 float letterSpacingScale, float letterGap, float wordSpacing, float lineSpacing,
                 const std::u16string& text);
    void SetText(const std::u16string& text) { TakeText(text); }
    // The text of the last linked text-string node in its range at the
    // time (seconds), with the product of every such node's opacity.
    void GatherText(float time);
    // The face SetFont prepared, or null.
    Core::FontFace* GetFontFace() const;
    // The text into the render side's copy; the first time a node's text
    // was longer than kMaxTextLength, a record names the node.
    void PrepareText();
    bool IsTextCut() const { return m_textCut; }

    // The width of one line, from its first glyph after leading spaces to
    // its rightmost glyph edge, in glyph units. With breakIndex: when the
    // line is narrower than maxWidth, the index after its last character;
    // otherwise the index of the last space at which the line still fitted
    // (0 when none did) and the pen position after that space.
    float MeasureLine(float maxWidth, const std::u16string& text, Core::FontFace* face, int32_t* breakIndex) const;

    float m_renderValues[4] = {1.0f, 1.0f, 1.0f, 1.0f}; // the render side's
    float m_extrudedColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    NodeInput m_textStringNodes;
    NodeInput m_material;
    NodeInput m_extrudedMaterial;
    Envelope m_boxX0;
    Envelope m_boxY0;
    Envelope m_boxX1;
    Envelope m_boxY1;
    Envelope m_alpha;
    Envelope m_writeOnTime;
    Envelope m_writeOffTime;
    Envelope m_writeOffOnOffset;
    Envelope m_extrudeAmount;
    Envelope m_bevelAmount;
    Envelope m_visible;
    Envelope m_writeOnSpaceDuration;
    int32_t m_justification = 0;
    int32_t m_creationPlane = 2;
    int32_t m_kerningMode = 0; // 0 the font's kerning, 1 optical, else none
    int32_t m_staticGeometry = 0;
    int32_t m_fitToBox = 0;
    Core::Font* m_font = nullptr; // not owned
    int32_t m_pointSize = 0;
    int32_t m_styleKey = 0;
    float m_fontScale = 0.0f;
    float m_kerning = 0.0f;
    float m_letterSpacingScale = 1.0f;
    float m_letterGap = 0.0f;   // units of 512
    float m_wordSpacing = 1.0f; // units of 512
    float m_lineSpacing = 0.0f;
    float m_sizeScale = 1.0f;
    float m_textAlpha = 1.0f;
    std::u16string m_text;
    std::u16string m_preparedText; // the render side's
    int32_t m_writeOnOffMode = 0;
    int32_t m_writeOffFunction = 0;

private:
    // At most kMaxTextLength units of the text; the text's own length is
    // read no further than one unit past that.
    void TakeText(std::u16string_view text);
    void TakeText(const char16_t* text);

    bool m_textCut = false;      // the text held was cut
    bool m_cutReported = false;  // the cut has been logged
};

using TextNodeParameter = Parameter<TextNode>;
inline constexpr TextNodeParameter kTextNodeParameters[] = {
        TextNodeParameter{&TextNode::m_visible, "Visible", "1"},
        TextNodeParameter{&TextNode::m_writeOnTime, "Write On Time", "0"},
        TextNodeParameter{&TextNode::m_writeOffTime, "Write Off Time", "0"},
        TextNodeParameter{&TextNode::m_writeOffOnOffset, "Write Off - On Offset", "0"},
        TextNodeParameter{&TextNode::m_writeOnSpaceDuration, "Write On Space Duration", "1"},
        TextNodeParameter{&TextNode::m_extrudeAmount, "Extrude Amount", "0"},
        TextNodeParameter{&TextNode::m_bevelAmount, "Bevel Amount", "0"},
        TextNodeParameter{&TextNode::m_alpha, "Alpha", "1"},
        TextNodeParameter{&TextNode::m_boxX0, "Box X0", "0"},
        TextNodeParameter{&TextNode::m_boxY0, "Box Y0", "0"},
        TextNodeParameter{&TextNode::m_boxX1, "Box X1", "1"},
        TextNodeParameter{&TextNode::m_boxY1, "Box Y1", "1"},
};
constexpr const auto& ParametersOf(const TextNode*) { return kTextNodeParameters; }

// Measures what is left of one line, from a start index to the line's end,
// as MeasureLine measures line.substr(start): the same width and break
// index, bit for bit. Wrapping a line into a box measures its rest once a
// piece; a rest's measure stops once its right edge is past the box and no
// later space of the line can bring the pen back inside it (spacing, gap
// and kerning may move the pen back; the line's pen advances, prepared
// once a line, bound how far), so a long line costs about its length
// rather than its length times its pieces.
class TextLineMeasure {
public:
    TextLineMeasure(const TextNode& node, Core::FontFace* face) : m_node(node), m_face(face) {}

    // The line the next measures are of; it must stay alive while they are.
    void SetLine(std::u16string_view line);
    // MeasureLine(maxWidth, line.substr(start), face, breakIndex).
    float MeasureRest(size_t start, float maxWidth, int32_t* breakIndex);
    // The characters stepped over so far, the preparation of each line's
    // advances included (tests follow the cost with it).
    uint64_t GetStepCount() const { return m_steps; }

private:
    void PrepareAdvances();

    const TextNode& m_node;
    Core::FontFace* m_face;
    std::u16string_view m_line;
    bool m_prepared = false;
    bool m_bounded = false; // the advances bound the pen (finite and not too long)
    // Per character of the line, after the whole line's measure stepped
    // over it: the glyph carry's bits and the right hinting delta (a rest's
    // measure that reaches the same state steps on exactly as the whole
    // line's), the pen's least advance from the line's start (each step
    // shortened by what rounding can lose) and the least of that at any
    // later space.
    std::vector<uint32_t> m_carryBits;
    std::vector<int32_t> m_rightDelta;
    std::vector<double> m_reach;
    std::vector<double> m_laterSpaceReach;
    double m_penLimit = 0.0; // the largest pen position the bound holds from
    double m_slack = 0.0;    // what double rounding of the reaches can lose
    uint64_t m_steps = 0;
};

} // namespace Tessarine::Scenegraph
