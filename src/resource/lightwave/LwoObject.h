#pragma once
// A LightWave object (LWO2) as read from its file: layers with points,
// polygons, tags and vertex maps, envelopes, image clips and surfaces with
// their textures, plus the values derived after reading (bounding boxes,
// polygon and vertex normals, point-to-polygon lists, vertex-map cross
// references). The object model converts it into layers and materials and
// then drops it.
//
// One object is read at a time: the cursor, the object being read and the
// file-access function are process-wide.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::TessarineResource {

constexpr uint32_t MakeLwoId(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) << 24 | uint32_t(uint8_t(b)) << 16 | uint32_t(uint8_t(c)) << 8 | uint32_t(uint8_t(d));
}

struct LwoVertexMap;
struct LwoSurface;

struct LwoVertexMapRef {
    const LwoVertexMap* m_map;
    uint32_t m_index; // entry within the map
};

struct LwoPoint {
    float m_position[3];
    std::vector<uint32_t> m_polygons;
    std::vector<LwoVertexMapRef> m_maps;
};

struct LwoPolygonVertex {
    uint32_t m_point;
    float m_normal[3];
    std::vector<LwoVertexMapRef> m_maps;
};

struct LwoPolygon {
    uint32_t m_tag = 0;
    LwoSurface* m_surface = nullptr;
    int32_t m_partTag = 0;
    int32_t m_smoothingGroup = 0;
    uint32_t m_flags = 0; // top six bits of the vertex-count word, in place
    uint32_t m_type = 0;
    float m_normal[3] = {0, 0, 0};
    uint32_t m_vertexCount = 0;
    uint32_t m_firstVertex = 0; // into the list's vertex array
};

// The polygons of one POLS chunk.
struct LwoPolygonChunk {
    uint32_t m_firstPolygon;
    uint32_t m_type;
    uint32_t m_polygonCount;
    uint32_t m_vertexCount;
    uint32_t m_firstVertex;
};

struct LwoPolygonList {
    uint32_t m_type = 0; // of the most recent chunk
    uint32_t m_offset = 0;
    uint32_t m_vertexOffset = 0;
    std::vector<LwoPolygon> m_polygons;
    std::vector<LwoPolygonVertex> m_vertices;
    std::vector<LwoPolygonChunk> m_chunks; // file order
};

struct LwoVertexMap {
    std::string m_name;
    uint32_t m_type = 0;
    uint32_t m_dimension = 0;
    bool m_perPolygon = false;
    std::vector<uint32_t> m_points;
    std::vector<uint32_t> m_polygons; // per-polygon maps only
    std::vector<float> m_values;      // dimension floats per entry

    uint32_t GetCount() const { return uint32_t(m_points.size()); }
    const float* GetValue(uint32_t index) const { return m_values.data() + size_t(index) * m_dimension; }
};

struct LwoLayer {
    std::string m_name;
    int32_t m_number = 0;
    int32_t m_parent = -1;
    uint32_t m_flags = 0;
    float m_pivot[3] = {0, 0, 0};
    float m_bounds[6] = {0, 0, 0, 0, 0, 0};
    std::vector<LwoPoint> m_points;
    uint32_t m_pointOffset = 0; // the count before the most recent PNTS
    LwoPolygonList m_polygons;
    std::vector<std::unique_ptr<LwoVertexMap>> m_vertexMaps;
};

struct LwoKey {
    float m_value = 0;
    float m_time = 0;
    uint32_t m_shape = 0;
    float m_tension = 0, m_continuity = 0, m_bias = 0;
    float m_parameters[4] = {0, 0, 0, 0};
};

struct LwoPlugin {
    std::string m_ordinal;
    std::string m_name;
    uint32_t m_flags = 0;
    std::vector<uint8_t> m_data;
};

struct LwoEnvelope {
    uint32_t m_index = 0;
    uint32_t m_type = 0;
    std::string m_name;
    std::vector<LwoKey> m_keys; // by time, equal times in file order
    uint32_t m_pre = 0, m_post = 0;
    std::vector<LwoPlugin> m_modifiers;
};

struct LwoClip {
    uint32_t m_index = 0;
    uint32_t m_type = 0;
    std::string m_name;
    std::string m_secondName;
    uint32_t m_digits = 0, m_flags = 0, m_offset = 0, m_reserved = 0, m_start = 0;
    float m_startTime = 0, m_duration = 0, m_frameRate = 0;
    float m_contrast = 1, m_brightness = 1, m_saturation = 1, m_hue = 0, m_gamma = 1;
    uint32_t m_contrastEnvelope = 0, m_brightnessEnvelope = 0, m_saturationEnvelope = 0, m_hueEnvelope = 0,
             m_gammaEnvelope = 0;
    uint32_t m_negative = 0;
    std::vector<LwoPlugin> m_imageFilters;
    std::vector<LwoPlugin> m_pixelFilters;
};

struct LwoTextureMapping {
    float m_size[3] = {1, 1, 1};
    uint32_t m_sizeEnvelope = 0;
    float m_centre[3] = {0, 0, 0};
    uint32_t m_centreEnvelope = 0;
    float m_rotation[3] = {0, 0, 0}; // heading, pitch, bank
    uint32_t m_rotationEnvelope = 0;
    float m_falloff[3] = {0, 0, 0};
    uint32_t m_falloffEnvelope = 0;
    std::string m_referenceObject;
    uint32_t m_coordinateSystem = 0;
};

