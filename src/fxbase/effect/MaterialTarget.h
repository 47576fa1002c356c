#pragma once
// Seam to the run-time material parameters of the model subsystem: what a
// material property group pushes its settings into. The drawing node types
// hand their run-time material (or line material) through this interface;
// its envelopes are found by the settings' names ("Brightness", "Colour R",
// "Diffuse UV Scale X", "Lines Visible", ...), its options are set by name
// ("Lit", "Blend Mode", "Normal Map Invert Mask", "Line Kind Mask", ...).
//
// The model subsystem's MaterialParameters and LineMaterial implement it
// once they exist; until then tests and node types supply their own.

#include <cstdint>
#include <string>

namespace Tessarine::Core {
class Envelope;
}

namespace Tessarine::FXBase {

class Resource;

class MaterialTarget {
public:
    virtual ~MaterialTarget() = default;

    // The envelope of that name, or null when the material has none.
    virtual Core::Envelope* FindEnvelope(const char* name) = 0;
    virtual void SetOption(const char* name, int32_t value) = 0;
    virtual void SetValue(const char* name, float value) = 0;
    // The shader of an uber-shader resource, or none (null).
    virtual void SetShader(Resource* shader) = 0;
    // The texture of an image resource (null: none) for a texture map, into
    // both its active and its fallback slot.
    virtual void SetTexture(const char* map, Resource* image) = 0;
};

// What a loaded material offers as defaults for its property group.
struct MaterialDefaults {
    float m_diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_specular[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    int32_t m_useDiffuseMapAsAmbientOcclusion = 0;
    int32_t m_normalMapMode = 0;
    float m_uvScale[2] = {1.0f, 1.0f};
    float m_uvOffset[2] = {0.0f, 0.0f};
    float m_diffuseUvScale[2] = {1.0f, 1.0f};
    float m_diffuseUvOffset[2] = {0.0f, 0.0f};
};

// A material of a loaded model as its overlay needs it: its name and its
// surface values.
struct MaterialDescription {
    std::string m_name;
    MaterialDefaults m_surface;
};

} // namespace Tessarine::FXBase
