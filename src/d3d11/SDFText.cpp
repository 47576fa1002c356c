/*
 * Turns a system font into a strip of 256 distance-field cells and draws strings from it as quads.
 * Create fills m_metrics and the atlas image through BuildAtlas, which gets each inked cell from
 * DistanceField, and then makes the GPU objects. MeasureWidth and DrawTransformed both walk a
 * string through Layout, so measured and drawn positions agree. DrawTransformed writes the
 * character buffer and hands each full or final batch to DrawCharacters. Create has to run first:
 * until then every metric is zero and every character counts as having no ink.
 */
#include "d3d11/SDFText.h"

#include "core/math/Colour.h"
#include "core/math/Matrix44.h"
#include "core/math/Vector2.h"
#include "d3d11/DeviceAccess.h"
#include "d3d11/EffectDraw.h"
#include "d3d11/FontFace.h"
#include "d3d11/RadianceHdr.h"
#include "d3d11/Shader.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Tessarine::D3D11 {

namespace Gpu = Platform::Gpu;

namespace {

constexpr const char* kSDFTextSource = "SDFText";
constexpr float kFarDistance = 1000.0f;
constexpr uint8_t kInkThreshold = 64;

// 0 gives 1, 48 gives 64 and 64 stays 64. The loop stops at the top bit, because one more shift
// would make p zero and it would never end.
uint32_t NextPowerOfTwo(uint32_t v)
{
    uint32_t p = 1;
    while (p < v && p < 0x80000000u) p <<= 1;
    return p;
}

// Walks the layout of a text: `place(code, x, line)` for each inked
// character; returns the widest line's pen.
template <class Place>
float Layout(const float (&metrics)[256][2], const char* text, Place place)
{
    float pen = 0, widest = 0;
    uint32_t line = 0;
    for (const char* p = text; *p; ++p) {
        // Without the cast, bytes above 127 would become negative indices where char is signed.
        const uint8_t code = uint8_t(*p);
        const float lo = metrics[code][0], hi = metrics[code][1];
        if (code == 10) {
            pen = 0;
            ++line;
            continue;
        }
        if (lo < hi) {
            // With a cell of 32 texels and ink in columns 4 to 19, lo is 0.125 and hi is 0.59375:
            // the cell is placed at pen - 0.125 and the pen moves on by 0.46875 + 0.1 = 0.56875.
            place(code, pen - lo, line);
            pen += std::max(hi - lo, 0.05f) + 0.1f;
        } else {
            pen += 0.5f;
        }
        // Taken after the advance, so the width includes the 0.1 gap behind the last character. A
        // line feed can skip this, as its line has been counted by then.
        widest = std::max(widest, pen);
    }
    return widest;
}

} // namespace

SDFText::SDFText()
{
    AddDeviceListener(this);
}

SDFText::~SDFText()
{
    RemoveDeviceListener(this);
    if (m_atlas) m_atlas->Release();
    if (m_characters) m_characters->Release();
    if (m_shader) m_shader->Release();
}

// A height of 0 gives 1, 20 gives 32, and 100 gives 128, which is cut to 64.
uint32_t SDFText::CellSize(uint32_t height) { return std::min(NextPowerOfTwo(std::max(height, 1u)), kMaxCell); }

std::vector<float> SDFText::DistanceField(const std::vector<bool>& ink, uint32_t cell)
{
    std::vector<float> d(size_t(cell) * cell, kFarDistance);
    for (size_t i = 0; i < d.size() && i < ink.size(); ++i)
        if (ink[i]) d[i] = 0.0f;
    const float edge = 1.0f / float(cell);
    const float corner = std::sqrt(2.0f) / float(cell);
    const uint32_t passes = cell / 3;
    // Each pass works in place, so a distance can run down and to the right within one pass but
    // climbs only one row per pass: a cell of 32 gets 10 passes, and texels more than 10 rows
    // above the ink stay at 1000. Border texels receive distances but do not pass them on, which
    // keeps every neighbour index inside the cell.
    for (uint32_t pass = 0; pass < passes; ++pass)
        for (uint32_t y = 1; y + 1 < cell; ++y)
            for (uint32_t x = 1; x + 1 < cell; ++x) {
                const float here = d[size_t(y) * cell + x];
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        if (!dx && !dy) continue;
                        float& there = d[size_t(y + dy) * cell + (x + dx)];
                        there = std::min(there, here + (dx && dy ? corner : edge));
                    }
            }
    return d;
}