struct LwoTexture {
    std::string m_ordinal;
    uint32_t m_type = 0; // IMAP, PROC or GRAD
    uint32_t m_channel = 0;
    float m_opacity = 1.0f;
    uint32_t m_opacityEnvelope = 0;
    uint32_t m_opacityType = 0;
    uint32_t m_enabled = 1;
    uint32_t m_negative = 0;
    uint32_t m_headerAxis = 0;
    // Image maps.
    int32_t m_clip = -1;
    uint32_t m_projection = 0; // 0 planar, 1 cylindrical, 2 spherical, 3 cubic, 4 front
    std::string m_uvMap;
    uint32_t m_axis = 0; // 0 X, 1 Y, 2 Z
    uint32_t m_wrap[2] = {0, 0};
    float m_wrapAmount[2] = {1, 1};
    uint32_t m_wrapEnvelope[2] = {0, 0};
    float m_antialiasing = 0;
    uint32_t m_antialiasingFlags = 0;
    uint32_t m_pixelBlending = 0;
    float m_sticky = 0;
    uint32_t m_stickyEnvelope = 0;
    float m_amplitude = 0;
    uint32_t m_amplitudeEnvelope = 0;
    // Procedurals.
    float m_values[3] = {0, 0, 0};
    std::string m_function;
    std::vector<uint8_t> m_functionData;

    LwoTextureMapping m_mapping;
};

struct LwoParameter {
    float m_value;
    uint32_t m_envelope = 0;
};

enum LwoChannel : int32_t {
    kLwoColour,
    kLwoLuminosity,
    kLwoDiffuse,
    kLwoSpecular,
    kLwoGlossiness,
    kLwoReflection,
    kLwoTransparency,
    kLwoRefraction,
    kLwoTranslucency,
    kLwoBump,
    kLwoNormal,
    kLwoNumChannels
};

struct LwoSurface {
    std::string m_name;
    std::string m_source;
    float m_colour[3] = {0.78431f, 0.78431f, 0.78431f};
    uint32_t m_colourEnvelope = 0;
    LwoParameter m_luminosity{0}, m_diffuse{1.0f}, m_specularity{0}, m_glossiness{0.4f}, m_reflection{0},
            m_transparency{0}, m_refraction{1.0f}, m_translucency{0}, m_bump{1.0f};
    uint32_t m_reflectionOptions = 0, m_reflectionImage = 0;
    float m_reflectionSeam = 0;
    uint32_t m_transparencyOptions = 0, m_transparencyImage = 0;
    float m_smoothingAngle = 0;
    uint32_t m_sidedness = 1;
    float m_alphaValue = 0;
    uint32_t m_alphaMode = 0;
    LwoParameter m_colourHighlights{0}, m_colourFilter{0}, m_additive{0}, m_sharpness{0}, m_glow{0};
    bool m_line = false;
    uint32_t m_lineFlags = 0;
    float m_lineSize = 0;
    uint32_t m_lineEnvelope = 0;
    std::vector<LwoPlugin> m_shaders; // by ordinal
    uint32_t m_colourMapType = 0;
    float m_colourMapIntensity = 0;
    uint32_t m_colourMapEnvelope = 0;
    std::string m_colourMap;
    std::string m_normalMap;
    // Per channel, ordered by ordinal text (equal ordinals in file order).
    std::vector<std::unique_ptr<LwoTexture>> m_textures[kLwoNumChannels];
};

struct LwoTagList {
    std::vector<std::string> m_strings;
    uint32_t m_offset = 0; // the count before the most recent TAGS
};

struct LwoObject {
    std::string m_name;
    std::vector<std::unique_ptr<LwoLayer>> m_layers;
    std::vector<std::unique_ptr<LwoEnvelope>> m_envelopes;
    std::vector<std::unique_ptr<LwoClip>> m_clips;
    std::vector<std::unique_ptr<LwoSurface>> m_surfaces;
    LwoTagList m_tags;

    const LwoClip* FindClip(int64_t index) const;
};

// The file-access function: mode 2 hands back the whole file, mode 4 gives
// the buffer back.
enum : int32_t { kLwoLoadFile = 2, kLwoReleaseFile = 4 };
using LwoFileAccess = bool (*)(const char* path, int32_t mode, uint8_t** data, uint64_t* size);
void SetLwoFileAccess(LwoFileAccess access);
LwoFileAccess GetLwoFileAccess();

// Reads the file into a new object; false (and nothing made) when no
// file-access function is installed or the file cannot be loaded.
bool LoadLwo2(const std::string& path, std::unique_ptr<LwoObject>& object);

// 0 WGHT, 1 RGB/RGBA, 2 TXUV, 3 MORF, 4 MNVW, 5 NORM, 6 anything else.
int32_t GetVertexMapKind(const LwoVertexMap& map);

std::unique_ptr<LwoSurface> CreateDefaultSurface();

// Channels 0 colour, 1 bump, 2 diffuse, 3 luminosity, 4 transparency: the
// first image map of the channel whose clip exists, else the channel's last
// texture, else null.
const LwoTexture* GetChannelTexture(const LwoObject& object, const LwoSurface* surface, int32_t channel);

// Texture coordinates of three object-space points; only image maps with a
// known projection write them.
void ProjectTriangleUV(const LwoTexture& texture, const float p0[3], const float p1[3], const float p2[3], float uv0[2],
                       float uv1[2], float uv2[2]);
// Longitude and latitude of a vector, as the spherical projection uses them.
void SphericalAngles(float x, float y, float z, float& longitude, float& latitude);

// Reading of surface chunks; the reader and the surface code share the
// cursor. Positions are byte offsets into the loaded file.
std::unique_ptr<LwoSurface> ReadSurface(LwoObject& object, uint64_t start, uint64_t size);

} // namespace Tessarine::TessarineResource
