#pragma once

#include <cstdint>

#include "sdk/fbx/core/FbxPropertyMembers.h"
#include "sdk/fbx/core/FbxClassCreation.h"

namespace Tessarine::fbx {

class FbxNode;

// Typed members the attribute classes declare beside the core's: an enum index, a boolean and a float.
using FbxEnumProperty = FbxTypedProperty<int32_t, kFbxEnumType>;
using FbxBoolProperty = FbxTypedProperty<bool, kFbxBoolType>;
using FbxFloatProperty = FbxTypedProperty<float, kFbxFloatType>;

// The animatable property flag (written "A" in text files) and the hidden one ("H").
inline constexpr uint32_t kFbxPropertyAnimatableFlag = 2;
inline constexpr uint32_t kFbxPropertyHiddenFlag = 32;

// The kind of a node attribute, as GetAttributeType answers it. A closed numbering shared with the node's typed
// getters, the file readers and writers and the engine bridge; no class answers 12.
enum class FbxAttributeType : int32_t {
    Unknown = 0, // the base, the layer container and the abstract geometry bases
    Null = 1,
    Marker = 2,
    Skeleton = 3,
    Mesh = 4,
    Nurbs = 5,
    Patch = 6,
    Camera = 7,
    CameraStereo = 8,
    CameraSwitcher = 9,
    Light = 10,
    OpticalReference = 11,
    // 12 is unused
    NurbsCurve = 13,
    TrimNurbsSurface = 14,
    Boundary = 15,
    NurbsSurface = 16,
    Shape = 17,
    LODGroup = 18,
    SubDiv = 19,
    CachedEffect = 20,
    Line = 21,
};

// Base of everything a node carries to say what it is (nulls, markers, joints, cameras, lights, geometry).
// An attribute is a source of a node's root property; it keeps no pointer to its nodes and finds them through
// its connections.
class FbxNodeAttribute : public FbxObject {
public:
    FBX_DECLARE_CLASS(FbxNodeAttribute);

    ~FbxNodeAttribute() override;
    void InitPropertyValues(bool force) override;

    // The kind of attribute (the base answers 0); the value of one FbxAttributeType.
    virtual int32_t GetAttributeType() const;

    // Destinations of the root property that are nodes (FbxNode or derived), in connection order.
    int32_t GetNodeCount() const;
    // The index-th node carrying the attribute; null out of range.
    FbxNode* GetNode(int32_t index = 0) const;

    // "Color": three doubles, 0.8 each.
    FbxDouble3Property Color;

protected:
    friend class FbxObject;
    FbxNodeAttribute(FbxManager* manager, const char* name);
};

// Declares the enum words of a property in order (after its StaticInit); an existing word list is left alone so a
// second initialisation does not repeat the words.
void FbxAddEnumWords(FbxObjectProperty& property, const char* const* words, int32_t count);

} // namespace Tessarine::fbx
