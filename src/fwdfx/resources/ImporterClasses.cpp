/*
 * Finds an importer class by name across the seven family lists and constructs it.
 */
#include "fwdfx/resources/ImporterClasses.h"

#include <cstring>

namespace Tessarine::FwdFX {

FXBase::ResourceImporter* CreateBuiltImporter(const char* className)
{
    if (!className) return nullptr;
    const BuiltImporterList lists[] = {
        GetImageImporterClasses(),  GetObjectImporterClasses(), GetVideoImporterClasses(),
        GetDataImporterClasses(),   GetTextImporterClasses(),   GetShaderImporterClasses(),
        GetAnimationImporterClasses(),
    };
    // Lists are searched in the order above and the first exact, case-sensitive match wins, so a
    // name should be unique across families.
    for (const BuiltImporterList& list : lists)
        for (int32_t i = 0; i < list.m_count; ++i)
            if (std::strcmp(list.m_rows[i].m_className, className) == 0) return list.m_rows[i].m_create();
    return nullptr;
}

} // namespace Tessarine::FwdFX
