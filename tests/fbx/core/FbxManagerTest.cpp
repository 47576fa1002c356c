// The manager and its registries: every registered class by name with its parent chain, file type, subtype and
// name prefix; the file-type map; the data types and their older names; two managers sharing the registries; the
// object lists under a lock; destruction of everything a manager holds.

#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxFormatRegistry.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxMemory.h"
#include "sdk/fbx/core/FbxNameSymbol.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/core/FbxStream.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxValueType.h"
#include "sdk/fbx/core/FbxXml.h"

#include "FbxTestClass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <utility>
#include <vector>

using namespace Tessarine::fbx;

namespace {

// One manager for the length of a scope.
class ManagerScope {
public:
    ManagerScope() : mManager(FbxManager::Create()) {}
    ~ManagerScope()
    {
        // Reset leaves null behind, and there is then nothing more to destroy.
        if (mManager) mManager->Destroy();
    }
    // Two scopes with the same manager would destroy it twice.
    ManagerScope(const ManagerScope&) = delete;
    ManagerScope& operator=(const ManagerScope&) = delete;
    FbxManager* operator->() const { return mManager; }
    FbxManager* Get() const { return mManager; }
    // Ends the manager before the scope does, for tests that look at the state left afterwards. It
    // needs a manager that is still alive, so it can be called once.
    void Reset()
    {
        mManager->Destroy();
        mManager = nullptr;
    }

private:
    FbxManager* mManager;
};

// What one registered class is expected to report. The texts are never null: an empty one means
// that the class has no such value, and the tests rely on that when they read the first character.
struct ManagerClassRow {
    const char* name;
    // Empty for the root class alone, which ends the walks up the parents.
    const char* parent;
    const char* fileType;
    const char* fileSubType;
    // The class's own prefix. When it is empty, the expected one is worked out from the parents by
    // ManagerExpectedPrefix.
    const char* prefix;
    bool isAbstract;
};

// In registration order: the position of a row is also its FbxClassRow value. The order also
// decides lookups by file type, because some classes share a type and subtype, such as the three
// with "Material" and an empty subtype. A new class therefore belongs at its registered position,
// not just anywhere.
const ManagerClassRow kManagerClassRows[] = {
        {"FbxObject", "", "Object", "", "", false},
        {"FbxThumbnail", "FbxObject", "Thumbnail", "", "Thumbnail::", false},
        {"FbxDocumentInfo", "FbxObject", "SceneInfo", "", "", false},
        {"FbxGeometryWeightedMap", "FbxObject", "GeometryWeightedMap", "", "GeometryWeightedMap::", false},
        {"FbxPose", "FbxObject", "Pose", "", "Pose::", false},
        {"FbxControlSetPlug", "FbxObject", "ControlSetPlug", "ControlSetPlug", "ControlSetPlug::", false},
        {"FbxCharacterPose", "FbxObject", "Pose", "CharacterPose", "Pose::", false},
        {"FbxIOSettings", "FbxObject", "", "", "", false},
        {"FbxCache", "FbxObject", "Cache", "", "Cache::", false},
        {"FbxGlobalSettings", "FbxObject", "GlobalSettings", "", "", false},
        {"FbxIOBase", "FbxObject", "", "", "", false},
        {"FbxEnvironment", "FbxObject", "KFbxEnvironment", "", "KFbxEnvironment::", false},
        {"FbxObjectMetaData", "FbxObject", "ObjectMetaData", "ObjectMetaData", "ObjectMetaData::", false},
        {"FbxCollection", "FbxObject", "Collection", "", "Collection::", false},
        {"FbxCollectionExclusive", "FbxCollection", "CollectionExclusive", "", "CollectionExclusive::", false},
        {"FbxDocument", "FbxCollection", "Document", "", "Document::", false},
        {"FbxScene", "FbxDocument", "Scene", "", "Scene::", false},
        {"FbxLibrary", "FbxDocument", "", "", "", false},
        {"FbxContainer", "FbxObject", "Container", "Container", "Container::", false},
        {"FbxContainerTemplate", "FbxObject", "Container", "ContainerTemplate", "", false},
        {"FbxSceneReference", "FbxObject", "SceneReference", "SceneReference", "SceneReference::", false},
        {"FbxSelectionSet", "FbxCollection", "Collection", "SelectionSet", "SelectionSet::", false},
        {"FbxSelectionNode", "FbxObject", "SelectionNode", "", "SelectionNode::", false},
        {"FbxDisplayLayer", "FbxCollectionExclusive", "CollectionExclusive", "DisplayLayer", "DisplayLayer::", false},
        {"FbxMediaClip", "FbxObject", "", "", "", true},
        {"FbxAudioLayer", "FbxCollection", "AudioLayer", "", "AudioLayer::", false},
        {"FbxAudio", "FbxMediaClip", "Audio", "Clip", "Audio::", false},
        {"FbxAnimStack", "FbxCollection", "AnimationStack", "", "AnimStack::", false},
        {"FbxAnimLayer", "FbxCollection", "AnimationLayer", "", "AnimLayer::", false},
        {"FbxAnimCurveNode", "FbxObject", "AnimationCurveNode", "", "AnimCurveNode::", false},
        {"FbxAnimCurveBase", "FbxObject", "", "", "", true},
        {"FbxAnimCurve", "FbxAnimCurveBase", "AnimationCurve", "", "AnimCurve::", true},
        {"FbxAnimCurveKFCurve", "FbxAnimCurve", "AnimationCurve", "", "AnimCurve::", false},
        {"FbxAnimEvaluator", "FbxObject", "", "", "AnimEvaluator::", true},
        {"FbxAnimEvalClassic", "FbxAnimEvaluator", "AnimationEvaluator", "", "", false},
        {"FbxImporter", "FbxIOBase", "", "", "", false},
        {"FbxExporter", "FbxIOBase", "", "", "", false},
        {"FbxNode", "FbxObject", "Model", "", "Model::", false},
        {"FbxGenericNode", "FbxObject", "GenericNode", "GenericNode", "", false},
        {"FbxDeformer", "FbxObject", "Deformer", "", "Deformer::", false},
        {"FbxSubDeformer", "FbxObject", "SubDeformer", "", "SubDeformer::", false},
        {"FbxConstraint", "FbxObject", "Constraint", "Constraint", "Constraint::", false},
        {"FbxVideo", "FbxMediaClip", "Video", "Clip", "Video::", false},
        {"FbxSurfaceMaterial", "FbxObject", "Material", "", "Material::", false},
        {"FbxNodeAttribute", "FbxObject", "NodeAttribute", "NodeAttribute", "NodeAttribute::", false},
        {"FbxSkin", "FbxDeformer", "Deformer", "Skin", "", false},
        {"FbxBlendShape", "FbxDeformer", "Deformer", "BlendShape", "", false},
        {"FbxVertexCacheDeformer", "FbxDeformer", "Deformer", "VertexCacheDeformer", "", false},
        {"FbxCluster", "FbxSubDeformer", "Deformer", "Cluster", "", false},
        {"FbxBlendShapeChannel", "FbxSubDeformer", "Deformer", "BlendShapeChannel", "", false},
        {"FbxConstraintAim", "FbxConstraint", "Constraint", "Aim", "", false},
        {"FbxConstraintParent", "FbxConstraint", "Constraint", "Parent-Child", "", false},
        {"FbxConstraintPosition", "FbxConstraint", "Constraint", "Position From Positions", "", false},
        {"FbxConstraintRotation", "FbxConstraint", "Constraint", "Rotation From Rotations", "", false},
        {"FbxConstraintScale", "FbxConstraint", "Constraint", "Scale From Scales", "", false},
        {"FbxCharacter", "FbxConstraint", "Constraint", "Character", "", false},
        {"FbxConstraintSingleChainIK", "FbxConstraint", "Constraint", "Single Chain IK", "", false},
        {"FbxConstraintCustom", "FbxConstraint", "Constraint", "Custom", "", false},
        {"FbxCachedEffect", "FbxNodeAttribute", "", "", "", false},
        {"FbxLODGroup", "FbxNodeAttribute", "NodeAttribute", "LodGroup", "", false},
        {"FbxNull", "FbxNodeAttribute", "NodeAttribute", "Null", "", false},
        {"FbxMarker", "FbxNodeAttribute", "", "", "", false},
        {"FbxCamera", "FbxNodeAttribute", "NodeAttribute", "Camera", "", false},
        {"FbxCameraStereo", "FbxCamera", "NodeAttribute", "CameraStereo", "", false},
        {"FbxCameraSwitcher", "FbxNodeAttribute", "NodeAttribute", "CameraSwitcher", "", false},
        {"FbxLight", "FbxNodeAttribute", "NodeAttribute", "Light", "", false},
        {"FbxSkeleton", "FbxNodeAttribute", "", "", "", false},
        {"FbxOpticalReference", "FbxNodeAttribute", "NodeAttribute", "Optical", "", false},
        {"FbxLayerContainer", "FbxNodeAttribute", "", "", "", false},
        {"FbxGeometryBase", "FbxLayerContainer", "Geometry", "", "Geometry::", false},
        {"FbxShape", "FbxGeometryBase", "Geometry", "Shape", "", false},
        {"FbxGeometry", "FbxGeometryBase", "", "", "", false},
        {"FbxMesh", "FbxGeometry", "Geometry", "Mesh", "", false},
        {"FbxPatch", "FbxGeometry", "Geometry", "Patch", "", false},
        {"FbxNurbs", "FbxGeometry", "Geometry", "Nurb", "", false},
        {"FbxNurbsSurface", "FbxGeometry", "Geometry", "NurbsSurface", "", false},
        {"FbxNurbsCurve", "FbxGeometry", "Geometry", "NurbsCurve", "", false},
        {"FbxLine", "FbxGeometry", "Geometry", "Line", "", false},
        {"FbxTrimNurbsSurface", "FbxGeometry", "Geometry", "TrimNurbsSurface", "", false},
        {"FbxBoundary", "FbxGeometry", "Geometry", "Boundary", "", false},
        {"FbxProceduralGeometry", "FbxGeometry", "Geometry", "", "", false},
        {"FbxSubDiv", "FbxGeometry", "Geometry", "Subdiv", "", false},
        {"FbxImplementation", "FbxObject", "Implementation", "", "Implementation::", false},
        {"FbxBindingTableBase", "FbxObject", "", "", "", true},
        {"FbxBindingTable", "FbxBindingTableBase", "BindingTable", "", "BindingTable::", false},
        {"FbxBindingOperator", "FbxBindingTableBase", "BindingOperator", "", "BindingOperator::", false},
        {"FbxTexture", "FbxObject", "", "", "", false},
        {"FbxFileTexture", "FbxTexture", "Texture", "", "Texture::", false},
        {"FbxLayeredTexture", "FbxTexture", "LayeredTexture", "", "LayeredTexture::", false},
        {"FbxProceduralTexture", "FbxTexture", "ProceduralTexture", "", "ProceduralTexture::", false},
        {"FbxSurfaceLambert", "FbxSurfaceMaterial", "Material", "", "", false},
        {"FbxSurfacePhong", "FbxSurfaceLambert", "Material", "", "", false},
        {"FbxCameraManipulator", "FbxObject", "", "", "", false},
        {"FbxProcessor", "FbxObject", "", "", "", false},
        {"FbxProcessorXRefCopy", "FbxProcessor", "", "", "", false},
        {"FbxProcessorXRefCopyUserLibrary", "FbxProcessorXRefCopy", "", "", "", false},
        {"FbxProcessorShaderDependency", "FbxProcessor", "", "", "", false},
        {"FbxExternalFileCollector", "FbxProcessor", "", "", "", false},
};

// A data type's name and the number its GetType returns. Several names can share a number, as
// "Vector", "Color" and "Translation" do with 14, so the number does not identify a type.
struct ManagerTypeRow {
    const char* name;
    int32_t basicType;
};

// In the order of FbxDataTypeIndex, since the test compares row i with DataTypeAt(i). Names are
// looked up without regard to case, so two rows must not differ in case alone.
const ManagerTypeRow kManagerTypeRows[] = {
        {"Byte", 1},
        {"UByte", 2},
        {"Short", 3},
        {"UShort", 4},
        {"UInteger", 5},
        {"LongLong", 6},
        {"ULongLong", 7},
        {"HalfFloat", 8},
        {"Bool", 9},
        {"Integer", 10},
        {"Float", 11},
        {"Number", 12},
        {"Vector2", 13},
        {"Vector", 14},
        {"Vector4", 15},
        {"Matrix", 16},
        {"Enum", 17},
        {"stringlist", -17},
        {"Time", 19},
        {"TimeCode", 14},
        {"Reference", 20},
        {"KString", 18},
        {"charptr", 18},
        {"Action", 9},
        {"event", 0},
        {"Compound", 0},
        {"Blob", 21},
        {"Distance", 22},
        {"DateTime", 23},
        {"Color", 14},
        {"ColorAndAlpha", 15},
        {"object", 20},
        {"ReferenceProperty", 20},
        {"Real", 12},
        {"Translation", 14},
        {"Rotation", 14},
        {"Scaling", 14},
        {"Quaternion", 15},
        {"Lcl Translation", 14},
        {"Lcl Rotation", 14},
        {"Lcl Scaling", 14},
        {"Lcl Quaternion", 15},
        {"Matrix Transformation", 16},
        {"Matrix Translation", 16},
        {"Matrix Rotation", 16},
        {"Matrix Scaling", 16},
        {"Emissive", 14},
        {"EmissiveFactor", 12},
        {"Ambient", 14},
        {"AmbientFactor", 12},
        {"Diffuse", 14},
        {"DiffuseFactor", 12},
        {"NormalMap", 14},
        {"Bump", 12},
        {"Transparent", 14},
        {"TransparencyFactor", 12},
        {"Specular", 14},
        {"SpecularFactor", 12},
        {"Shininess", 12},
        {"Reflection", 14},
        {"ReflectionFactor", 12},
        {"Displacement", 14},
        {"VectorDisplacement", 14},
        {"Unknown Factor", 12},
        {"Unknown texture", 14},
        {"Url", 18},
        {"XRefUrl", 18},
        {"LayerElementUndefined", 0},
        {"LayerElementNormal", 15},
        {"LayerElementBinormal", 15},
        {"LayerElementTangent", 15},
        {"LayerElementMaterial", 20},
        {"LayerElementTexture", 20},
        {"LayerElementPolygonGroup", 10},
        {"LayerElementUV", 13},
        {"LayerElementVertexColor", 15},
        {"LayerElementSmoothing", 10},
        {"LayerElementCrease", 12},
        {"LayerElementHole", 9},
        {"LayerElementUserData", 20},
        {"LayerElementVisibility", 9},
        {"Intensity", 12},
        {"Cone angle", 12},
        {"Fog", 12},
        {"Shape", 12},
        {"FieldOfView", 12},
        {"FieldOfViewX", 12},
        {"FieldOfViewY", 12},
        {"OpticalCenterX", 12},
        {"OpticalCenterY", 12},
        {"Roll", 12},
        {"Camera Index", 10},
        {"TimeWarp", 12},
        {"Visibility", 12},
        {"Visibility Inheritance", 9},
        {"Translation UV", 14},
        {"Scaling UV", 14},
        {"TextureRotation", 14},
        {"HSB", 14},
        {"Orientation", 14},
        {"Look at", 14},
        {"Occlusion", 12},
        {"Weight", 12},
        {"IK Reach Translation", 12},
        {"IK Reach Rotation", 12},
        {"Presets", 17},
        {"Statistics", 18},
        {"Units", 18},
        {"Warning", 18},
        {"Web", 18},
        {"TextLine", 18},
        {"Alias", 17},
};

// The older name comes first and the current one second. Both have to lead to the same type
// object.
const std::pair<const char*, const char*> kManagerTypeAliases[] = {
        {"bool", "Bool"},        {"int", "Integer"},        {"ColorRGB", "Color"},   {"ColorRGBA", "ColorAndAlpha"},
        {"KTime", "Time"},       {"KTimeCode", "TimeCode"}, {"enum", "Enum"},        {"double", "Number"},
        {"Vector2D", "Vector2"}, {"Vector3D", "Vector"},    {"Vector4D", "Vector4"}, {"float", "Float"},
        {"matrix4x4", "Matrix"},
};

// Finds a row by exact name. Gives null for an unknown name and for the empty parent of the root
// class.
const ManagerClassRow* ManagerFindRow(const std::string& name)
{
    for (const ManagerClassRow& row : kManagerClassRows) {
        if (name == row.name) return &row;
    }
    return nullptr;
}

// The prefix a writer uses: the class's own, else the first one up the parents.
std::string ManagerExpectedPrefix(const ManagerClassRow* row)
{
    // Starts with the class itself and climbs while the prefix is empty and there is a parent.
    // "FbxSurfacePhong" passes "FbxSurfaceLambert" and stops at "FbxSurfaceMaterial" with
    // "Material::". "FbxIOSettings" climbs to "FbxObject", finds no prefix there either and gives
    // an empty text.
    const ManagerClassRow* at = row;
    while (at && !*at->prefix && *at->parent) at = ManagerFindRow(at->parent);
    // The row is null if a parent named in the table has no row of its own.
    return at ? at->prefix : "";
}

// Compares the registry with the table in both directions: the counts must agree, and each row
// must be found by name, by position and by file type.
TEST(FbxManagerClasses, EveryRegisteredClassByName)
{
    ManagerScope manager;
    // The loop below runs to 98, so the table must have exactly that many rows before it is
    // indexed.
    ASSERT_EQ(sizeof(kManagerClassRows) / sizeof(kManagerClassRows[0]), 98u);
    EXPECT_EQ(manager->ClassCount(), 98);
    // The first class registered for a file type and subtype is the one found by them.
    std::map<std::pair<std::string, std::string>, std::string> firstByFileType;
    for (const ManagerClassRow& row : kManagerClassRows) {
        // emplace keeps an entry that is already there. For "Material" with an empty subtype
        // "FbxSurfaceMaterial" stays, and the Lambert and Phong rows that follow change nothing.
        if (*row.fileType) firstByFileType.emplace(std::make_pair(row.fileType, row.fileSubType), row.name);
    }
    for (int i = 0; i < 98; ++i) {
        const ManagerClassRow& row = kManagerClassRows[i];
        SCOPED_TRACE(row.name);
        const FbxClassHandle handle = manager->FindClassByName(row.name);
        ASSERT_TRUE(handle.IsValid());
        // Ties the row number to the registered class: a class inserted out of order would shift
        // the ones after it and fail here.
        EXPECT_EQ(handle, FbxRegisteredClassId(static_cast<FbxClassRow>(i)));
        EXPECT_STREQ(handle.GetName(), row.name);
        // The root has no parent, and the handle returned for it gives an empty name, so this line
        // needs no special case.
        EXPECT_STREQ(handle.GetParent().GetName(), row.parent);
        EXPECT_STREQ(handle.GetFbxFileTypeName(false), row.fileType);
        EXPECT_STREQ(handle.GetFbxFileSubTypeName(), row.fileSubType);
        EXPECT_EQ(handle.GetObjectTypePrefix(), ManagerExpectedPrefix(&row));
        EXPECT_TRUE(handle.Is(FbxObject::StaticClassId()));
        // The whole parent chain, up to "FbxObject".
        FbxClassHandle up = handle;
        // Climbs the table and the registry side by side. Each handle on the way must have the
        // expected name, and the class must count as derived from it.
        for (const ManagerClassRow* expected = &row; expected;
             expected = *expected->parent ? ManagerFindRow(expected->parent) : nullptr) {
            ASSERT_TRUE(up.IsValid());
            EXPECT_STREQ(up.GetName(), expected->name);
            EXPECT_TRUE(handle.Is(up));
            up = up.GetParent();
        }
        // One step above "FbxObject" the handle must be invalid, which shows that the real chain
        // is no longer than the one in the table.
        EXPECT_FALSE(up.IsValid());
        if (*row.fileType) {
            // The entry exists, since the first loop stored one for every row that has a file
            // type.
            const std::string& first = firstByFileType[std::make_pair(row.fileType, row.fileSubType)];
            EXPECT_STREQ(manager->FindClassByFbxType(row.fileType, row.fileSubType).GetName(), first.c_str());
        }
        // Abstract classes and classes without a creation routine create nothing.
        if (row.isAbstract) {
            // The name can be looked up like any other, but asking for an object gives null.
            EXPECT_EQ(manager->CreateObject(handle, "x"), nullptr);
        }
    }
}

TEST(FbxManagerClasses, LookUpsAndOrder)
{
    ManagerScope manager;
    EXPECT_STREQ(manager->FindClassByFbxType("Geometry", "Mesh").GetName(), "FbxMesh");
    EXPECT_STREQ(manager->FindClassByFbxType("Constraint", "Parent-Child").GetName(), "FbxConstraintParent");
    EXPECT_STREQ(manager->FindClassByFbxType("NodeAttribute", "LodGroup").GetName(), "FbxLODGroup");
    // "FbxAnimCurve" and "FbxAnimCurveKFCurve" share this file type, and the one registered first
    // is found. A null subtype counts as an empty one.
    EXPECT_STREQ(manager->FindClassByFbxType("AnimationCurve", "").GetName(), "FbxAnimCurve");
    EXPECT_STREQ(manager->FindClassByFbxType("AnimationCurve", nullptr).GetName(), "FbxAnimCurve");
    EXPECT_STREQ(manager->FindClassByFbxType("Material", "").GetName(), "FbxSurfaceMaterial");
    // File types and class names are matched with case, unlike the names of data types.
    EXPECT_FALSE(manager->FindClassByFbxType("Geometry", "mesh").IsValid());
    EXPECT_FALSE(manager->FindClassByFbxType(nullptr, nullptr).IsValid());
    EXPECT_FALSE(manager->FindClassByName("fbxmesh").IsValid());
    EXPECT_FALSE(manager->FindClassByName(nullptr).IsValid());
    // Inherited from "FbxDeformer", because "FbxSkin" has no prefix of its own.
    EXPECT_STREQ(manager->FindClassByName("FbxSkin").GetObjectTypePrefix(), "Deformer::");
    EXPECT_STREQ(manager->FindClassByName("FbxIOSettings").GetObjectTypePrefix(), "");
    // Is follows the whole chain, here by way of "FbxSurfaceLambert". It works upward only: the
    // base is not one of its derived classes, as the last line of this group shows.
    EXPECT_TRUE(manager->FindClassByName("FbxSurfacePhong").Is(manager->FindClassByName("FbxSurfaceMaterial")));
    EXPECT_TRUE(manager->FindClassByName("FbxScene").Is(manager->FindClassByName("FbxCollection")));
    EXPECT_FALSE(FbxObject::StaticClassId().Is(manager->FindClassByName("FbxScene")));

    // NextClass walks the classes in byte order of their names.
    std::vector<std::string> names;
    // An invalid handle asks for the first class, and an invalid handle comes back after the last
    // one.
    for (FbxClassHandle at = manager->NextClass(FbxClassHandle()); at.IsValid(); at = manager->NextClass(at)) {
        names.emplace_back(at.GetName());
    }
    ASSERT_EQ(names.size(), 98u);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}

// A class of the test: counts its live objects.
int gManagerThingsAlive = 0;
// Filled in by each test that registers the class. The registration ends with the last manager, so
// a handle from an earlier test must not be used again.
FbxClassHandle gManagerThingClass;

// A minimal class derived from FbxObject. The constructor and destructor keep the counter, so a
// test can tell whether an object was destroyed, not merely taken off a list.
class ManagerThing : public FbxObject {
public:
    ManagerThing(FbxManager* manager, const char* name) : FbxObject(manager, name) { ++gManagerThingsAlive; }
    ~ManagerThing() override { --gManagerThingsAlive; }
    // Reads the global because the class gets its handle at run time, from RegisterClass.
    FbxClassHandle GetClassId() const override { return gManagerThingClass; }