void SDFText::BuildAtlas(std::vector<uint16_t>& image)
{
    const uint32_t cell = m_cell;
    const size_t atlasWidth = size_t(cell) * 256;
    // Cells skipped below keep this value, so they read as far from any ink.
    image.assign(atlasWidth * cell, FloatToHalf(kFarDistance));
    FontFace face;
    const bool open = face.Open(m_faceName, std::max(m_size, 1u));
    std::vector<bool> ink(size_t(cell) * cell);
    FontFace::Glyph glyph;
    for (uint32_t code = 0; code < 256; ++code) {
        // An empty range, low above high, marks a character without ink; Layout tests for it with
        // lo < hi.
        m_metrics[code][0] = 1.0f;
        m_metrics[code][1] = 0.0f;
        if (!open || !face.RenderGlyph(FontFace::CodePointOfByte(uint8_t(code)), glyph)) continue;
        // The glyph at pen 0 on the baseline of a line at the top of the
        // cell; stored rows run from the cell's bottom row up.
        std::fill(ink.begin(), ink.end(), false);
        int32_t first = int32_t(cell), last = -1;
        for (uint32_t gy = 0; gy < glyph.height; ++gy)
            for (uint32_t gx = 0; gx < glyph.width; ++gx) {
                const int32_t x = glyph.left + int32_t(gx);
                // With an ascent of 15 and a glyph top of 12, the glyph's first row lands on row 3
                // of the cell. Pixels that fall outside the cell are cut off.
                const int32_t y = face.GetAscent() - glyph.top + int32_t(gy);
                if (x < 0 || y < 0 || x >= int32_t(cell) || y >= int32_t(cell)) continue;
                if (glyph.coverage[size_t(gy) * glyph.width + gx] <= kInkThreshold) continue;
                // Flips the rows: in a cell of 32, row 0 from the top is stored as row 31.
                ink[size_t(cell - 1 - uint32_t(y)) * cell + uint32_t(x)] = true;
                first = std::min(first, x);
                last = std::max(last, x);
            }
        if (last < 0) continue; // no ink: the cell keeps the far distance
        m_metrics[code][0] = float(first) / float(cell);
        m_metrics[code][1] = float(last) / float(cell);
        const std::vector<float> distances = DistanceField(ink, cell);
        for (uint32_t y = 0; y < cell; ++y)
            for (uint32_t x = 0; x < cell; ++x)
                image[size_t(y) * atlasWidth + size_t(code) * cell + x] = FloatToHalf(distances[size_t(y) * cell + x]);
    }
}

bool SDFText::Create(const char* faceName, uint32_t height)
{
    m_faceName = faceName ? faceName : "";
    m_size = height;
    m_cell = CellSize(height);
    std::vector<uint16_t> image;
    BuildAtlas(image);
    if (!m_atlas) {
        m_atlas = new Texture();
        // The row pitch is in bytes, two for each half float.
        if (!m_atlas->Create(m_cell * 256, m_cell, 1, Gpu::FORMAT_R16_FLOAT, false, image.data(), m_cell * 256 * 2,
                             Gpu::FORMAT_UNKNOWN, false, Gpu::FORMAT_UNKNOWN)) {
            // A null pointer marks what could not be made, so a later Create tries it again.
            m_atlas->Release();
            m_atlas = nullptr;
        }
    }
    if (!m_characters) {
        m_characters = new StructuredBuffer();
        if (!m_characters->Create(kMaxCharacters, sizeof(TextChar), true, false, nullptr)) {
            m_characters->Release();
            m_characters = nullptr;
        }
    }
    if (!m_shader) m_shader = CompileEffect("SDFTextShader", "SDFText.fx");
    return true;
}

