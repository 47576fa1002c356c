// What both text effects share: the character record of the TEXTBUFFER
// (laid out as the C++ side writes it) and the atlas coordinates of one
// corner of a character's quad.
#ifndef TEXT_CHARACTER_FXH
#define TEXT_CHARACTER_FXH

#include "QuadCorners.fxh"

struct TextChar
{
    float2 uv;     // the glyph cell's horizontal range in the atlas
    float2 pos;    // where the quad is placed
    float4 colour;
    float4 size;   // width, height, 0, 0
};

// The atlas stores glyphs upside down; uvCharacterScale is the glyphs' share
// of a cell's height, invTextureSize keeps the last texel out of reach.
float2 CharacterUv(TextChar character, float2 corner, float uvCharacterScale, float2 invTextureSize)
{
    float2 uv = corner * 0.5 + 0.5;
    uv.y = 1 - uv.y;
    uv *= uvCharacterScale;
    uv.y = 1 - uv.y;
    uv.x = character.uv.x + uv.x * (character.uv.y - character.uv.x);
    return uv * (1 - invTextureSize);
}

#endif
