#pragma once

#include <cstdint>

#include "sdk/fbx/core/FbxClassHandle.h"
#include "sdk/fbx/core/FbxPropertyTable.h"
#include "sdk/fbx/core/FbxText.h"

namespace Tessarine::fbx {

// One registered class. Made by FbxClassHandle::ConstructNew, ended by FbxClassHandle::Destroy.
struct FbxClassRecord {
    FbxText className;
    FbxClassRecord* parent = nullptr;
    FbxAllocateCallback allocate = nullptr;
    FbxText fileType;
    FbxText fileSubType;
    FbxText namePrefix;
    // The class template's root ({null, -1} until the first object of the class builds it).
    FbxPropertyRef templateRoot;
    // Live objects of exactly this class using the template.
    int32_t templateUsers = 0;
};

} // namespace Tessarine::fbx
