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

// The effect: each character a quad of six vertices placed from its record
// (corner table by vertex index); the atlas holds every glyph upside down,
// which the texture coordinates undo.
const char* const kEffect = R"(
struct TextChar
{
    float2 uv;     // the glyph cell's horizontal range in the atlas
    float2 pos;    // lower-left corner, clip space
    float4 colour;
    float4 size;   // width, height
};

Texture2D<float4> TextMap : TEXTMAP;
StructuredBuffer<TextChar> TextBuffer : TEXTBUFFER;
float TextScale : TEXTSCALE;
float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
float UVCharacterScale : UVCHARACTERSCALE;
float2 InvTextureSize : INVTEXTURESIZE;

SamplerState LinearSampler
{
    Filter = MIN_MAG_LINEAR_MIP_POINT;
    AddressU = CLAMP;
    AddressV = CLAMP;
};

static const float2 Corners[6] =
{
    float2(-1, 1), float2(-1, -1), float2(1, 1), float2(1, 1), float2(-1, -1), float2(1, -1)
};

struct VSOut
{
    float4 Pos : SV_Position;
    float2 Uv : TEXCOORD0;
    float4 Colour : COLOR0;
};

VSOut Place(uint vertex, float flipY)
{
    float2 corner = Corners[vertex % 6];
    TextChar character = TextBuffer[vertex / 6];
    float2 uv = corner * 0.5 + 0.5;
    float2 pos = float2(corner.x, corner.y * flipY) * 0.5 + 0.5;
    uv.y = 1 - uv.y;
    uv *= UVCharacterScale;
    uv.y = 1 - uv.y;
    uv.x = character.uv.x + uv.x * (character.uv.y - character.uv.x);
    pos *= character.size.xy;
    pos += character.pos;
    uv *= (1 - InvTextureSize);
    VSOut output;
    output.Pos = float4(pos, 0, 1);
    output.Uv = uv;
    output.Colour = character.colour;
    return output;
}

VSOut VS_Main(uint vertex : SV_VERTEXID)
{
    return Place(vertex, 1);
}

VSOut VS_MainTransformed(uint vertex : SV_VERTEXID)
{
    VSOut output = Place(vertex, -1);
    output.Pos = mul(output.Pos, WorldViewProjection);
    return output;
}

float4 PS_Main(VSOut input) : SV_Target
{
    float4 texel = TextMap.Sample(LinearSampler, input.Uv);
    return float4(input.Colour.rgb, input.Colour.a * texel.r);
}

BlendState AlphaBlend
{
    AlphaToCoverageEnable = FALSE;
    BlendEnable[0] = TRUE;
    SrcBlend = SRC_ALPHA;
    DestBlend = INV_SRC_ALPHA;
    BlendOp = ADD;
    SrcBlendAlpha = SRC_ALPHA;
    DestBlendAlpha = INV_SRC_ALPHA;
    BlendOpAlpha = ADD;
};

DepthStencilState NoDepth
{
    DepthEnable = FALSE;
};

RasterizerState NoCull
{
    CullMode = NONE;
    FillMode = SOLID;
    DepthBias = 0;
    ScissorEnable = FALSE;
};

RasterizerState NoCullScissor
{
    CullMode = NONE;
    FillMode = SOLID;
    DepthBias = 0;
    ScissorEnable = TRUE;
};

// One pass: the vertex shader and the rasterizer state differ.
#define TEXT_PASS(vertexShader, rasterizer) \
    pass P0 \
    { \
        SetVertexShader(CompileShader(vs_4_0, vertexShader())); \
        SetGeometryShader(NULL); \
        SetPixelShader(CompileShader(ps_4_0, PS_Main())); \
        SetBlendState(AlphaBlend, float4(0, 0, 0, 0), 0xFFFFFFFF); \
        SetDepthStencilState(NoDepth, 0); \
        SetRasterizerState(rasterizer); \
    }

technique11 RenderText { TEXT_PASS(VS_Main, NoCull) }
technique11 RenderTextTransformed { TEXT_PASS(VS_MainTransformed, NoCullScissor) }
)";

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
    pixels.assign(size_t(atlasWidth) * cell, 0);
    FontFace face;
    if (!face.Open(m_fontName, m_fontHeight)) return false;
    FontFace::Glyph glyph;
    for (uint32_t code = 0; code < 256; ++code) {
        if (!face.RenderGlyph(FontFace::CodePointOfByte(uint8_t(code)), glyph)) continue;
        // The glyph as text drawn from the cell's top-left corner: the pen
        // at the left edge, the baseline one ascent below the top. Atlas
        // row r holds the cell's row cell - 1 - r (upside down).
        for (uint32_t gy = 0; gy < glyph.height; ++gy) {
            const int32_t y = face.GetAscent() - glyph.top + int32_t(gy);
            if (y < 0 || y >= int32_t(cell)) continue;
            const uint32_t atlasRow = cell - 1 - uint32_t(y);
            for (uint32_t gx = 0; gx < glyph.width; ++gx) {
                const int32_t x = glyph.left + int32_t(gx);
                if (x < 0 || x >= int32_t(cell)) continue;
                const uint32_t value = glyph.coverage[size_t(gy) * glyph.width + gx];
                pixels[size_t(atlasRow) * atlasWidth + code * cell + uint32_t(x)] = value * 0x01010101u;
            }
        }
    }
    return true;
}

bool BitmapText::Create(const char* fontName, uint32_t height)
{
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
    m_shader = CompileEffect("BitmapTextShader", kEffect);
    return true;
}

void BitmapText::Queue(const char* text, float x, float y, float size, const float colour[4])
{
    TextEntry entry;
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
            const uint32_t code = uint8_t(entry.m_text[i]);
            CharacterRecord record;
            record.m_uv[0] = float(code) / 256.0f;
            record.m_uv[1] = float(code + 1) / 256.0f;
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

uint32_t BitmapText::DrawBatch(const CharacterRecord* records, uint32_t count)
{
    void* mapped = m_characterBuffer->Lock();
    if (!mapped) return 0;
    std::memcpy(mapped, records, size_t(count) * sizeof(CharacterRecord));
    m_characterBuffer->Unlock();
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
    m_queue.SetCount(0);
    if (records.empty() || !m_characterBuffer || !m_atlas) return false;

    const float textScale = 48.0f / width;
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
    for (size_t first = 0; first < records.size(); first += kMaxCharacters) {
        const uint32_t count = uint32_t(std::min<size_t>(kMaxCharacters, records.size() - first));
        drawn += DrawBatch(records.data() + first, count);
    }
    return drawn > 0;
}

} // namespace Tessarine::D3D11
