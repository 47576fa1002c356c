#include "scenegraph/text/TextNode.h"

#include "core/system/Font.h"
#include "core/system/LogMessage.h"
#include "scenegraph/text/TextStringNode.h"

#include <algorithm>
#include <cfloat>

namespace Tessarine::Scenegraph {

static const char* const kSource = "Text\\TextNode";

TextNode::TextNode()
    : m_textStringNodes("Text String Nodes")
    , m_material("Material")
    , m_extrudedMaterial("Extruded Material")
    , m_boxX0("Box X0", 0.0f)
    , m_boxY0("Box Y0", 0.0f)
    , m_boxX1("Box X1", 1.0f)
    , m_boxY1("Box Y1", 1.0f)
    , m_alpha("Alpha", 1.0f)
    , m_writeOnTime("Write On Time", 0.0f)
    , m_writeOffTime("Write Off Time", 0.0f)
    , m_writeOffOnOffset("Write Off - On Offset", 0.0f)
    , m_extrudeAmount("Extrude Amount", 0.0f)
    , m_bevelAmount("Bevel Amount", 0.0f)
    , m_visible("Visible", 1.0f)
    , m_writeOnSpaceDuration("Write On Space Duration", 1.0f)
{
    m_textStringNodes.AddAcceptedType(TextStringNode::kTypeId);
}

uint32_t TextNode::GetTypeId() const { return kTypeId; }

int32_t TextNode::GetNodeInputs(NodeInputList& out)
{
    out.PushBack(&m_textStringNodes);
    out.PushBack(&m_material);
    out.PushBack(&m_extrudedMaterial);
    return 3 + BaseNode::GetNodeInputs(out);
}

int32_t TextNode::GetEnvelopes(EnvelopeList& out)
{
    const int32_t count = Node::GetEnvelopes(out);
    Envelope* const own[] = {&m_visible,      &m_writeOnTime,   &m_writeOffTime,  &m_writeOffOnOffset,
                             &m_writeOnSpaceDuration, &m_extrudeAmount, &m_bevelAmount,    &m_alpha,
                             &m_boxX0,        &m_boxY0,         &m_boxX1,         &m_boxY1};
    for (Envelope* e : own)
        out.PushBack(e);
    return count + int32_t(sizeof(own) / sizeof(own[0]));
}

void TextNode::CopyTo(BaseNode* destination)
{
    Node::CopyTo(destination);
    if (!destination || destination == this || !destination->IsKindOf(kTypeId))
        return;
    auto* d = static_cast<TextNode*>(destination);

    NodeInputList mine, theirs;
    if (GetNodeInputs(mine) == d->GetNodeInputs(theirs))
        for (uint32_t i = 0; i < mine.GetCount(); ++i) {
            theirs[i]->ClearLinks();
            for (uint32_t l = 0; l < mine[i]->GetNumLinks(); ++l) {
                const Core::NodeInput::Link& link = mine[i]->GetLink(l);
                theirs[i]->AddLink(link.m_node, link.m_envelope);
            }
        }
    std::copy(std::begin(m_renderValues), std::end(m_renderValues), d->m_renderValues);
    d->m_sizeScale = m_sizeScale;
    d->m_writeOnOffMode = m_writeOnOffMode;
    d->m_writeOffFunction = m_writeOffFunction;
    d->m_justification = m_justification;
    d->m_kerningMode = m_kerningMode;
    d->m_creationPlane = m_creationPlane;
    d->SetFont(m_font, m_pointSize, m_styleKey, m_fontScale, m_kerning, m_letterSpacingScale, m_letterGap,
               m_wordSpacing, m_lineSpacing, m_text);
    d->m_textCut = m_textCut && !d->m_text.empty();
}

void TextNode::SetFont(Core::Font* font, int32_t pointSize, int32_t styleKey, float fontScale, float kerning,
                       float letterSpacingScale, float letterGap, float wordSpacing, float lineSpacing,
                       const std::u16string& text)
{
    m_font = font;
    const Core::FontFace* face = font ? font->GetFace(pointSize, styleKey, fontScale) : nullptr;
    if (!face || !face->IsLoaded()) {
        m_text.clear();
        m_textCut = false;
        return;
    }
    m_preparedText.clear();
    m_pointSize = pointSize;
    m_styleKey = styleKey;
    m_fontScale = fontScale;
    m_kerning = kerning;
    m_letterSpacingScale = letterSpacingScale;
    m_letterGap = letterGap;
    m_wordSpacing = wordSpacing;
    m_lineSpacing = lineSpacing;
    TakeText(text);
}

void TextNode::TakeText(std::u16string_view text)
{
    m_textCut = text.size() > kMaxTextLength;
    m_text.assign(text.substr(0, kMaxTextLength));
}

void TextNode::TakeText(const char16_t* text)
{
    size_t length = 0;
    if (text)
        while (length <= kMaxTextLength && text[length] != 0)
            ++length;
    TakeText(std::u16string_view(text ? text : u"", length));
}

void TextNode::PrepareText()
{
    m_preparedText = m_text;
    if (!m_textCut || m_cutReported)
        return;
    m_cutReported = true;
    TESS_LOG(1, kSource, "text length <= kMaxTextLength")
        << "text node \"" << GetName() << "\": only the first " << int32_t(kMaxTextLength)
        << " characters of its text are laid out";
}

Core::FontFace* TextNode::GetFontFace() const
{
    if (!m_font)
        return nullptr;
    Core::FontFace* face = m_font->GetFace(m_pointSize, m_styleKey, m_fontScale);
    return face && face->IsLoaded() ? face : nullptr;
}

void TextNode::GatherText(float time)
{
    m_textAlpha = 1.0f;
    for (uint32_t i = 0; i < m_textStringNodes.GetNumLinks(); ++i) {
        BaseNode* node = m_textStringNodes.GetNode(i);
        if (!node || !node->IsKindOf(TextStringNode::kTypeId) || !node->IsInRangeAt(time))
            continue;
        auto* source = static_cast<TextStringNode*>(node);
        TakeText(source->GetText());
        m_textAlpha *= source->GetTextOpacity();
    }
}

float TextNode::MeasureLine(float maxWidth, const std::u16string& text, Core::FontFace* face,
                            int32_t* breakIndex) const
{
    float x = 0.0f, carry = 0.0f;
    int32_t rightDelta = 0;
    float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
    float lastBreakX = 0.0f;
    if (breakIndex)
        *breakIndex = 0;
    if (!face)
        return maxX;

    const int32_t length = int32_t(text.size());
    int32_t i = 0;
    while (i < length && text[size_t(i)] == u' ')
        ++i;
    for (; i < length; ++i) {
        const char16_t c = text[size_t(i)];
        if (c == 0 || c == u'\n' || c == u'\r')
            continue;
        if (i > 0) {
            const char16_t previous = text[size_t(i - 1)];
            if (m_kerningMode == 0)
                carry += m_kerning * face->GetKerning(previous, c).x;
            else if (m_kerningMode == 1)
                carry += m_kerning * face->GetOpticalKerning(previous, c).x;
        }
        if (c == u' ') {
            x += m_wordSpacing * 512.0f;
            carry = 0.0f;
            if (breakIndex && maxWidth > x) {
                *breakIndex = i;
                lastBreakX = x;
            }
            continue;
        }
        const Core::Glyph* glyph = face->GetGlyph(c, false);
        if (!glyph || glyph->GetNumVertices() == 0)
            continue;
        const float width = glyph->m_maxX - glyph->m_minX;
        const float left = (glyph->m_minX + carry) * m_letterSpacingScale + x;
        minX = std::min(minX, left);
        minY = std::min(minY, glyph->m_minY);
        maxY = std::max(maxY, glyph->m_maxY);
        maxX = std::max(maxX, left + width);
        x = left + width + m_letterGap * 512.0f;
        const int32_t d = rightDelta - glyph->m_lsbDelta;
        const int32_t adjust = d >= 32 ? -64 : (d < -32 ? 64 : 0);
        carry = float(glyph->m_advanceX + adjust) - glyph->m_maxX;
        rightDelta = glyph->m_rsbDelta;
    }
    if (!breakIndex)
        return maxX;
    if (maxWidth > maxX) {
        *breakIndex = length;
        return maxX;
    }
    return lastBreakX;
}

} // namespace Tessarine::Scenegraph
