#pragma once
// Object classes of the FBX object tests: a plain object whose class id is the
// one its test registered. One class per tag type (a Base may be another test
// class, for a derived class).

#include "sdk/fbx/core/FbxClassHandle.h"
#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxObject.h"

template <typename Tag, typename Base = Tessarine::fbx::FbxObject>
class FbxTestClass : public Base {
public:
    static inline Tessarine::fbx::FbxClassHandle sClassId;

    FbxTestClass(Tessarine::fbx::FbxManager* manager, const char* name) : Base(manager, name) {}
    Tessarine::fbx::FbxClassHandle GetClassId() const override { return sClassId; }
};

// A stand-in for a registered class that is built later: a plain object
// answering that class's id.
template <Tessarine::fbx::FbxClassRow Row>
class FbxTestStandIn : public Tessarine::fbx::FbxObject {
public:
    FbxTestStandIn(Tessarine::fbx::FbxManager* manager, const char* name) : FbxObject(manager, name) {}
    Tessarine::fbx::FbxClassHandle GetClassId() const override { return Tessarine::fbx::FbxRegisteredClassId(Row); }
};