    // The creation routine handed to RegisterClass. The manager calls it when it is asked for an
    // object of this class.
    static FbxObject* Allocate(FbxManager* manager, const char* name, const FbxObject* cloneSource)
    {
        return AllocateObject<ManagerThing>(manager, name, cloneSource);
    }
};

// Creates through the manager, and so through the registered routine. The class must be registered
// with a live manager first. A null container leaves the object outside any other.
FbxObject* ManagerNewThing(FbxManager* manager, const char* name, FbxObject* container = nullptr)
{
    return manager->CreateObject(gManagerThingClass, name, container);
}

// Registration and its reversal: a class cannot go before its subclasses, and it takes its objects
// along when it goes.
TEST(FbxManagerClasses, RegisterAndUnregister)
{
    ManagerScope manager;
    gManagerThingClass = manager->RegisterClass("ManagerThing", FbxObject::StaticClassId(), ManagerThing::Allocate,
                                                "ManagerThingType", "Sub");
    ASSERT_TRUE(gManagerThingClass.IsValid());
    // The 98 built-in classes and this one.
    EXPECT_EQ(manager->ClassCount(), 99);
    EXPECT_EQ(manager->FindClassByFbxType("ManagerThingType", "Sub"), gManagerThingClass);
    // A name is registered once.
    EXPECT_FALSE(manager->RegisterClass("ManagerThing", FbxObject::StaticClassId(), nullptr).IsValid());
    // A class may be registered without a creation routine. This one is here as a subclass and
    // never makes an object.
    FbxClassHandle child = manager->RegisterClass("ManagerThingChild", gManagerThingClass, nullptr);
    ASSERT_TRUE(child.IsValid());

    ManagerNewThing(manager.Get(), "a");
    ManagerNewThing(manager.Get(), "b");
    // Of another class, so it has to survive the unregistering below.
    FbxObject* plain = FbxObject::Create(manager.Get(), "plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(gManagerThingsAlive, 2);

    // Its subclass keeps it registered.
    EXPECT_FALSE(manager->UnregisterClass(gManagerThingClass));
    EXPECT_TRUE(manager->UnregisterClass(child));
    // The handle held by the test turns invalid by itself, so handles refer to the registration
    // and do not copy it.
    EXPECT_FALSE(child.IsValid());
    EXPECT_TRUE(manager->UnregisterClass(gManagerThingClass));
    // Unregistering destroyed the objects "a" and "b", since they could not live on without their
    // class. The plain object is the one left.
    EXPECT_EQ(gManagerThingsAlive, 0);
    EXPECT_EQ(manager->ObjectCount(), 1);
    EXPECT_EQ(manager->ObjectAt(0), plain);
    EXPECT_FALSE(manager->FindClassByName("ManagerThing").IsValid());
    // The file type entry has to go with the name, or a lookup would lead to a class that is gone.
    EXPECT_FALSE(manager->FindClassByFbxType("ManagerThingType", "Sub").IsValid());
    EXPECT_EQ(manager->ClassCount(), 98);
}

TEST(FbxManagerDataTypes, EveryTypeAndOlderName)
{
    ManagerScope manager;
    ASSERT_EQ(FbxManager::DataTypeCount(), 112);
    for (int i = 0; i < 112; ++i) {
        const ManagerTypeRow& row = kManagerTypeRows[i];
        SCOPED_TRACE(row.name);
        const FbxValueType* type = FbxManager::GetDataTypeFromName(row.name);
        ASSERT_NE(type, nullptr);
        EXPECT_TRUE(type->IsValid());
        // The same object is expected by name and by position, not just an equal one.
        EXPECT_EQ(type, FbxManager::DataTypeAt(i));
        EXPECT_EQ(*type, FbxDataTypeHandle(static_cast<FbxDataTypeIndex>(i)));
        EXPECT_EQ(type->GetType(), row.basicType);
        EXPECT_STREQ(type->GetName(), row.name);
    }
    for (const auto& [oldName, name] : kManagerTypeAliases) {
        // Compares pointers: an older name is another way to the same type and not a copy of it.
        EXPECT_EQ(FbxManager::GetDataTypeFromName(oldName), FbxManager::GetDataTypeFromName(name)) << oldName;
    }
    EXPECT_STREQ(FbxManager::GetDataTypeFromName("BOOL")->GetName(), "Bool");
    EXPECT_STREQ(FbxManager::GetDataTypeFromName("lcl TRANSLATION")->GetName(), "Lcl Translation");
    // Older names match with case only.
    EXPECT_FALSE(FbxManager::GetDataTypeFromName("Double")->IsValid());
    EXPECT_FALSE(FbxManager::GetDataTypeFromName(nullptr)->IsValid());
    // An unknown or null name gives the shared undefined type instead of a null pointer, so the
    // result can be used without a check. DataTypeAt is different and gives null outside its
    // range.
    EXPECT_EQ(FbxManager::GetDataTypeFromName("nothing"), &FbxUndefinedDataTypeHandle());
    EXPECT_STREQ(FbxManager::DataTypeAt(16)->GetName(), "Enum");
    EXPECT_EQ(FbxManager::DataTypeAt(112), nullptr);
    EXPECT_EQ(FbxManager::DataTypeAt(-1), nullptr);
    // Both rows have the number 18, yet they are separate types: equality goes by definition and
    // not by number.
    EXPECT_NE(*FbxManager::GetDataTypeFromName("KString"), *FbxManager::GetDataTypeFromName("charptr"));
    EXPECT_EQ(FbxManager::GetDataTypeFromName("TimeCode")->GetType(), 14);

    // A known name gives a new, unregistered type; a new name is registered.
    FbxValueType again = manager->CreateDataType("Bool", 9);
    EXPECT_TRUE(again.IsValid());
    EXPECT_NE(again, *FbxManager::GetDataTypeFromName("Bool"));
    EXPECT_EQ(FbxManager::DataTypeCount(), 112);
    // Nothing in the registry refers to this definition, so the test that asked for it has to
    // release it.
    again.DestroyDefinition();
    const FbxValueType added = manager->CreateDataType("ManagerTestType", 12);
    EXPECT_EQ(FbxManager::DataTypeCount(), 113);
    // Once registered, the name is found in any case, like the built-in ones.
    EXPECT_EQ(*FbxManager::GetDataTypeFromName("managertesttype"), added);
}

// The first manager fills the shared registries, further ones use them, and the last one to go
// empties them. The test walks through none, one, two, one, none and one manager.
TEST(FbxManagerLifetime, TwoManagersShareTheRegistries)
{
    // The checks that follow describe the state without any manager, so one left over from another
    // test would spoil them.
    ASSERT_EQ(FbxManager::LiveManagerCount(), 0);
    EXPECT_FALSE(FbxObject::StaticClassId().IsValid());
    EXPECT_FALSE(FbxRegisteredClassId(FbxClassRow::Mesh).IsValid());
    EXPECT_FALSE(FbxDataTypeHandle(FbxDataTypeIndex::Bool).IsValid());
    EXPECT_EQ(FbxManager::DataTypeCount(), 0);
    EXPECT_EQ(FbxManager::FirstManager(), nullptr);

    EXPECT_FALSE(FbxNameSymbol::HasPool());
    EXPECT_EQ(GetTempFilePeripheral(), nullptr);
    ManagerScope first;
    EXPECT_EQ(FbxManager::FirstManager(), first.Get());
    EXPECT_TRUE(FbxNameSymbol::HasPool());
    // Kept to show that the second manager reuses this object and that it outlives the first.
    FbxTempFilePeripheral* tempFile = GetTempFilePeripheral();
    ASSERT_NE(tempFile, nullptr);
    EXPECT_NE(GetNullPeripheral(), nullptr);
    const FbxClassHandle mesh = first->FindClassByName("FbxMesh");
    ASSERT_TRUE(mesh.IsValid());
    ManagerScope second;
    EXPECT_EQ(FbxManager::LiveManagerCount(), 2);
    EXPECT_EQ(FbxManager::FirstManager(), first.Get());
    EXPECT_EQ(GetTempFilePeripheral(), tempFile);
    // Both managers return the same handle, as there is one registration for both and not one
    // each.
    EXPECT_EQ(second->FindClassByName("FbxMesh"), mesh);
    EXPECT_EQ(second->FindClassByFbxType("Geometry", "Mesh"), mesh);
    EXPECT_EQ(second->ClassCount(), 98);
    EXPECT_EQ(FbxManager::DataTypeCount(), 112);
    // Formats are not shared: each manager has a registry of its own, filled with the same 15
    // readers.
    EXPECT_NE(first->GetFormatRegistry(), second->GetFormatRegistry());
    EXPECT_EQ(second->GetFormatRegistry()->ReaderCount(), 15);

    // The module state the last manager releases: the query factory, the XML library's parser state and the default
    // peripherals.
    const FbxObjectQuery meshes = FbxObjectQuery::ObjectType(mesh);
    xmlNodePtr root = FbxXmlReadMemory("<x/>", 0, nullptr);
    ASSERT_NE(root, nullptr);
    // The document goes now, but the parser state set up by reading it remains until the last
    // manager goes.
    FbxXmlFreeDocumentOf(root);
    FbxObject* kept = FbxObject::Create(second.Get(), "kept");
    // The manager that did the registering goes first. Everything shared must stay, because the
    // second one still needs it.
    first.Reset();
    EXPECT_TRUE(FbxQueryFactory::Exists());
    EXPECT_TRUE(FbxXmlHoldsGlobalState());
    EXPECT_EQ(GetTempFilePeripheral(), tempFile);
    EXPECT_NE(GetNullPeripheral(), nullptr);
    // The second manager does not move up to be the first one: the pointer is simply cleared.
    EXPECT_EQ(FbxManager::FirstManager(), nullptr);
    EXPECT_EQ(second->FindClassByName("FbxMesh"), mesh);
    EXPECT_EQ(FbxManager::DataTypeCount(), 112);
    EXPECT_TRUE(FbxObject::StaticClassId().IsValid());
    EXPECT_STREQ(kept->GetName(), "kept");
    // Creating an object needs the class registry and the name pool, so this shows that both still
    // work.
    FbxObject* later = FbxObject::Create(second.Get(), "later");
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(second->ObjectCount(), 2);

    EXPECT_TRUE(FbxNameSymbol::HasPool());
    second.Reset();
    EXPECT_EQ(FbxManager::LiveManagerCount(), 0);
    EXPECT_FALSE(FbxQueryFactory::Exists());
    EXPECT_FALSE(FbxXmlHoldsGlobalState());
    EXPECT_EQ(GetTempFilePeripheral(), nullptr);
    EXPECT_EQ(GetNullPeripheral(), nullptr);
    // The query belongs to the test and remains usable after the factory is gone.
    EXPECT_FALSE(meshes.IsEmpty());
    EXPECT_FALSE(FbxNameSymbol::HasPool());
    // Checks every row, because a class left out of the clean-up would keep a handle to a
    // registration that has ended.
    for (int row = 0; row < FbxRegisteredClassCount; ++row) {
        EXPECT_FALSE(FbxRegisteredClassId(static_cast<FbxClassRow>(row)).IsValid()) << row;
    }
    for (int index = 0; index < FbxDataTypeCount; ++index) {
        EXPECT_FALSE(FbxDataTypeHandle(static_cast<FbxDataTypeIndex>(index)).IsValid()) << index;
    }
    EXPECT_FALSE(FbxObject::StaticClassId().IsValid());
    EXPECT_FALSE(FbxRegisteredClassId(FbxClassRow::Mesh).IsValid());
    EXPECT_FALSE(FbxDataTypeHandle(FbxDataTypeIndex::Bool).IsValid());
    EXPECT_EQ(FbxManager::DataTypeCount(), 0);

    // A later first manager registers everything again.
    ManagerScope third;
    // Registration is not a one-time step of the process: the emptied registries are filled again
    // with the same counts.
    EXPECT_EQ(third->ClassCount(), 98);
    EXPECT_NE(GetTempFilePeripheral(), nullptr);
    EXPECT_EQ(FbxManager::DataTypeCount(), 112);
    EXPECT_TRUE(FbxRegisteredClassId(FbxClassRow::Mesh).IsValid());
}

// Destroying the manager has to reach each object exactly once, even when the objects are
// connected in a circle.
TEST(FbxManagerLifetime, DestroyingTheManagerDestroysEveryObject)
{
    FbxManager* manager = FbxManager::Create();
    gManagerThingClass = manager->RegisterClass("ManagerThing", FbxObject::StaticClassId(), ManagerThing::Allocate);
    FbxObject* container = ManagerNewThing(manager, "container");
    std::vector<FbxObject*> things;
    // The ten with an odd number go into the container, the others stand alone.
    for (int i = 0; i < 20; ++i) things.push_back(ManagerNewThing(manager, "thing", i % 2 ? container : nullptr));
    // A loop of connections and a chain.
    for (int i = 0; i < 5; ++i) things[i]->RootProperty().ConnectSrcObject(things[(i + 1) % 5]);
    // Things 5 to 19 form a chain in which each has the next one as its source. The five before
    // them form a ring, so no order of destruction starts at a free end.
    for (int i = 5; i < 19; ++i) things[i]->RootProperty().ConnectSrcObject(things[i + 1]);
    FbxObject::Create(manager, "plain");
    // Twenty things and the container, which is of the same class. The plain object makes the 22
    // below.
    EXPECT_EQ(gManagerThingsAlive, 21);
    EXPECT_EQ(manager->ObjectCount(), 22);
    manager->Destroy();
    EXPECT_EQ(gManagerThingsAlive, 0);
    // Teardown may be suspended while the manager clears up. Left on, the switch would change how
    // objects of a later manager are destroyed.
    EXPECT_FALSE(FbxObject::IsTeardownSuspended());
}

// An object destroyed alone while teardown is suspended (as a character pose is by DestroyAllExceptSystem) leaves
// its peers holding nothing of it: they are used and destroyed afterwards.
TEST(FbxManagerObjects, ObjectDestroyedWithTeardownSuspendedLeavesItsPeersClean)
{
    ManagerScope manager;
    FbxObject* gone = FbxObject::Create(manager.Get(), "gone");
    FbxObject* source = FbxObject::Create(manager.Get(), "source");
    FbxObject* destination = FbxObject::Create(manager.Get(), "destination");
    ASSERT_TRUE(gone->RootProperty().ConnectSrcObject(source));
    // Puts "gone" in the middle, with a source on one side and a destination on the other, so both
    // directions of its links have to be cleared.
    ASSERT_TRUE(destination->RootProperty().ConnectSrcObject(gone));
    ASSERT_TRUE(destination->RootProperty().ConnectSrcObject(source));
    EXPECT_EQ(destination->RootProperty().GetSrcObject(0), gone);
    EXPECT_EQ(source->RootProperty().GetDstObjectCount(), 2);

    // The switch is static and shared by all objects, so the former value is saved and put back
    // instead of assuming false.
    const bool suspended = FbxObject::IsTeardownSuspended();
    FbxObject::SetTeardownSuspended(true);
    gone->Destroy();
    FbxObject::SetTeardownSuspended(suspended);

    // Of the destinations "gone" and "destination" the second is left. A leftover link would point
    // to a destroyed object.
    EXPECT_EQ(source->RootProperty().GetDstObjectCount(), 1);
    EXPECT_EQ(source->RootProperty().GetDstObject(0), destination);
    // The list closes up: "source" moves from position 1 to 0.
    EXPECT_EQ(destination->RootProperty().GetSrcObjectCount(), 1);
    EXPECT_EQ(destination->RootProperty().GetSrcObject(0), source);
    // Connecting and disconnecting go through the lists that "gone" was taken from, so they would
    // fail on leftovers that the counts do not show.
    FbxObject* late = FbxObject::Create(manager.Get(), "late");
    EXPECT_TRUE(destination->RootProperty().ConnectSrcObject(late));
    EXPECT_TRUE(destination->RootProperty().DisconnectSrcObject(source));
    EXPECT_EQ(destination->RootProperty().GetSrcObject(0), late);
    source->Destroy();
    destination->Destroy();
    // Destroying a destination must clear the link in its source too, this time with teardown
    // running normally.
    EXPECT_EQ(late->RootProperty().GetDstObjectCount(), 0);
}

TEST(FbxManagerObjects, BulkDestructionOfManyObjects)
{
    FbxManager* manager = FbxManager::Create();
    gManagerThingClass = manager->RegisterClass("ManagerThing", FbxObject::StaticClassId(), ManagerThing::Allocate);
    constexpr int kCount = 20000;
    FbxObject* container = FbxObject::Create(manager, "container");
    // System objects are spared by DestroyAllExceptSystem. The container has to remain so that its
    // source list can be counted.
    container->SetObjectFlags(FbxObject::FlagSystem, true);
    for (int i = 0; i < kCount; ++i) {
        FbxObject* object = ManagerNewThing(manager, "thing", i % 3 == 0 ? container : nullptr);
        // Marks i = 0, 1000, 2000 and so on up to 19000, which makes 20 objects.
        if (i % 1000 == 0) object->SetObjectFlags(FbxObject::FlagSystem, true);
    }
    manager->DestroyAllExceptSystem();
    EXPECT_EQ(gManagerThingsAlive, kCount / 1000);
    // The 20 marked things and the container.
    EXPECT_EQ(manager->ObjectCount(), kCount / 1000 + 1);
    // Survivors inside the container have an i that divides by both 1000 and 3: 0, 3000 and so on
    // up to 18000, which are 7. The formula gives (20 + 2) / 3 = 7 in whole numbers.
    EXPECT_EQ(container->RootProperty().GetSrcCount(), (kCount / 1000 + 2) / 3);
    // After the bulk removal the list is in order of address. std::less is used because it orders
    // any two pointers, which the plain operator does not promise.
    EXPECT_EQ(manager->ObjectAt(0), std::min(manager->ObjectAt(0), manager->ObjectAt(1), std::less<FbxObject*>()));
    // Fills the lists again, so that the manager's own destruction also starts from a list that
    // has been through a bulk removal.
    for (int i = 0; i < kCount; ++i) ManagerNewThing(manager, "thing", i % 2 ? container : nullptr);
    manager->Destroy();
    EXPECT_EQ(gManagerThingsAlive, 0);
}

// Removing objects one at a time and destroying the manager cost time in proportion to what the manager holds:
// 100,000 objects of one class (so every object's table instantiates the same class template), a sixth of them
// (all kept past the removals) inside a container.
TEST(FbxManagerObjects, ManyObjectsGoInLinearTime)
{
    FbxManager* manager = FbxManager::Create();
    ASSERT_NE(manager, nullptr);
    constexpr int kCount = 100000;
    gManagerThingClass = manager->RegisterClass("ManagerThing", FbxObject::StaticClassId(), ManagerThing::Allocate);
    FbxObject* container = FbxObject::Create(manager, "container");
    std::vector<FbxObject*> made;
    // Starts at 1, so the container and 99,999 things make kCount objects. Thing number i is
    // stored at made[i - 1], which the later index sums depend on.
    for (int i = 1; i < kCount; ++i)
        made.push_back(ManagerNewThing(manager, "thing", i % 6 == 0 ? container : nullptr));
    ASSERT_EQ(manager->ObjectCount(), kCount);

    // Every other object, first to last: the rest keep their order.
    auto start = std::chrono::steady_clock::now();
    // Even positions hold the odd-numbered things, 50,000 of them. The things in the container
    // have numbers that divide by 6, so they are even and none is removed here.
    for (size_t i = 0; i < made.size(); i += 2) made[i]->Destroy();
    const double removals = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(manager->ObjectCount(), kCount / 2);
    EXPECT_EQ(manager->ObjectAt(0), container);
    bool ordered = true;
    // Position 0 is the container, and after it come made[1], made[3], made[5] and so on. The
    // result is gathered in one flag, so a failure is not reported thousands of times.
    for (int i = 1; i < manager->ObjectCount(); ++i) ordered = ordered && manager->ObjectAt(i) == made[2 * i - 1];
    EXPECT_TRUE(ordered);
    // A generous limit in seconds for linear work. Searching or shifting the whole list at each
    // removal would grow with the square of the count.
    EXPECT_LT(removals, 0.5);

    // Then those inside the container, one by one from the last: its source list empties from the end.
    const int inside = container->RootProperty().GetSrcCount();
    // The numbers 6, 12 and so on up to 99,996 are 16,666, the same as 100,000 / 6 in whole
    // numbers.
    EXPECT_EQ(inside, kCount / 6);
    start = std::chrono::steady_clock::now();
    // The index is unsigned, so it is tested and then lowered in the condition. A loop with i >= 0
    // would never end.
    for (size_t i = made.size(); i-- > 0;)
        if ((i + 1) % 6 == 0) made[i]->Destroy();
    const double containedRemovals = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(container->RootProperty().GetSrcCount(), 0);
    // 50,000 less 16,666 leaves 33,334 for the teardown measured next.
    EXPECT_EQ(manager->ObjectCount(), kCount / 2 - inside);
    EXPECT_LT(containedRemovals, 0.5);

    start = std::chrono::steady_clock::now();
    manager->Destroy();
    const double teardown = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(teardown, 0.5);
    EXPECT_EQ(FbxManager::LiveManagerCount(), 0);
    EXPECT_EQ(gManagerThingsAlive, 0);
}

// Removals leave holes that reads never see: counts, positions and appends after removals.
TEST(FbxManagerObjects, RemovalsKeepTheOrderOfTheRest)
{
    ManagerScope manager;
    std::vector<FbxObject*> made;
    for (int i = 0; i < 10; ++i) made.push_back(FbxObject::Create(manager.Get(), "x"));
    made[1]->Destroy();
    made[3]->Destroy();
    EXPECT_EQ(manager->ObjectCount(), 8);
    // With 1 and 3 gone the list reads 0, 2, 4, 5, 6, 7, 8, 9, so position 1 is made[2] and
    // position 7 is made[9].
    EXPECT_EQ(manager->ObjectAt(1), made[2]);
    EXPECT_EQ(manager->ObjectAt(7), made[9]);
    // Eight objects remain, and the position after the last gives null, even though ten were once
    // listed.
    EXPECT_EQ(manager->ObjectAt(8), nullptr);
    // Takes out the last entry just before an append: the new object has to come right after
    // made[8].
    made[9]->Destroy();
    FbxObject* added = FbxObject::Create(manager.Get(), "added");
    const std::vector<FbxObject*> expected = {made[0], made[2], made[4], made[5], made[6], made[7], made[8], added};
    std::vector<FbxObject*> listed;
    for (int i = 0; i < manager->ObjectCount(); ++i) listed.push_back(manager->ObjectAt(i));
    EXPECT_EQ(listed, expected);
    // More holes than entries close at once; the survivors stay removable.
    for (int i : {0, 2, 4, 5, 6}) made[static_cast<size_t>(i)]->Destroy();
    // What is left is made[7], made[8] and "added".
    EXPECT_EQ(manager->ObjectCount(), 3);
    // Removing after the holes have closed needs the new position of each entry. An old one would
    // take out the wrong object or none.
    made[8]->Destroy();
    added->Destroy();
    EXPECT_EQ(manager->ObjectCount(), 1);
    EXPECT_EQ(manager->ObjectAt(0), made[7]);
}

TEST(FbxManagerObjects, CreationAndContainers)
{
    ManagerScope manager;
    // An invalid class and an abstract one both give null instead of an object.
    EXPECT_EQ(manager->CreateObject(FbxClassHandle(), "none"), nullptr);
    EXPECT_EQ(manager->CreateObject(manager->FindClassByName("FbxMediaClip"), "clip"), nullptr);
    // The manager's own objects: its three libraries, the system and user ones inside the root one, all marked as
    // system objects, and its default evaluator. Libraries are documents.
    FbxObject* root = manager->RootLibrary();
    FbxObject* system = manager->SystemLibrary();
    FbxObject* user = manager->UserLibrary();
    ASSERT_TRUE(root && system && user);
    // The names are compared to the letter, including the three spaces inside the last one.
    const std::pair<FbxObject*, const char*> libraries[] = {
            {root, "Fbx Libraries"}, {system, "Fbx System Libraries"}, {user, "Fbx User   Libraries"}};
    for (const auto& [library, name] : libraries) {
        EXPECT_STREQ(library->GetName(), name);
        EXPECT_TRUE(library->Is(FbxRegisteredClassId(FbxClassRow::Library)));
        // This flag is what keeps the libraries when everything else is cleared at the end of the
        // test.
        EXPECT_TRUE(library->GetObjectFlags(FbxObject::FlagSystem));
    }
    EXPECT_TRUE(root->RootProperty().IsConnectedSrcObject(system));
    EXPECT_TRUE(root->RootProperty().IsConnectedSrcObject(user));
    // Documents have a list of their own and are not part of ObjectCount, which is why the count
    // below is 1 with three libraries present.
    EXPECT_EQ(manager->DocumentCount(), 3);
    EXPECT_EQ(manager->DocumentAt(0), root);
    EXPECT_EQ(manager->DocumentAt(3), nullptr);
    // Made when first asked for: tests that never ask for it do not find it in their object
    // counts.
    FbxObject* evaluator = manager->GetDefaultEvaluator();
    ASSERT_NE(evaluator, nullptr);
    EXPECT_EQ(manager->ObjectCount(), 1);

    FbxObject* container = manager->CreateObject(FbxObject::StaticClassId(), "container");
    ASSERT_NE(container, nullptr);
    // Naming a container connects the new object to it as a source, which the check on the root
    // properties confirms.
    FbxObject* inside = manager->CreateObject(FbxObject::StaticClassId(), "inside", container);
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(inside->GetRuntimeClassId(), FbxObject::StaticClassId());
    EXPECT_EQ(inside->GetManager(), manager.Get());
    EXPECT_TRUE(container->RootProperty().IsConnectedSrc(inside->RootProperty()));
    // The evaluator, the container and the object inside it.
    EXPECT_EQ(manager->ObjectCount(), 3);
    EXPECT_EQ(manager->DocumentCount(), 3);
    EXPECT_EQ(manager->ObjectAt(3), nullptr);
    // A destroyed settings object is forgotten.
    manager->SetIOSettings(reinterpret_cast<FbxIOSettings*>(inside));
    EXPECT_EQ(manager->GetIOSettings(), reinterpret_cast<FbxIOSettings*>(inside));
    inside->Destroy();
    // The manager holds a plain pointer here. If destruction did not clear it, GetIOSettings would
    // return an object that no longer exists.
    EXPECT_EQ(manager->GetIOSettings(), nullptr);
    EXPECT_EQ(manager->ObjectCount(), 2);
    EXPECT_EQ(manager->ObjectAt(0), evaluator);
    EXPECT_EQ(manager->ObjectAt(1), container);

    // Clearing everything but the system objects keeps the libraries and the evaluator.
    manager->DestroyAllExceptSystem();
    // The container is gone, while the three libraries and the evaluator are the same objects as
    // before.
    EXPECT_EQ(manager->DocumentCount(), 3);
    EXPECT_EQ(manager->ObjectCount(), 1);
    EXPECT_EQ(manager->ObjectAt(0), evaluator);
    EXPECT_EQ(manager->RootLibrary(), root);
    EXPECT_EQ(manager->SystemLibrary(), system);
    EXPECT_EQ(manager->UserLibrary(), user);
}

TEST(FbxManagerObjects, LockedRemovalsWaitForTheUnlock)
{
    ManagerScope manager;
    std::vector<FbxObject*> objects;
    for (int i = 0; i < 10; ++i) objects.push_back(FbxObject::Create(manager.Get(), "o"));
    manager->LockRegistry();
    // Taken twice, so that the unlock below happens while a lock is still held.
    manager->LockRegistry();
    for (int i : {2, 5, 7}) objects[i]->Destroy();
    // Under the lock the count stays at 10, so that code walking the list by position is not upset
    // by the removals.
    EXPECT_EQ(manager->ObjectCount(), 10);
    manager->UnlockRegistry();
    // One unlock carries out the waiting removals, 10 less 3, although the lock was taken twice.
    EXPECT_EQ(manager->ObjectCount(), 7);
    std::vector<FbxObject*> listed;
    for (int i = 0; i < manager->ObjectCount(); ++i) listed.push_back(manager->ObjectAt(i));
    // Carrying out the removals leaves the list in order of address, not of creation, so the
    // expected list is sorted the same way.
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end(), std::less<FbxObject*>()));
    std::vector<FbxObject*> expected;
    for (int i : {0, 1, 3, 4, 6, 8, 9}) expected.push_back(objects[i]);
    std::sort(expected.begin(), expected.end(), std::less<FbxObject*>());
    EXPECT_EQ(listed, expected);

