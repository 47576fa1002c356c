#include "fwdfx/base/NodeTypeRegistry.h"

#include "fwdfx/NodeTypeTable.h"
#include "fwdfx/base/NodeTypeOf.h"

#include <cstring>

namespace Tessarine::FwdFX {

const BuiltClassList* GetFamilyTypeLists(size_t& count)
{
    static const BuiltClassList kFamilies[] = {
        RegisterBaseTypes(),     RegisterLayerTypes(),    RegisterObjectTypes(),   RegisterCameraTypes(),
        RegisterRigTypes(),      RegisterGeometryTypes(), RegisterShadingTypes(),  RegisterLightTypes(),
        RegisterModifierTypes(), RegisterImageTypes(),    RegisterDeformerTypes(), RegisterParticleTypes(),
        RegisterClonerTypes(),   RegisterPostEffectTypes(), RegisterGeneratorTypes(),
        RegisterInputTypes(),    RegisterVideoTypes(),    RegisterRaytraceTypes(),
        RegisterFieldTypes(),    RegisterMeshingTypes(),
        RegisterScriptingTypes(),
    };
    count = sizeof(kFamilies) / sizeof(kFamilies[0]);
    return kFamilies;
}

FXBase::Node* CreateBuiltNode(const char* className)
{
    if (!className) return nullptr;
    size_t families = 0;
    const BuiltClassList* lists = GetFamilyTypeLists(families);
    for (size_t f = 0; f < families; ++f)
        for (size_t i = 0; i < lists[f].m_count; ++i)
            if (std::strcmp(lists[f].m_classes[i].m_className, className) == 0) return lists[f].m_classes[i].m_create();
    return nullptr;
}

const NodeTypeRow* FindNodeTypeRow(const char* classId)
{
    if (!classId) return nullptr;
    for (const NodeTypeRow& row : kNodeTypeRows)
        if (std::strcmp(row.m_classId, classId) == 0) return &row;
    return nullptr;
}

} // namespace Tessarine::FwdFX
