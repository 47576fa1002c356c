#include "v8/FindPropertyByPath.h"

#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyManager.h"

namespace Tessarine::V8 {

FXBase::Property* FindPropertyByPath(const FXBase::PropertyManager& manager, const std::string& path)
{
    FXBase::PropertyGroup* group = nullptr;
    std::string pending;
    size_t start = 0;
    while (true) {
        const size_t dot = path.find('.', start);
        group = group ? group->FindSubGroup(pending) : manager.FindGroup(pending);
        pending = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    if (pending.empty()) return nullptr;
    if (group) return group->FindProperty(pending);
    return manager.FindProperty(std::string(), pending);
}

} // namespace Tessarine::V8