    // Registered again while its removal waits: listed once after the unlock.
    FbxObject* again = objects[0];
    manager->UnregisterObject(again);
    // The new registration has to cancel the waiting removal. Otherwise the object would be
    // missing after the unlock, or listed twice if it were simply added.
    EXPECT_TRUE(manager->RegisterObject(again));
    manager->UnlockRegistry();
    manager->UnlockRegistry();
    EXPECT_EQ(manager->ObjectCount(), 7);
    int seen = 0;
    // Adds 1 for each place where the object is listed, so both a loss and a double entry are
    // noticed.
    for (int i = 0; i < manager->ObjectCount(); ++i) seen += manager->ObjectAt(i) == again;
    EXPECT_EQ(seen, 1);

    // Destroying a manager that is still locked destroys each object once.
    manager->LockRegistry();
    objects[1]->Destroy();
}

TEST(FbxManagerObjects, SystemObjectsAndClasses)
{
    ManagerScope manager;
    gManagerThingClass = manager->RegisterClass("ManagerThing", FbxObject::StaticClassId(), ManagerThing::Allocate);
    FbxObject* system = FbxObject::Create(manager.Get(), "system");
    system->SetObjectFlags(FbxObject::FlagSystem, true);
    FbxObject* reference = ManagerNewThing(manager.Get(), "reference");
    EXPECT_TRUE(manager->AddSceneReference(reference));
    // Adding a scene reference marks the object as a system object, and so it survives the
    // clearing below.
    EXPECT_TRUE(reference->GetObjectFlags(FbxObject::FlagSystem));
    EXPECT_EQ(manager->SceneReferenceCount(), 1);
    EXPECT_EQ(manager->SceneReferenceAt(0), reference);
    // Put inside a system object on purpose: the flag of a container does not protect what is in
    // it.
    for (int i = 0; i < 6; ++i) ManagerNewThing(manager.Get(), "thing", system);
    FbxObject::Create(manager.Get(), "plain");
    // Six things and the reference. The other two objects are plain and do not count here.
    EXPECT_EQ(gManagerThingsAlive, 7);

    // An invalid class matches nothing, rather than every object.
    manager->DestroyObjectsOfClass(FbxClassHandle());
    EXPECT_EQ(gManagerThingsAlive, 7);
    manager->DestroyAllExceptSystem();
    EXPECT_EQ(gManagerThingsAlive, 1);
    ASSERT_EQ(manager->ObjectCount(), 2);
    // The two survivors are listed by address, which varies between runs, so the smaller and the
    // larger pointer are compared instead of fixed positions.
    EXPECT_EQ(std::min(manager->ObjectAt(0), manager->ObjectAt(1), std::less<FbxObject*>()),
              std::min(system, reference, std::less<FbxObject*>()));
    EXPECT_EQ(std::max(manager->ObjectAt(0), manager->ObjectAt(1), std::less<FbxObject*>()),
              std::max(system, reference, std::less<FbxObject*>()));

    EXPECT_TRUE(manager->ClearSystemFlag(reference));
    EXPECT_FALSE(manager->ClearSystemFlag(nullptr));
    manager->DestroyObjectsOfClass(gManagerThingClass);
    EXPECT_EQ(gManagerThingsAlive, 0);
    // A destroyed scene reference leaves the manager's list.
    EXPECT_EQ(manager->SceneReferenceCount(), 0);
    EXPECT_EQ(manager->ObjectCount(), 1);
    // This object was never added as a scene reference, so there is nothing to remove.
    EXPECT_FALSE(manager->RemoveSceneReference(system));
}