float SDFText::MeasureWidth(const char* text) const
{
    if (!text) return 0.0f;
    return Layout(m_metrics, text, [](uint8_t, float, uint32_t) {});
}

// Expects the character buffer to be unlocked, with its first `count` records written. The shader
// gets no vertex stream, only six vertices per record, so a full batch of 4,096 characters draws
// 24,576 vertices.
void SDFText::DrawCharacters(uint32_t count, const Core::Matrix44& transform)
{
    m_lastCount = count;
    if (!SelectTechnique(m_shader, "RenderTextTransformed")) return;
    if (ShaderParam* p = m_shader->GetParamBySemantic("TEXTMAP")) p->SetTexture(m_atlas);
    if (ShaderParam* p = m_shader->GetParamBySemantic("UVCHARACTERSCALE"))
        p->SetFloat(float(m_size) / float(NextPowerOfTwo(std::max(m_size, 1u))));
    if (ShaderParam* p = m_shader->GetParamBySemantic("WORLDVIEWPROJECTION")) p->SetMatrix(transform);
    if (ShaderParam* p = m_shader->GetParamBySemantic("TEXTBUFFER")) p->SetStructuredBuffer(m_characters);
    if (ShaderParam* p = m_shader->GetParamBySemantic("TEXTSCALE")) p->SetFloat(1.0f);
    if (ShaderParam* p = m_shader->GetParamBySemantic("MAXSDFHARDNESS")) p->SetFloat(30.0f);
    if (ShaderParam* p = m_shader->GetParamBySemantic("INVTEXTURESIZE")) {
        // A cell of 32 gives 1/8192 across the strip and 1/32 down it.
        const float inverse[2] = {1.0f / float(m_cell * 256), 1.0f / float(m_cell)};
        p->SetFloat2(inverse);
    }
    DrawTechnique(kSDFTextSource, m_shader, "RenderTextTransformed", nullptr, 0, Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST,
                  count * 6);
}

bool SDFText::DrawTransformed(float height, const char* text, const Core::Vector2& origin,
                              const Core::Colour& colour, const Core::Matrix44& transform)
{
    if (!text || !*text) return false;
    if (!m_characters) return true;
    // Texts longer than the buffer are drawn in batches of its size.
    TextChar* records = nullptr;
    uint32_t count = 0;
    // The buffer is locked at the first inked character of a batch, so a text of spaces locks and
    // draws nothing.
    Layout(m_metrics, text, [&](uint8_t code, float x, uint32_t line) {
        if (!records) records = static_cast<TextChar*>(m_characters->Lock());
        if (!records) return;
        TextChar& ch = records[count++];
        ch.m_uv[0] = float(code) / 256.0f;
        ch.m_uv[1] = float(code + 1) / 256.0f;
        // Layout works in cells, so x is scaled here: 0.5 at a height of 20 is 10 units from the
        // origin.
        ch.m_pos[0] = origin.x + x * height;
        ch.m_pos[1] = origin.y + float(line) * height;
        ch.m_colour[0] = colour.r;
        ch.m_colour[1] = colour.g;
        ch.m_colour[2] = colour.b;
        ch.m_colour[3] = colour.a;
        ch.m_size[0] = height;
        ch.m_size[1] = height;
        ch.m_size[2] = 0.0f;
        ch.m_size[3] = 0.0f;
        // The buffer is unlocked before the draw that reads it, and null records make the next
        // character lock it again. 5,000 inked characters draw as 4,096 and then 904.
        if (count == kMaxCharacters) {
            m_characters->Unlock();
            records = nullptr;
            DrawCharacters(count, transform);
            count = 0;
        }
    });
    if (records) {
        m_characters->Unlock();
        if (count) DrawCharacters(count, transform);
    }
    return true;
}

} // namespace Tessarine::D3D11
