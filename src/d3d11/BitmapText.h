#pragma once
// Short lines of 8-bit debug text drawn in screen space from a font atlas
// rendered once: 256 glyph cells in one row, one per byte value (the bytes
// read as Windows-1252). Text is queued with AddText or AddLine during the
// frame and drawn, all at once, by Render, which empties the queue. Every
// character is one quad of six vertices whose data the vertex shader reads
// from a structured buffer of 48-byte records; there is no vertex buffer.
//
//   text->AddText("GPU Frames per second: 60.0", -0.95f, 0.9f, colour, 1.0f);
//   text->Render(); // into whatever the render-target stack has on top
//
// Positions are clip space of the bound target (the lower-left corner of
// the first character); characters advance by a fixed step, as in a
// monospaced font. The render device owns one instance for its statistics
// overlay; other owners make their own. Follows the render device from
// construction to destruction; reference-counted; main thread only.

#include "core/renderer/RenderDeviceListener.h"
#include "core/system/DynamicArray.h"
#include "core/system/RefCounter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::D3D11 {

class Shader;
class StructuredBuffer;
class Texture;

class BitmapText : public Core::RenderDeviceListener, public Core::RefCounter {
public:
    // Characters of one draw: more are drawn in further batches.
    static constexpr uint32_t kMaxCharacters = 4096;
    static constexpr uint32_t kMaxCellSize = 128;

    // One queued string.
    struct TextEntry {
        std::string m_text;
        float m_x = 0.0f;
        float m_y = 0.0f;
        float m_size = 0.0f; // character height in clip units
        float m_colour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    };

    // One character as the effect reads it (TextChar).
    struct CharacterRecord {
        float m_uv[2];     // the glyph cell's horizontal range in the atlas
        float m_pos[2];    // lower-left corner in clip space
        float m_colour[4];
        float m_size[4];   // width, height, 0, 0
    };
    static_assert(sizeof(CharacterRecord) == 48, "the effect reads 48-byte records");

    BitmapText();

    bool OnLostDevice() override { return true; }
    bool OnResetDevice() override { return true; }
    void OnEndFrame() override {}

    // Renders the atlas of the font at the height (pixels), makes the
    // character buffer and compiles the effect. True (a compile failure is
    // reported by the shader; Render then draws nothing).
    bool Create(const char* fontName, uint32_t height);

    // Queues the text at (x, y) with size = sizeFactor x 48 / viewport
    // width. False for an empty text.
    bool AddText(const char* text, float x, float y, const float colour[4], float sizeFactor);
    // Queues the text at the left edge, one line below the queued strings.
    bool AddLine(const char* text);
    // Draws and empties the queue; false when nothing was drawn.
    bool Render();

    // The character records of the queue, as Render uploads them, with the
    // viewport's aspect (height x 1.3 / width).
    static void BuildRecords(const DynamicArray<TextEntry>& queue, float aspect, std::vector<CharacterRecord>& records);
    // The cell of a font height: the next power of two at or above it, at
    // most kMaxCellSize when capped.
    static uint32_t CellSize(uint32_t height, bool capped);

    Texture* GetAtlas() const { return m_atlas; }
    Shader* GetShader() const { return m_shader; }
    StructuredBuffer* GetCharacterBuffer() const { return m_characterBuffer; }
    const DynamicArray<TextEntry>& GetQueue() const { return m_queue; }
    uint32_t GetFontHeight() const { return m_fontHeight; }
    const std::string& GetFontName() const { return m_fontName; }

protected:
    ~BitmapText() override;

private:
    // The device viewport's width and height (1 x 1 without a device).
    static void ViewportSize(float& width, float& height);
    void Queue(const char* text, float x, float y, float size, const float colour[4]);
    // Renders the 256 glyphs into the atlas pixels (cell x 256 by cell).
    bool RenderAtlas(uint32_t cell, std::vector<uint32_t>& pixels);
    // Uploads and draws one batch of records; the passes drawn.
    uint32_t DrawBatch(const CharacterRecord* records, uint32_t count);

    Texture* m_atlas = nullptr;
    StructuredBuffer* m_characterBuffer = nullptr;
    Shader* m_shader = nullptr;
    std::string m_fontName;
    uint32_t m_fontHeight = 0;
    DynamicArray<TextEntry> m_queue;
};

} // namespace Tessarine::D3D11
