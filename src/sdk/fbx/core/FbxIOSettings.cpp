#include "sdk/fbx/core/FbxIOSettings.h"

#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/core/FbxValueType.h"

#include <cstring>

namespace Tessarine::fbx {

namespace {

// The class's creation routine is installed once, when the library is loaded: every manager's registration
// then gives "FbxIOSettings" objects their own class.
const bool gIOSettingsInstalled =
        (FbxSetRegisteredClassAllocator(FbxClassRow::IOSettings, &FbxObject::AllocateObject<FbxIOSettings>), true);

// True when a "|"-separated path has an empty part (a leading, trailing or doubled separator).
bool HasEmptyPart(const char* path)
{
    if (*path == '|') return true;
    for (const char* at = path; *at; ++at) {
        if (*at == '|' && (at[1] == '|' || at[1] == '\0')) return true;
    }
    return false;
}

} // namespace

FbxIOSettings::FbxIOSettings(FbxManager* manager, const char* name) : FbxObject(manager, name)
{
    (void)gIOSettingsInstalled;
}

FbxIOSettings::~FbxIOSettings() = default;

FbxClassHandle FbxIOSettings::StaticClassId() { return FbxRegisteredClassId(FbxClassRow::IOSettings); }

FbxClassHandle FbxIOSettings::GetClassId() const { return StaticClassId(); }

FbxIOSettings* FbxIOSettings::Create(FbxManager* manager, const char* name)
{
    if (!manager) return nullptr;
    return static_cast<FbxIOSettings*>(manager->CreateObject(StaticClassId(), name));
}

FbxIOSettings* FbxIOSettings::CreateIn(FbxObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<FbxIOSettings*>(container->GetManager()->CreateObject(StaticClassId(), name, container));
}

void FbxIOSettings::ConstructProperties(const FbxObject* cloneSource)
{
    FbxObject::ConstructProperties(cloneSource);
    // An instance of a clone source already sees the source's options.
    FbxManager* manager = GetManager();
    if (cloneSource || !manager || !RootProperty().IsValid()) return;
    manager->FillIOSettings(*this, true);
    manager->FillIOSettings(*this, false);
    manager->FillReaderSettings(*this);
    manager->FillWriterSettings(*this);
}

FbxObjectProperty FbxIOSettings::AddEntry(const FbxObjectProperty& parent, const char* name,
                                          const FbxValueType& dataType, const char* label, const void* defaultValue,
                                          bool switchA, bool switchB, bool switchC)
{
    if (!parent.IsValid() || parent.GetOwnerObject() != this || !name || !*name || !dataType.IsValid()) return {};
    FbxObjectProperty entry = FbxObjectProperty::CreateChild(parent, dataType, name, label, false);
    if (!entry.IsValid()) return entry;
    uint32_t flags = kEntryFlag;
    if (!switchA) flags |= kSwitchAFlag;
    if (!switchB) flags |= kSwitchBFlag;
    if (!switchC) flags |= kSwitchCFlag;
    entry.ModifyFlag(flags, true);
    if (defaultValue) entry.SetValue(defaultValue, dataType.GetType(), false);
    return entry;
}

FbxObjectProperty FbxIOSettings::AddRoot(const char* name, const FbxValueType& dataType, const char* label)
{
    return AddEntry(RootProperty(), name, dataType, label, nullptr, true, true, true);
}

FbxObjectProperty FbxIOSettings::AddGroup(const FbxObjectProperty& parent, const char* name,
                                          const FbxValueType& dataType, const char* label, bool switchA, bool switchB,
                                          bool switchC)
{
    return AddEntry(parent, name, dataType, label, nullptr, switchA, switchB, switchC);
}

FbxObjectProperty FbxIOSettings::AddOption(const FbxObjectProperty& parent, const char* name,
                                           const FbxValueType& dataType, const char* label, const void* defaultValue,
                                           bool switchA, bool switchB, bool switchC)
{
    return AddEntry(parent, name, dataType, label, defaultValue, switchA, switchB, switchC);
}

FbxObjectProperty FbxIOSettings::AddOptionWithLimits(const FbxObjectProperty& parent, const char* name,
                                                     const FbxValueType& dataType, const char* label,
                                                     const void* defaultValue, double minimum, double maximum,
                                                     bool switchA, bool switchB, bool switchC)
{
    FbxObjectProperty entry = AddEntry(parent, name, dataType, label, defaultValue, switchA, switchB, switchC);
    if (entry.IsValid() && entry.SupportsBounds()) entry.SetBounds(minimum, maximum);
    return entry;
}

FbxObjectProperty FbxIOSettings::FindOption(const char* path) const
{
    if (!path || !*path) return {};
    const size_t rootLength = std::strlen(kRootName);
    if (std::strncmp(path, kRootName, rootLength) == 0) {
        if (path[rootLength] == '\0') return RootProperty();
        if (path[rootLength] == '|') path += rootLength + 1;
    }
    if (!*path || HasEmptyPart(path)) return {};
    return RootProperty().FindChildByPath(path, true);
}

FbxText FbxIOSettings::GetTextOption(const char* path, const char* defaultValue) const
{
    const FbxObjectProperty option = FindOption(path);
    FbxText value;
    if (option.IsValid() && option.GetValue(&value, kFbxTextType)) return value;
    return FbxText(defaultValue ? defaultValue : "");
}

double FbxIOSettings::GetDoubleOption(const char* path, double defaultValue) const
{
    const FbxObjectProperty option = FindOption(path);
    double value = 0.0;
    if (option.IsValid() && option.GetValue(&value, kFbxDoubleType)) return value;
    return defaultValue;
}

} // namespace Tessarine::fbx
