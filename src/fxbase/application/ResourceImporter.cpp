#include "fxbase/application/ResourceImporter.h"

namespace Tessarine::FXBase {

void ResourceImporter::SetDescriptor(const std::string& classId, const std::string& name,
                                     const std::string& description, const std::string& group)
{
    m_classId = classId;
    m_name = name;
    m_description = description;
    m_group = group;
}

} // namespace Tessarine::FXBase
