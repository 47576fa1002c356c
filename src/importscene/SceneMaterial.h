#pragma once
// A material of an imported scene as plain data: its name and its colour
// channels, each a colour with its texture (file name, the texture-coordinate
// set it reads, its scale and offset).

#include <cstdint>
#include <string>

namespace Tessarine::ImportedScene
{

enum MaterialChannelIndex : int32_t {
    kChannelEmissive = 0,
    kChannelAmbient,
    kChannelDiffuse,
    kChannelSpecular,
    kChannelShininess,
    kChannelTransparency,
    kChannelBump, // the normal map when the material has one
    kMaterialChannelCount
};

struct ColourChannel
{
    // Red, green, blue (times the factor when that is not 1), alpha 1.
    float colour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    std::string texture; // file name, empty without a texture
    std::string uvSet;   // the texture-coordinate set the texture uses
    float scale[2] = {1.0f, 1.0f};
    float offset[2] = {0.0f, 0.0f};
    // Set where the file's format has a texture stand for the colour it is
    // connected to (FBX): the texture is drawn times the factor alone, not
    // times the colour, which its author no longer sees.
    bool textureStandsForColour = false;
    float factor = 1.0f;
};

struct Material
{
    std::string name;
    ColourChannel channels[kMaterialChannelCount];
    // The shading state's normal-map mode a bump texture turns on (0 keeps
    // the map loaded but unused).
    int32_t normalMapMode = 1;
};

} // namespace Tessarine::ImportedScene
