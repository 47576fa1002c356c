#pragma once
// Signed-distance volumes of loaded objects, built once per (object,
// resolution) and shared by every node that asks (procedural meshing,
// particles, post-processing). The volume spans the object's bounds grown
// by a margin; its texels hold the distance to the nearest surface in
// texels of the volume (a step along any axis counts one), negative
// inside. Texel (x, y, z) lies at ((x, y, z) + 0.5) / (w, h, d) of the
// volume's unit cube: rows rise with y.
//
// The cache is one program-wide list; entries keep their places, and an
// entry removed with its object leaves an empty place behind. Main thread
// only.

#include "core/math/Matrix44.h"
#include "core/system/DynamicArray.h"
#include "core/system/Ref.h"

#include <cstdint>

namespace Tessarine::TessarineResource {
class ObjectLayer;
}

namespace Tessarine::D3D11 {
class VolumeTexture;
}

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class RenderContext;

class ObjectSDF {
public:
    // Margin around the object's bounds of a volume made by the cache.
    static constexpr float kDefaultMargin = 0.2f;

    ObjectSDF();
    ~ObjectSDF();
    ObjectSDF(const ObjectSDF&) = delete;
    ObjectSDF& operator=(const ObjectSDF&) = delete;

    // Renders the object's meshes into a w x h x d volume; a missing effect
    // or technique ends the build with what was made so far.
    void Build(RenderContext* context, TessarineResource::ObjectLayer* object, int32_t width, int32_t height,
               int32_t depth, float margin);

    // The distance steps alone, from a volume of surface marks (R32_UINT,
    // 0 where a surface passes, at least w x h x d) into a new distance
    // volume of the size set by the last Build or SetSize.
    void DistancesFromMarks(RenderContext* context, D3D11::VolumeTexture* marks);
    void SetSize(int32_t width, int32_t height, int32_t depth)
    {
        m_width = width;
        m_height = height;
        m_depth = depth;
        BindSizes();
    }

    // World space onto the unit cube of the object's bounds grown by the
    // margin on every side.
    static Core::Matrix44 VolumeTransform(const float boundsMin[3], const float boundsMax[3], float margin);
    // Passes of the blur that spreads distances out from the surface.
    static int32_t BlurPassCount(int32_t width, int32_t height, int32_t depth);

    D3D11::VolumeTexture* GetDistanceVolume() const { return m_distance; }
    // Turns a stored distance (texels) into the volume's 0-1 coordinates:
    // one over the largest side (exact for cubes, the usual request).
    float GetUnitDistanceScale() const;
    const Core::Matrix44& GetTransform() const { return m_transform; }
    TessarineResource::ObjectLayer* GetObject() const { return m_object; }
    bool Matches(const TessarineResource::ObjectLayer* object, int32_t width, int32_t height, int32_t depth) const
    {
        return m_object == object && m_width == width && m_height == height && m_depth == depth;
    }

private:
    void ReturnVolumes();
    // The transform and sizes into the effect.
    void BindSizes();

    D3D11::VolumeTexture* m_distance = nullptr;
    D3D11::VolumeTexture* m_volumes[2] = {nullptr, nullptr};
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_depth = 0;
    TessarineResource::ObjectLayer* m_object = nullptr;
    Core::Ref<BaseGeometry> m_quad;
    Core::Ref<BaseShader> m_effect;
    Core::Matrix44 m_transform;
};

class ObjectSDFCache {
public:
    // The first entry with exactly these keys, or null.
    static ObjectSDF* Find(const TessarineResource::ObjectLayer* object, int32_t width, int32_t height,
                           int32_t depth);
    // The entry, built (inside a device frame) when there is none.
    static ObjectSDF* GetOrCreate(TessarineResource::ObjectLayer* object, int32_t width, int32_t height,
                                  int32_t depth);
    // Deletes every entry of the object; their places stay, empty.
    static void RemoveObject(const TessarineResource::ObjectLayer* object);
    // Deletes every entry and empties the list (while the device lives).
    static void Clear();
    // Places in the list, empty ones included.
    static int32_t GetCount();
};

} // namespace Tessarine::Fwd
