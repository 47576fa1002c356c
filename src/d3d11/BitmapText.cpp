/*
 * Turns queued strings into quads whose corners the vertex shader builds from a structured buffer.
 * Create has to run first: it makes the atlas, filled by RenderAtlas, the character buffer and the
 * effect, all of which Render needs. AddText and AddLine scale a size by the current viewport
 * width and hand it to Queue; Render expands the queue through BuildRecords, sets the effect's
 * variables and passes the records to DrawBatch in slices. A string's height is therefore fixed
 * when it is queued, its width only when it is drawn.
 */
#include "d3d11/BitmapText.h"

#include "core/math/Matrix44.h"
#include "core/system/LogMessage.h"
#include "d3d11/DeviceAccess.h"
#include "d3d11/EffectDraw.h"
#include "d3d11/FontFace.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/Shader.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"

#include <algorithm>
#include <cstring>

namespace Tessarine::D3D11 {

namespace {

const char* const kSource = "BitmapText";

// The record sets one variable when the effect has it.
template <class Set>
void SetBySemantic(Shader* shader, const char* semantic, Set set)
{
    if (ShaderParam* param = shader->GetParamBySemantic(semantic)) set(*param);
}

} // namespace

BitmapText::BitmapText() { AddDeviceListener(this); }

BitmapText::~BitmapText()
{
    RemoveDeviceListener(this);
    if (m_atlas) m_atlas->Release();
    if (m_characterBuffer) m_characterBuffer->Release();
    if (m_shader) m_shader->Release();
}

uint32_t BitmapText::CellSize(uint32_t height, bool capped)
{
    // Doubles from 1: a height of 48 gives 64, 200 gives 256 or, capped, 128, and 0 gives 1. The
    // loop stops at 0x80000000 because one more shift would wrap to 0 and never reach the height.
    uint32_t cell = 1;
    while (cell < height && cell < 0x80000000u) cell <<= 1;
    return capped ? std::min(cell, kMaxCellSize) : cell;
}

void BitmapText::ViewportSize(float& width, float& height)
{
    width = height = 1.0f;
    RenderDevice* device = RenderDevice::GetInstance();
    if (!device) return;
    const Platform::Gpu::Viewport& viewport = device->GetViewport();
    // An empty viewport would divide by zero: it counts as one pixel.
    width = viewport.Width > 0.0f ? viewport.Width : 1.0f;
    height = viewport.Height > 0.0f ? viewport.Height : 1.0f;
}

bool BitmapText::RenderAtlas(uint32_t cell, std::vector<uint32_t>& pixels)
{
    const uint32_t atlasWidth = cell * 256;
    // Sized and zeroed before the font is opened, so that Create still has a blank image of the
    // full atlas size to upload when opening fails.
    pixels.assign(size_t(atlasWidth) * cell, 0);
    FontFace face;
    if (!face.Open(m_fontName, m_fontHeight)) return false;
    FontFace::Glyph glyph;
    for (uint32_t code = 0; code < 256; ++code) {
        // A byte without a glyph keeps its zeroed cell and so stays blank; the other cells do not
        // move.
        if (!face.RenderGlyph(FontFace::CodePointOfByte(uint8_t(code)), glyph)) continue;
        // The glyph as text drawn from the cell's top-left corner: the pen
        // at the left edge, the baseline one ascent below the top. Atlas
        // row r holds the cell's row cell - 1 - r (upside down).
        for (uint32_t gy = 0; gy < glyph.height; ++gy) {
            // glyph.top counts upwards from the baseline: with an ascent of 40 and a top of 30 the
            // glyph starts at y = 10, which in a 64-pixel cell is atlas row 53.
            const int32_t y = face.GetAscent() - glyph.top + int32_t(gy);
            if (y < 0 || y >= int32_t(cell)) continue;
            const uint32_t atlasRow = cell - 1 - uint32_t(y);
            for (uint32_t gx = 0; gx < glyph.width; ++gx) {
                const int32_t x = glyph.left + int32_t(gx);
                // Without this clip an overhanging glyph would write into the neighbouring
                // character's cell.
                if (x < 0 || x >= int32_t(cell)) continue;
                const uint32_t value = glyph.coverage[size_t(gy) * glyph.width + gx];
                // The multiplication repeats the coverage byte in all four channels: 0x80 becomes
                // 0x80808080.
                pixels[size_t(atlasRow) * atlasWidth + code * cell + uint32_t(x)] = value * 0x01010101u;
            }
        }
    }
    return true;
}

bool BitmapText::Create(const char* fontName, uint32_t height)
{
    // One object left from an earlier call is enough to refuse, so Create cannot be repeated on
    // the same instance, even after the effect failed to compile.
    if (m_atlas || m_characterBuffer || m_shader) {
        TESS_LOG(1, kSource, "") << "BitmapText already created.";
        return false;
    }
    m_fontName = fontName ? fontName : "";
    m_fontHeight = height;
    const uint32_t cell = CellSize(height, true);
    std::vector<uint32_t> pixels;
    RenderAtlas(cell, pixels);
    m_atlas = new Texture();
    m_atlas->Create(cell * 256, cell, 1, Platform::Gpu::FORMAT_R8G8B8A8_UNORM, false, pixels.data(), cell * 256 * 4,
                    Platform::Gpu::FORMAT_UNKNOWN, false, Platform::Gpu::FORMAT_UNKNOWN);
    m_characterBuffer = new StructuredBuffer();
    m_characterBuffer->Create(kMaxCharacters, sizeof(CharacterRecord), true, false, nullptr);
    m_shader = CompileEffect("BitmapTextShader", "BitmapText.fx");
    return true;
}

void BitmapText::Queue(const char* text, float x, float y, float size, const float colour[4])
{
    TextEntry entry;
    // The entry holds its own copy of the string, so the caller may reuse its buffer before
    // Render.
    entry.m_text = text;
    entry.m_x = x;
    entry.m_y = y;
    entry.m_size = size;
    std::memcpy(entry.m_colour, colour, sizeof(entry.m_colour));
    m_queue.PushBack(entry);
}

bool BitmapText::AddText(const char* text, float x, float y, const float colour[4], float sizeFactor)
{
    if (!text || !*text) return false;
    float width, height;
    ViewportSize(width, height);
    // On a viewport 1920 pixels wide a factor of 1 gives a height of 48 / 1920 = 0.025 clip units.
    Queue(text, x, y, sizeFactor * 48.0f / width, colour);
    return true;
}

bool BitmapText::AddLine(const char* text)
{
    if (!text || !*text) return false;
    float width, height;
    ViewportSize(width, height);
    const float s = 48.0f / width;
    const float grey[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    // With s = 0.025 the first line starts at (-0.975, 0.975) and the third has y = 0.925. The
    // count includes strings queued by AddText, so those move the next line down as well.
    Queue(text, s - 1.0f, 1.0f - s - float(m_queue.GetCount()) * s, s, grey);
    return true;
}

void BitmapText::BuildRecords(const DynamicArray<TextEntry>& queue, float aspect,
                              std::vector<CharacterRecord>& records)
{
    records.clear();
    for (const TextEntry& entry : queue) {
        const float width = entry.m_size * aspect;
        for (size_t i = 0; i < entry.m_text.size(); ++i) {
            // Where char is signed, a byte above 127 would turn into a huge index without the
            // cast; 0xE9 has to select cell 233.
            const uint32_t code = uint8_t(entry.m_text[i]);
            CharacterRecord record;
            record.m_uv[0] = float(code) / 256.0f;
            record.m_uv[1] = float(code + 1) / 256.0f;
            // The pen advances by half the quad's width. At 1920 x 1080 the aspect is 0.73125, so
            // a size of 0.025 gives quads about 0.0183 wide, placed about 0.0091 apart.
            record.m_pos[0] = entry.m_x + width * 0.5f * float(i);
            record.m_pos[1] = entry.m_y;
            std::memcpy(record.m_colour, entry.m_colour, sizeof(record.m_colour));
            record.m_size[0] = width;
            record.m_size[1] = entry.m_size;
            record.m_size[2] = record.m_size[3] = 0.0f;
            records.push_back(record);
        }
    }
}

// count must not exceed kMaxCharacters, the capacity the buffer was created with; Render slices
// the records accordingly. A failed lock counts as no pass drawn.
uint32_t BitmapText::DrawBatch(const CharacterRecord* records, uint32_t count)
{
    void* mapped = m_characterBuffer->Lock();
    if (!mapped) return 0;
    std::memcpy(mapped, records, size_t(count) * sizeof(CharacterRecord));
    m_characterBuffer->Unlock();
    // Six vertices, two triangles, are drawn per record: 10 characters need 60.
    return DrawTechnique(kSource, m_shader, "RenderText", nullptr, 0, Platform::Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST,
                         count * 6);
}

bool BitmapText::Render()
{
    if (!m_shader || m_queue.GetCount() == 0) return false;
    float width, height;
    ViewportSize(width, height);
    const float aspect = height * 1.3f / width;
    std::vector<CharacterRecord> records;
    BuildRecords(m_queue, aspect, records);
    // The records are copies, so the queue can be emptied here, before the check below may end the
    // call; the strings are then not carried over to the next frame.
    m_queue.SetCount(0);
    if (records.empty() || !m_characterBuffer || !m_atlas) return false;

    const float textScale = 48.0f / width;
    // The share of the uncapped cell that the font height fills: 48 in a cell of 64 gives 0.75.
    const float characterScale = float(m_fontHeight) / float(CellSize(m_fontHeight, false));
    const float inverseSize[2] = {1.0f / float(m_atlas->GetWidth()), 1.0f / float(m_atlas->GetHeight())};
    SetBySemantic(m_shader, "TEXTMAP", [&](ShaderParam& p) { p.SetTexture(m_atlas); });
    SetBySemantic(m_shader, "TEXTBUFFER", [&](ShaderParam& p) { p.SetStructuredBuffer(m_characterBuffer); });
    SetBySemantic(m_shader, "UVCHARACTERSCALE", [&](ShaderParam& p) { p.SetFloat(characterScale); });
    SetBySemantic(m_shader, "TEXTSCALE", [&](ShaderParam& p) { p.SetFloat(textScale); });
    SetBySemantic(m_shader, "WORLDVIEWPROJECTION", [&](ShaderParam& p) { p.SetMatrix(Core::Matrix44()); });
    SetBySemantic(m_shader, "INVTEXTURESIZE", [&](ShaderParam& p) { p.SetFloat2(inverseSize); });

    // The buffer holds kMaxCharacters records: longer text goes in batches.
    uint32_t drawn = 0;
    // 10000 records are drawn as 4096, 4096 and 1808.
    for (size_t first = 0; first < records.size(); first += kMaxCharacters) {
        const uint32_t count = uint32_t(std::min<size_t>(kMaxCharacters, records.size() - first));
        drawn += DrawBatch(records.data() + first, count);
    }
    return drawn > 0;
}

} // namespace Tessarine::D3D11
