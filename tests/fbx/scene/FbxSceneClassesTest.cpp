// Every class the library builds is created by class id alone through a manager, with its own C++ class: the
// creation routines are filled in by the library's class lists, not by the object files a program happens to link.

#include <gtest/gtest.h>

#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/writer/FbxExporter.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxCameraStereo.h"
#include "sdk/fbx/scene/FbxCameraSwitcher.h"
#include "sdk/fbx/scene/FbxCollection.h"
#include "sdk/fbx/scene/FbxDisplayLayer.h"
#include "sdk/fbx/scene/FbxDocument.h"
#include "sdk/fbx/scene/FbxDocumentInfo.h"
#include "sdk/fbx/scene/FbxGlobalSettings.h"
#include "sdk/fbx/scene/FbxLight.h"
#include "sdk/fbx/scene/FbxMarker.h"
#include "sdk/fbx/scene/FbxMediaClip.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxNodeAttribute.h"
#include "sdk/fbx/scene/FbxNull.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxSelectionSet.h"
#include "sdk/fbx/scene/FbxSkeleton.h"
#include "sdk/fbx/scene/FbxThumbnail.h"

using namespace Tessarine::fbx;

namespace {

// A null object or one of another class answers false, and a class derived from T passes too, so
// the test below also compares class ids. Each instantiation has the same signature, which lets
// the table hold them as plain function pointers.
template <typename T>
bool ClassesMadeAs(const FbxObject* object)
{
    return dynamic_cast<const T*>(object) != nullptr;
}

// Ties together three independent ways to name one class: its registered name, its row in the
// class records and its C++ type.
struct ClassesRow {
    const char* name;
    FbxClassRow row;
    bool (*madeAs)(const FbxObject*);
};

// The three columns of a row must agree. A name paired with the wrong row fails the id comparison,
// and a wrong template argument fails the cast check, unless it names a base of the class.
const ClassesRow kClassesRows[] = {
        {"FbxIOBase", FbxClassRow::IOBase, &ClassesMadeAs<FbxIOBase>},
        {"FbxImporter", FbxClassRow::Importer, &ClassesMadeAs<FbxImporter>},
        {"FbxExporter", FbxClassRow::Exporter, &ClassesMadeAs<FbxExporter>},
        {"FbxIOSettings", FbxClassRow::IOSettings, &ClassesMadeAs<FbxIOSettings>},
        {"FbxAnimLayer", FbxClassRow::AnimLayer, &ClassesMadeAs<FbxAnimLayer>},
        {"FbxCamera", FbxClassRow::Camera, &ClassesMadeAs<FbxCamera>},
        {"FbxCameraStereo", FbxClassRow::CameraStereo, &ClassesMadeAs<FbxCameraStereo>},
        {"FbxCameraSwitcher", FbxClassRow::CameraSwitcher, &ClassesMadeAs<FbxCameraSwitcher>},
        {"FbxCollection", FbxClassRow::Collection, &ClassesMadeAs<FbxCollection>},
        {"FbxCollectionExclusive", FbxClassRow::CollectionExclusive, &ClassesMadeAs<FbxCollectionExclusive>},
        {"FbxDisplayLayer", FbxClassRow::DisplayLayer, &ClassesMadeAs<FbxDisplayLayer>},
        {"FbxAudioLayer", FbxClassRow::AudioLayer, &ClassesMadeAs<FbxAudioLayer>},
        {"FbxDocument", FbxClassRow::Document, &ClassesMadeAs<FbxDocument>},
        {"FbxDocumentInfo", FbxClassRow::DocumentInfo, &ClassesMadeAs<FbxDocumentInfo>},
        {"FbxGlobalSettings", FbxClassRow::GlobalSettings, &ClassesMadeAs<FbxGlobalSettings>},
        {"FbxLight", FbxClassRow::Light, &ClassesMadeAs<FbxLight>},
        {"FbxMarker", FbxClassRow::Marker, &ClassesMadeAs<FbxMarker>},
        {"FbxAudio", FbxClassRow::Audio, &ClassesMadeAs<FbxAudio>},
        {"FbxVideo", FbxClassRow::Video, &ClassesMadeAs<FbxVideo>},
        {"FbxNode", FbxClassRow::Node, &ClassesMadeAs<FbxNode>},
        {"FbxNodeAttribute", FbxClassRow::NodeAttribute, &ClassesMadeAs<FbxNodeAttribute>},
        {"FbxNull", FbxClassRow::Null, &ClassesMadeAs<FbxNull>},
        {"FbxScene", FbxClassRow::Scene, &ClassesMadeAs<FbxScene>},
        {"FbxSelectionNode", FbxClassRow::SelectionNode, &ClassesMadeAs<FbxSelectionNode>},
        {"FbxSelectionSet", FbxClassRow::SelectionSet, &ClassesMadeAs<FbxSelectionSet>},
        {"FbxSkeleton", FbxClassRow::Skeleton, &ClassesMadeAs<FbxSkeleton>},
        {"FbxThumbnail", FbxClassRow::Thumbnail, &ClassesMadeAs<FbxThumbnail>},
};

TEST(FbxSceneClasses, EveryBuiltClassIsCreatedByClassIdAlone)
{
    FbxManager* manager = FbxManager::Create();
    ASSERT_NE(manager, nullptr);
    for (const ClassesRow& row : kClassesRows) {
        SCOPED_TRACE(row.name);
        // The lookup by name must work before anything is created, so an invalid id ends the test
        // here instead of being passed on to CreateObject.
        const FbxClassHandle id = manager->FindClassByName(row.name);
        ASSERT_TRUE(id.IsValid());
        EXPECT_EQ(id, FbxRegisteredClassId(row.row));
        // Nothing in this test installs a creation routine, so a null one means the library's own
        // lists left this class out.
        EXPECT_NE(FbxRegisteredClassAllocator(row.row), nullptr);
        FbxObject* object = manager->CreateObject(id, "made by id");
        ASSERT_NE(object, nullptr);
        // The cast proves that the object was built by its own C++ class and not merely by a base
        // class carrying the right id.
        EXPECT_TRUE(row.madeAs(object));
        // GetClassId is virtual, so this catches a class that is built correctly but still answers
        // its parent's id because it lacks an override.
        EXPECT_EQ(object->GetClassId(), id);
        object->Destroy();
    }
    manager->Destroy();
}

// An attribute answering the camera's type code without being a camera.
class ClassesFakeCamera : public FbxNodeAttribute {
public:
    // Static because the id belongs to the class, and assigned at run time because it exists only
    // once the class is registered with a manager. The getter test fills it before creating an
    // object; until then GetClassId answers a default-constructed handle.
    static inline FbxClassHandle sClassId;
    ClassesFakeCamera(FbxManager* manager, const char* name) : FbxNodeAttribute(manager, name) {}
    FbxClassHandle GetClassId() const override { return sClassId; }
    // A getter that trusted this code alone would cast the object to a class it is not. The test
    // therefore expects every typed getter to answer null for it.
    int32_t GetAttributeType() const override { return static_cast<int32_t>(FbxAttributeType::Camera); }
};

// Which typed getter of a node answers the node's default attribute.
enum ClassesGetter { GetsNull, GetsMarker, GetsSkeleton, GetsCamera, GetsStereo, GetsSwitcher, GetsLight, GetterCount };

// Answers an untyped address so that getters with different return types can be compared in one
// loop. The address is that of the object as the getter's own return type sees it, which the
// expected values below have to match.
const void* ClassesTypedAnswer(FbxNode& node, int getter)
{
    // Calling through a const reference selects the const overloads of the camera and light
    // getters.
    const FbxNode& constNode = node;
    switch (getter) {
    case GetsNull:
        return node.GetNull();
    case GetsMarker:
        return node.GetMarker();
    case GetsSkeleton:
        return node.GetSkeleton();
    case GetsCamera: {
        // The const getter answers the same (a disagreement answers the node, which no row expects).
        const void* answer = node.GetCamera();
        return answer == static_cast<const void*>(constNode.GetCamera()) ? answer : &node;
    }
    case GetsStereo:
        return node.GetCameraStereo();
    case GetsSwitcher:
        return node.GetCameraSwitcher();
    case GetsLight: {
        const void* answer = node.GetLight();
        // As with the camera, the node's own address marks a disagreement: it is neither null nor
        // the attribute, so the comparison fails in each row.
        return answer == static_cast<const void*>(constNode.GetLight()) ? answer : &node;
    }
    default:
        return nullptr;
    }
}

// Tries each of the nine attribute classes against all seven getters, 63 checks in all. In the
// FbxLight row, for example, GetsLight must answer the attribute and the other six getters must
// answer null.
TEST(FbxSceneClasses, TypedAttributeGettersAnswerOnlyTheirOwnClass)
{
    FbxManager* manager = FbxManager::Create();
    ASSERT_NE(manager, nullptr);
    // Registration has to come before the loop, which finds the class by this name. Its parent is
    // FbxNodeAttribute, matching the C++ base, so the cast of the created object below holds for
    // it too.
    ClassesFakeCamera::sClassId = manager->RegisterClass("ClassesFakeCamera", FbxNodeAttribute::StaticClassId(),
                                                         &FbxObject::AllocateObject<ClassesFakeCamera>);
    const struct {
        const char* className;
        // GetterCount works as "none" because the getter loop stops below it: the comparison with
        // row.getter is then never true and null is expected throughout.
        int getter; // GetterCount: none
    } rows[] = {
            {"FbxNull", GetsNull},     {"FbxMarker", GetsMarker},          {"FbxSkeleton", GetsSkeleton},
            {"FbxCamera", GetsCamera}, {"FbxCameraStereo", GetsStereo},    {"FbxCameraSwitcher", GetsSwitcher},
            {"FbxLight", GetsLight},   {"ClassesFakeCamera", GetterCount}, {"FbxNodeAttribute", GetterCount},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.className);
        // A fresh node for each row keeps the attribute of an earlier row from answering a getter.
        FbxNode* node = FbxNode::Create(manager, "holder");
        // This cast is unchecked, so only classes derived from FbxNodeAttribute may be listed in
        // rows. A failed creation stays null through the cast and is caught by the next assertion.
        auto* attribute = static_cast<FbxNodeAttribute*>(
                manager->CreateObject(manager->FindClassByName(row.className), "attribute"));
        ASSERT_TRUE(node && attribute);
        ASSERT_TRUE(node->AddNodeAttribute(attribute));
        for (int getter = 0; getter < GetterCount; ++getter) {
            SCOPED_TRACE(getter);
            // The object answered is the attribute itself, seen as its own class.
            const void* expected = getter == row.getter ? static_cast<const void*>(attribute) : nullptr;
            // Converting to void* drops the type, so the expected address must first pass through
            // the class the getter returns. Under a different base layout the two addresses could
            // differ for the same object.
            if (getter == row.getter && getter == GetsCamera) expected = static_cast<FbxCamera*>(attribute);
            if (getter == row.getter && getter == GetsStereo) expected = static_cast<FbxCameraStereo*>(attribute);
            if (getter == row.getter && getter == GetsLight) expected = static_cast<FbxLight*>(attribute);
            EXPECT_EQ(ClassesTypedAnswer(*node, getter), expected);
        }
    }
    manager->Destroy();
}

} // namespace
