#pragma once
// A material of an object: its sub-materials (one reference each) and four
// summary words copied from the first one's loaded state.

#include "core/system/RefCounter.h"

#include <cstdint>
#include <vector>

namespace Tessarine::Core {
class Stream;
}

namespace Tessarine::TessarineResource {

class Object;
class SubMaterial;

class Material : public Core::RefCounter {
public:
    Material() = default;
    ~Material() override;

    // Appends with a reference; the first one gives the summary words.
    // Returns 0 for a null argument, else 1.
    int AddSubMaterial(SubMaterial* subMaterial);

    void Write(Core::Stream& stream, const Object& object) const;
    bool Read(Core::Stream& stream, const Object& object);

    std::vector<SubMaterial*> m_subMaterials;
    const void* m_shader = nullptr; // set by the object node each frame
    int32_t m_alphaMode = 0;
    int32_t m_normalMapMode = 0;
    int32_t m_castsShadows = 0;
    int32_t m_lit = 0;
    // The order materials were made in: the mesh build groups polygons by
    // material in this order, so the same file gives the same render meshes
    // whatever the heap's addresses are.
    uint64_t m_creationOrder = NextCreationOrder();

private:
    static uint64_t NextCreationOrder();
};

} // namespace Tessarine::TessarineResource