// Installs a stand-in's creation routine for the length of a scope and puts the previous routine back after it.
template <FbxClassRow Row>
struct ManagerStandInScope {
    // The routine in force is saved in the initializer, which runs before the body replaces it.
    ManagerStandInScope() : former(FbxRegisteredClassAllocator(Row))
    {
        FbxSetRegisteredClassAllocator(Row, &FbxObject::AllocateObject<FbxTestStandIn<Row>>);
    }
    ~ManagerStandInScope() { FbxSetRegisteredClassAllocator(Row, former); }
    // A copy would put the former routine back a second time, possibly over one installed since
    // then.
    ManagerStandInScope(const ManagerStandInScope&) = delete;
    ManagerStandInScope& operator=(const ManagerStandInScope&) = delete;
    // May be null when the class had no routine, and null is then what gets put back.
    FbxAllocateCallback former;
};

// CanConnectByClass decides whether an object that is torn down takes a source along. Some pairs
// of classes have a fixed answer, and for the others the third argument is the answer.
TEST(FbxManagerServices, TeardownRulesBetweenClasses)
{
    ManagerScope manager;
    // These scopes are made after the manager, so the routines are put into classes that are
    // already registered.
    const ManagerStandInScope<FbxClassRow::Scene> scenes;
    const ManagerStandInScope<FbxClassRow::Node> nodes;
    const ManagerStandInScope<FbxClassRow::Mesh> meshes;
    const ManagerStandInScope<FbxClassRow::Skin> skins;
    const ManagerStandInScope<FbxClassRow::Cluster> clusters;
    // Creates through the registry, so the objects carry the real class handles that the rules
    // look at.
    auto make = [&](FbxClassRow row) { return manager->CreateObject(FbxRegisteredClassId(row), "x"); };
    FbxObject* scene = make(FbxClassRow::Scene);
    FbxObject* node = make(FbxClassRow::Node);
    FbxObject* other = make(FbxClassRow::Node);
    FbxObject* mesh = make(FbxClassRow::Mesh);
    FbxObject* skin = make(FbxClassRow::Skin);
    FbxObject* cluster = make(FbxClassRow::Cluster);
    FbxObject* plain = FbxObject::Create(manager.Get(), "plain");
    ASSERT_TRUE(scene && node && other && mesh && skin && cluster);
    // Reached by way of the geometry and layer container classes. It makes the mesh an attribute
    // of a node, which matters for the node and mesh pairs below.
    EXPECT_TRUE(mesh->Is(FbxRegisteredClassId(FbxClassRow::NodeAttribute)));

    // The object torn down comes first, its source second.
    EXPECT_TRUE(FbxManager::CanConnectByClass(scene, plain, false));
    // The same pair turned round gives the other answer: a plain object does not take a scene
    // along.
    EXPECT_FALSE(FbxManager::CanConnectByClass(plain, scene, false));
    EXPECT_TRUE(FbxManager::CanConnectByClass(mesh, skin, false));
    EXPECT_FALSE(FbxManager::CanConnectByClass(skin, mesh, false));
    EXPECT_TRUE(FbxManager::CanConnectByClass(skin, cluster, false));
    // There is no rule for a node and a plain object, so false and true simply come back as given.
    EXPECT_FALSE(FbxManager::CanConnectByClass(node, plain, false));
    EXPECT_TRUE(FbxManager::CanConnectByClass(node, plain, true));
    // Here the rule overrides the fallback: a node takes its mesh along, as long as no other node
    // uses it.
    EXPECT_TRUE(FbxManager::CanConnectByClass(node, mesh, false));
    // A mesh shared by two nodes stays, whatever the fallback.
    ASSERT_TRUE(node->RootProperty().ConnectSrcObject(mesh));
    ASSERT_TRUE(other->RootProperty().ConnectSrcObject(mesh));
    EXPECT_EQ(FbxManager::NodeDestinationCount(mesh), 2);
    // The mesh is a source of the node but not a node itself, so it does not count.
    EXPECT_EQ(FbxManager::NodeSourceCount(node), 0);
    EXPECT_FALSE(FbxManager::CanConnectByClass(node, mesh, true));

    // Destroying a scene takes its sources with it.
    // (The manager's three libraries are documents as well.)
    ASSERT_TRUE(scene->RootProperty().ConnectSrcObject(plain));
    // The three libraries and the scene.
    EXPECT_EQ(manager->DocumentCount(), 4);
    EXPECT_EQ(FbxManager::AsDocument(scene), scene);
    const int before = manager->ObjectCount();
    scene->Destroy(true);
    EXPECT_EQ(manager->DocumentCount(), 3);
    // Down by one for the plain object alone, because the scene was counted among the documents
    // and not here.
    EXPECT_EQ(manager->ObjectCount(), before - 1);
}

