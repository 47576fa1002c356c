#include "scenegraph/text/TextNode.h"

#include "core/system/Font.h"
#include "core/system/LogMessage.h"
#include "scenegraph/text/TextStringNode.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_textNodeListed = ListParameterTable("Scenegraph::TextNode", kTextNodeParameters);

} // namespace

static const char* const kSource = "Text\\TextNode";

TextNode::TextNode()
    : m_textStringNodes("Text String Nodes"), m_material("Material"), m_extrudedMaterial("Extruded Material")
{
    NameParameters(*this, kTextNodeParameters);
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

namespace {

// The pen along a line as measuring moves it.
struct LinePen {
    float x = 0.0f;
    float carry = 0.0f;     // moves the next glyph's left edge: kerning, the last glyph's advance past its edge
    int32_t rightDelta = 0; // the last glyph's right hinting delta
    float maxX = -FLT_MAX;  // the rightmost glyph edge so far
};

enum class PenStep { kNothing, kSpace, kGlyph };

// Moves the pen over text[i], in a measure that began at `start` (no
// kerning before the first character). For a glyph, the scaled shift of its
// left edge from the pen and its width; a space's advance is the word
// spacing's.
PenStep StepPen(const TextNode& node, Core::FontFace& face, std::u16string_view text, size_t start, size_t i,
                LinePen& pen, float& shift, float& width)
{
    const char16_t c = text[i];
    if (c == 0 || c == u'\n' || c == u'\r')
        return PenStep::kNothing;
    if (i > start) {
        const char16_t previous = text[i - 1];
        if (node.m_kerningMode == 0)
            pen.carry += node.m_kerning * face.GetKerning(previous, c).x;
        else if (node.m_kerningMode == 1)
            pen.carry += node.m_kerning * face.GetOpticalKerning(previous, c).x;
    }
    if (c == u' ') {
        pen.x += node.m_wordSpacing * 512.0f;
        pen.carry = 0.0f;
        return PenStep::kSpace;
    }
    const Core::Glyph* glyph = face.GetGlyph(c, false);
    if (!glyph || glyph->GetNumVertices() == 0)
        return PenStep::kNothing;
    width = glyph->m_maxX - glyph->m_minX;
    shift = (glyph->m_minX + pen.carry) * node.m_letterSpacingScale;
    const float left = shift + pen.x;
    pen.maxX = std::max(pen.maxX, left + width);
    pen.x = left + width + node.m_letterGap * 512.0f;
    const int32_t d = pen.rightDelta - glyph->m_lsbDelta;
    const int32_t adjust = d >= 32 ? -64 : (d < -32 ? 64 : 0);
    pen.carry = float(glyph->m_advanceX + adjust) - glyph->m_maxX;
    pen.rightDelta = glyph->m_rsbDelta;
    return PenStep::kGlyph;
}

size_t SkipSpaces(std::u16string_view text, size_t i)
{
    while (i < text.size() && text[i] == u' ')
        ++i;
    return i;
}

uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// MeasureLine of text.substr(start). Once the rest can no longer fit whole
// (its right edge is past maxWidth), `stop(i, pen)` is asked after each
// character whether any later space could still be a break; true ends the
// measure there with the same answer as stepping on to the end.
template <typename Stop>
float MeasureFrom(const TextNode& node, Core::FontFace* face, std::u16string_view text, size_t start,
                  float maxWidth, int32_t* breakIndex, uint64_t& steps, Stop&& stop)
{
    LinePen pen;
    float lastBreakX = 0.0f;
    if (breakIndex)
        *breakIndex = 0;
    if (!face)
        return pen.maxX;
    float shift = 0.0f, width = 0.0f;
    for (size_t i = SkipSpaces(text, start); i < text.size(); ++i) {
        ++steps;
        if (StepPen(node, *face, text, start, i, pen, shift, width) == PenStep::kSpace && breakIndex &&
            maxWidth > pen.x) {
            *breakIndex = int32_t(i - start);
            lastBreakX = pen.x;
        }
        if (breakIndex && !(maxWidth > pen.maxX) && stop(i, pen))
            break;
    }
    if (!breakIndex)
        return pen.maxX;
    if (maxWidth > pen.maxX) {
        *breakIndex = int32_t(text.size() - start);
        return pen.maxX;
    }
    return lastBreakX;
}

} // namespace

float TextNode::MeasureLine(float maxWidth, const std::u16string& text, Core::FontFace* face,
                            int32_t* breakIndex) const
{
    uint64_t steps = 0;
    return MeasureFrom(*this, face, text, 0, maxWidth, breakIndex, steps, [](size_t, const LinePen&) {
        return false;
    });
}

void TextLineMeasure::SetLine(std::u16string_view line)
{
    m_line = line;
    m_prepared = false;
}

void TextLineMeasure::PrepareAdvances()
{
    // The whole line's measure, each step's exact advance and its size.
    const size_t n = m_line.size();
    m_prepared = true;
    m_bounded = false;
    m_carryBits.assign(n, 0);
    m_rightDelta.assign(n, 0);
    m_reach.assign(n, 0.0);
    m_laterSpaceReach.assign(n, -1.0);
    if (!m_face || n == 0)
        return;
    std::vector<double>& advance = m_reach;          // until the reaches replace them
    std::vector<double>& size = m_laterSpaceReach;   // likewise; -1 where the pen stays
    const float wordAdvance = m_node.m_wordSpacing * 512.0f;
    const float gap = m_node.m_letterGap * 512.0f;
    const size_t first = SkipSpaces(m_line, 0);
    LinePen pen;
    double total = 0.0;
    for (size_t i = first; i < n; ++i) {
        ++m_steps;
        float shift = 0.0f, width = 0.0f;
        const PenStep step = StepPen(m_node, *m_face, m_line, 0, i, pen, shift, width);
        m_carryBits[i] = Bits(pen.carry);
        m_rightDelta[i] = pen.rightDelta;
        if (step == PenStep::kSpace) {
            advance[i] = double(wordAdvance);
            size[i] = std::fabs(double(wordAdvance));
        } else if (step == PenStep::kGlyph) {
            advance[i] = double(shift) + double(width) + double(gap);
            size[i] = std::fabs(double(shift)) + std::fabs(double(width)) + std::fabs(double(gap));
        }
        total += std::max(size[i], 0.0);
    }

    // Each step's advance less what float rounding can take from it: a
    // step rounds the pen at most three times, each time by at most u of
    // a value below the pen's size plus the step's. A rest whose pen is
    // within the line's total step size when it meets the whole line's
    // state stays within twice that (times 1 + 8un for n steps' rounding),
    // so from there on its pen at any later space is at least its pen now
    // plus the difference of the two reaches.
    constexpr double u = 1.0 / 16777216.0;
    const double steps = double(n);
    if (!(total < 1e30) || steps * u > 0.01)
        return;
    const double reachLimit = 2.0 * total * (1.0 + 8.0 * u * steps);
    double reach = 0.0;
    for (size_t i = first; i < n; ++i) {
        if (size[i] >= 0.0)
            reach += advance[i] - (4.0 * u * (reachLimit + size[i]) + 1e-30);
        m_reach[i] = reach;
    }
    double least = HUGE_VAL;
    for (size_t i = n; i-- > first;) {
        m_laterSpaceReach[i] = least;
        if (m_line[i] == u' ')
            least = std::min(least, m_reach[i]);
    }
    m_penLimit = total;
    m_slack = (steps + 5.0) * std::ldexp(1.0, -51) * (reachLimit + 2.0 * total) + 1e-30;
    m_bounded = true;
}

float TextLineMeasure::MeasureRest(size_t start, float maxWidth, int32_t* breakIndex)
{
    // A NaN or -infinite width takes no space as a break.
    const bool noBreak = !(maxWidth > -HUGE_VALF);
    return MeasureFrom(m_node, m_face, m_line, start, maxWidth, breakIndex, m_steps,
                       [&](size_t i, const LinePen& pen) {
                           if (noBreak)
                               return true;
                           // A line that fits whole is never prepared.
                           if (!m_prepared)
                               PrepareAdvances();
                           // Only a rest in the whole line's state steps on as
                           // the whole line does.
                           if (!m_bounded || Bits(pen.carry) != m_carryBits[i] ||
                               pen.rightDelta != m_rightDelta[i] || !(std::fabs(pen.x) <= m_penLimit))
                               return false;
                           return double(pen.x) + (m_laterSpaceReach[i] - m_reach[i]) - m_slack >=
                                  double(maxWidth);
                       });
}

} // namespace Tessarine::Scenegraph
