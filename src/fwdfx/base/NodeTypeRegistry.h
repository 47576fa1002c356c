#pragma once
// The node-type classes this build constructs, by the class name their
// catalogue rows give (NodeTypeTable.h). Each family folder of fwdfx lists
// its own classes in one function, Register<Family>Types, in a file of its
// own (cameras/CameraTypes.cpp, ...); NodeTypeRegistry.cpp gathers the
// families. A new family adds its folder, its list and one line in each of
// the two places below. A catalogue row whose class no family lists
// creates nothing.

#include <cstddef>

namespace Tessarine::FXBase {
class Node;
}

namespace Tessarine::FwdFX {

struct BuiltClass {
    const char* m_className;
    FXBase::Node* (*m_create)();
};

struct BuiltClassList {
    const BuiltClass* m_classes = nullptr;
    size_t m_count = 0;
};

// A new node of the type, its property lists without room to spare.
template <class T> FXBase::Node* CreateNodeOf()
{
    T* node = new T();
    node->ShrinkPropertyLists();
    return node;
}

template <size_t N> BuiltClassList ListOf(const BuiltClass (&classes)[N])
{
    return {classes, N};
}

// The families, one list each.
BuiltClassList RegisterBaseTypes();
BuiltClassList RegisterLayerTypes();
BuiltClassList RegisterObjectTypes();
BuiltClassList RegisterCameraTypes();
BuiltClassList RegisterRigTypes();
BuiltClassList RegisterGeometryTypes();
BuiltClassList RegisterShadingTypes();
BuiltClassList RegisterLightTypes();
BuiltClassList RegisterModifierTypes();
BuiltClassList RegisterImageTypes();
BuiltClassList RegisterDeformerTypes();
BuiltClassList RegisterParticleTypes();
BuiltClassList RegisterClonerTypes();
BuiltClassList RegisterPostEffectTypes();
BuiltClassList RegisterGeneratorTypes();
BuiltClassList RegisterInputTypes();
BuiltClassList RegisterVideoTypes();
BuiltClassList RegisterRaytraceTypes();
BuiltClassList RegisterFieldTypes();
BuiltClassList RegisterMeshingTypes();
BuiltClassList RegisterScriptingTypes();

// Every family's list, gathered once.
const BuiltClassList* GetFamilyTypeLists(size_t& count);

// A new node of the class (one reference), or null when no family builds it.
FXBase::Node* CreateBuiltNode(const char* className);

} // namespace Tessarine::FwdFX