// A teardown asks about each source with the object torn down first: a scene takes a plain source along, while a
// plain object leaves its scene source alone, even without a recursive destroy.
TEST(FbxManagerServices, TeardownAsksWithTheDestroyedObjectFirst)
{
    ManagerScope manager;
    const ManagerStandInScope<FbxClassRow::Scene> scenes;
    FbxObject* scene = manager->CreateObject(FbxRegisteredClassId(FbxClassRow::Scene), "scene");
    FbxObject* plain = FbxObject::Create(manager.Get(), "plain");
    FbxObject* holder = FbxObject::Create(manager.Get(), "holder");
    FbxObject* sourceScene = manager->CreateObject(FbxRegisteredClassId(FbxClassRow::Scene), "source scene");
    ASSERT_TRUE(scene && plain && holder && sourceScene);
    ASSERT_TRUE(scene->RootProperty().ConnectSrcObject(plain));
    ASSERT_TRUE(holder->RootProperty().ConnectSrcObject(sourceScene));
    const int objects = manager->ObjectCount();
    const int documents = manager->DocumentCount();

    // Not recursive, yet the plain source goes too: the rule for a scene applies whatever is
    // passed here.
    scene->Destroy(false);
    EXPECT_EQ(manager->DocumentCount(), documents - 1);
    EXPECT_EQ(manager->ObjectCount(), objects - 1);
    // The counts alone would not tell which object went, so the list is searched for this one.
    for (int i = 0; i < manager->ObjectCount(); ++i) EXPECT_NE(manager->ObjectAt(i), plain);

    holder->Destroy(false);
    // The plain object and the holder are gone. The source scene is a document, so it would not
    // show in this number.
    EXPECT_EQ(manager->ObjectCount(), objects - 2);
    ASSERT_EQ(manager->DocumentCount(), documents - 1);
    EXPECT_EQ(manager->DocumentAt(manager->DocumentCount() - 1), sourceScene);
    // The scene stays but must have lost its link to the destroyed holder.
    EXPECT_EQ(sourceScene->RootProperty().GetDstCount(), 0);
}

