/*
 * Collects the sub-materials of a material, holding one reference on each until the destructor
 * gives them back. They arrive one at a time through AddSubMaterial, or in bulk through Read,
 * which turns stored indices into pointers by way of the object's own list. That list must
 * therefore be filled before Read runs, and Write looks up its indices in the same object.
 */
#include "resource/Material.h"

#include "core/system/LogMessage.h"
#include "resource/Object.h"
#include "resource/RecordIo.h"
#include "resource/SubMaterial.h"

#include <atomic>

namespace Tessarine::TessarineResource {

uint64_t Material::NextCreationOrder()
{
    static std::atomic<uint64_t> next{0};
    // Only distinct, growing numbers are needed and no other memory is ordered by them, so relaxed
    // order is enough even with materials made on several threads.
    return next.fetch_add(1, std::memory_order_relaxed);
}

Material::~Material()
{
    for (SubMaterial* subMaterial : m_subMaterials) subMaterial->Release();
}

int Material::AddSubMaterial(SubMaterial* subMaterial)
{
    if (!subMaterial) {
        TESS_LOG(2, "Material", "mat");
        return 0;
    }
    m_subMaterials.push_back(subMaterial);
    subMaterial->AddRef();
    // Tested after the push, so 1 means the list was empty before. The words are a snapshot: later
    // changes to the sub-material's loaded state do not reach them.
    if (m_subMaterials.size() == 1) {
        const MaterialShadingState& s = subMaterial->m_loadedState;
        m_alphaMode = s.m_alphaMode;
        m_normalMapMode = s.m_normalMapMode;
        m_castsShadows = s.m_castsShadows;
        m_lit = s.m_lit;
    }
    return 1;
}

void Material::Write(Core::Stream& stream, const Object& object) const
{
    RecordWriter out(stream);
    out.WriteInt(int32_t(m_subMaterials.size()));
    for (const SubMaterial* subMaterial : m_subMaterials) out.WriteInt(object.FindSubMaterialIndex(subMaterial));
    const int32_t summary[] = {m_alphaMode, m_normalMapMode, m_castsShadows, m_lit};
    out.Write(summary, sizeof(summary));
}

bool Material::Read(Core::Stream& stream, const Object& object)
{
    RecordReader in(stream);
    int32_t count = 0;
    if (!in.ReadInt(count) || count < 0 || !in.CanHold(uint32_t(count), 4)) return false;
    for (int32_t i = 0; i < count; ++i) {
        int32_t index = 0;
        // A failure here keeps the sub-materials appended so far; their references are released by
        // the destructor.
        if (!in.ReadInt(index)) return false;
        // -1 stands for a sub-material the object did not hold: skipped, as
        // is any index outside the object's list.
        if (index < 0 || uint32_t(index) >= object.m_subMaterials.size()) continue;
        SubMaterial* subMaterial = object.m_subMaterials[uint32_t(index)];
        if (!subMaterial) continue;
        subMaterial->AddRef();
        m_subMaterials.push_back(subMaterial);
    }
    // Read into a local array first, so a short stream leaves the four members as they were.
    int32_t summary[4];
    if (!in.Read(summary, sizeof(summary))) return false;
    m_alphaMode = summary[0];
    m_normalMapMode = summary[1];
    m_castsShadows = summary[2];
    m_lit = summary[3];
    return true;
}

} // namespace Tessarine::TessarineResource
