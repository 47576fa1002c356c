#pragma once
// A render mesh of a layer: one per material and key of the layer, holding
// its subdivision levels and the bone references its palettes point into.

#include "core/math/Matrix44.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::Core {
class Stream;
}

namespace Tessarine::TessarineResource {

class BaseObjectLoaderHandler;
class Material;
class ObjectLayer;
class SubdivisionLevel;

struct MeshBoneReference {
    std::string m_name;          // the bone's node name
    std::string m_weightMapName; // what the weights refer to
    Core::Matrix44 m_bindMatrix;
    uint32_t m_words[4] = {0, 0, 0, 0};
};

class Mesh {
public:
    explicit Mesh(ObjectLayer* layer);
    virtual ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    bool Write(Core::Stream& stream) const;
    bool Read(Core::Stream& stream, BaseObjectLoaderHandler* handler);

    void AddLevel(SubdivisionLevel* level); // adopts it
    uint32_t GetNumSubdivisionLevels() const { return uint32_t(m_levels.size()); }
    SubdivisionLevel* GetNewestLevel() const;

    ObjectLayer* m_layer; // not owned
    float m_boundsMin[3] = {0, 0, 0};
    float m_boundsMax[3] = {0, 0, 0};
    Material* m_material = nullptr; // not owned
    uint32_t m_word = 0;
    std::vector<std::unique_ptr<SubdivisionLevel>> m_levels;
    float m_growTimeRange[2] = {0, 0};
    float m_secondRange[2] = {0, 0};
    int32_t m_boneInfluences = 0;
    uint8_t m_key = 0;
    std::vector<MeshBoneReference> m_boneReferences;
};

} // namespace Tessarine::TessarineResource