TEST(FbxManagerServices, CreationRoutinesOutliveTheRegistration)
{
    {
        // Installed before any manager: the registration takes it.
        const ManagerStandInScope<FbxClassRow::Video> videos;
        // Declared after the scope above and so destroyed before it: the routine is in place for
        // the manager's whole life.
        ManagerScope manager;
        FbxObject* video = manager->CreateObject(manager->FindClassByName("FbxVideo"), "clip");
        ASSERT_NE(video, nullptr);
        // The file subtype registered for "FbxVideo", so the object is tied to the right class
        // even though a test routine made it.
        EXPECT_STREQ(video->GetTypeName(), "Clip");
        // An abstract class keeps none.
        const ManagerStandInScope<FbxClassRow::MediaClip> clips;
        // The routine was installed after registration, and the abstract class still creates
        // nothing.
        EXPECT_EQ(manager->CreateObject(manager->FindClassByName("FbxMediaClip"), "clip"), nullptr);
    }
    // The routine in force before the scope is back: the class's own, or none.
    ManagerScope manager;
    FbxObject* video = manager->CreateObject(manager->FindClassByName("FbxVideo"), "clip");
    // Whether the class has a routine of its own is left open: an object is expected exactly when
    // there is one.
    EXPECT_EQ(video != nullptr, FbxRegisteredClassAllocator(FbxClassRow::Video) != nullptr);
    // The test routine must no longer be in use. A null object passes as well, since the cast of
    // null gives null.
    EXPECT_EQ(dynamic_cast<FbxTestStandIn<FbxClassRow::Video>*>(video), nullptr);
}

