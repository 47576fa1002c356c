#pragma once
// Text that stays sharp at any scale and rotation. The atlas holds the 256
// single-byte characters of a system font (Windows-1252), each in a square
// cell of `cell` texels side by side (R16_FLOAT, cell × 256 by cell): the
// distance, in cells, from each texel to the nearest inked texel (0 on ink),
// spread over cell / 3 propagation passes. Cell rows are stored bottom row
// first, as the drawing shaders expect.
//
// Layout, in cells of the text height: an inked character is placed so that
// its first inked column lies at the pen and advances the pen by
// max(inked width, 0.05) + 0.1; a line feed starts a new line one height
// further along y at pen 0; any other character (no ink, the space)
// advances the pen by 0.5.
//
// Drawing writes one record per inked character into a structured buffer of
// 4,096 records and draws six vertices per character; longer texts are
// drawn in several batches. The draw context keeps one SDFText per face.

#include "core/renderer/RenderDeviceListener.h"
#include "core/system/RefCounter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::Core {
struct Colour;
struct Matrix44;
struct Vector2;
} // namespace Tessarine::Core

namespace Tessarine::D3D11 {

class Shader;
class StructuredBuffer;
class Texture;

class SDFText : public Core::RenderDeviceListener, public Core::RefCounter {
public:
    static constexpr uint32_t kMaxCharacters = 4096;
    static constexpr uint32_t kMaxCell = 64;

    // The GPU record of one character (48 bytes).
    struct TextChar {
        float m_uv[2];     // u range of the character's cell in the atlas
        float m_pos[2];    // the quad's corner
        float m_colour[4]; // r, g, b, a
        float m_size[4];   // quad width, quad height, 0, 0
    };

    SDFText();

    bool OnLostDevice() override { return true; }
    bool OnResetDevice() override { return true; }
    void OnEndFrame() override {}

    // Builds the atlas of the face at the height (DejaVu Sans stands in for
    // a face the system does not have), the character buffer and the
    // effect. Always true; what could not be made is left out and drawing
    // then draws nothing.
    bool Create(const char* faceName, uint32_t height);

    // The width of the widest line, in cells; 0 for an empty text.
    float MeasureWidth(const char* text) const;
    // Draws the text at `height` units per line from the origin, through the
    // row-vector transform (text space has y growing downwards, one line
    // below another). False for an empty text.
    bool DrawTransformed(float height, const char* text, const Core::Vector2& origin, const Core::Colour& colour,
                         const Core::Matrix44& transform);

    // The cell size for a font height: the next power of two not below it,
    // at most 64.
    static uint32_t CellSize(uint32_t height);
    // One cell's distances from its ink mask (cell × cell, rows in the
    // order stored): 0 on ink, else up to 1000, lowered over cell / 3 passes
    // through the interior texels.
    static std::vector<float> DistanceField(const std::vector<bool>& ink, uint32_t cell);

    const std::string& GetFaceName() const { return m_faceName; }
    uint32_t GetSize() const { return m_size; }
    uint32_t GetCell() const { return m_cell; }
    Texture* GetAtlas() const { return m_atlas; }
    // First and last inked columns of a character over the cell size;
    // (1, 0) without ink.
    float GetLow(uint8_t code) const { return m_metrics[code][0]; }
    float GetHigh(uint8_t code) const { return m_metrics[code][1]; }
    // The records the last draw wrote (of its last batch).
    uint32_t GetLastCharacterCount() const { return m_lastCount; }

protected:
    ~SDFText() override;

private:
    // Renders every character into the atlas image and the metrics.
    void BuildAtlas(std::vector<uint16_t>& image);
    // Draws `count` records of the character buffer.
    void DrawCharacters(uint32_t count, const Core::Matrix44& transform);

    Texture* m_atlas = nullptr;
    float m_metrics[256][2] = {};
    StructuredBuffer* m_characters = nullptr;
    Shader* m_shader = nullptr;
    std::string m_faceName;
    uint32_t m_size = 0;
    uint32_t m_cell = 0;
    uint32_t m_lastCount = 0;
};

} // namespace Tessarine::D3D11