TEST(FbxManagerServices, TextsAndNeutralServices)
{
    EXPECT_STREQ(FbxManager::GetVersionText(true), "2018.1.1 Release (246450)");
    EXPECT_STREQ(FbxManager::GetVersionText(false), "2018.1.1");
    int major = 0;
    int minor = 0;
    // Starts at -1 because the expected value is 0: this way the test can tell that the function
    // wrote it.
    int revision = -1;
    FbxManager::GetFileFormatVersion(major, minor, revision);
    EXPECT_EQ(major, 7);
    EXPECT_EQ(minor, 5);
    EXPECT_EQ(revision, 0);

    // The name is cut after its first "::" and the new prefix put in front, so "A::B::C" without a
    // prefix gives "B::C". A name without "::" just gets the prefix. If nothing follows the "::",
    // or the name is null, the result is empty, without the prefix.
    const struct {
        const char* prefix;
        const char* name;
        const char* expected;
    } cases[] = {
            {"Model::", "Geometry::Cube", "Model::Cube"}, {"", "Geometry::Cube", "Cube"}, {nullptr, "A::B::C", "B::C"},
            {"Model::", "Plain", "Model::Plain"},         {"Model::", "Geometry::", ""},  {"Model::", nullptr, ""},
    };
    for (const auto& row : cases) {
        // Old content has to be replaced in each case, including those that give an empty text.
        FbxText out("stale");
        FbxManager::ReplaceNamePrefix(out, row.prefix, row.name);
        EXPECT_STREQ(out.GetChars(), row.expected) << (row.name ? row.name : "(null)");
    }

    ManagerScope manager;
    FbxObject* a = FbxObject::Create(manager.Get(), "a");
    FbxObject* b = FbxObject::Create(manager.Get(), "b");
    // A missing object on either side is refused, even with the fallback set to true.
    EXPECT_FALSE(FbxManager::CanConnectByClass(nullptr, b, true));
    EXPECT_FALSE(FbxManager::CanConnectByClass(a, nullptr, true));
    // Two plain objects have no rule between them, so the fallback decides.
    EXPECT_TRUE(FbxManager::CanConnectByClass(a, b, true));
    EXPECT_FALSE(FbxManager::CanConnectByClass(a, b, false));
    EXPECT_EQ(FbxManager::AsDocument(a), nullptr);
    EXPECT_EQ(FbxManager::NodeDestinationCount(a), 0);
    // Without a translation the default text comes back, and without a default the key itself.
    EXPECT_STREQ(manager->Localize("key", "default"), "default");
    EXPECT_STREQ(manager->Localize("key"), "key");
    EXPECT_FALSE(manager->SelectLanguage("en"));
    // A file that does not exist is reported as a failure and adds nothing to the plugin list.
    EXPECT_FALSE(manager->LoadPluginFile("/nonexistent/plugin.so"));
    EXPECT_EQ(manager->PluginCount(), 0);
}

} // namespace
