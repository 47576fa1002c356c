/*
 * Holds three parallel tables indexed by FbxClassRow: the constant descriptions of the registered
 * classes, their class-id handles, and their allocate callbacks. The descriptions are fixed at
 * compile time, the handles stay null until a registration writes them through
 * FbxRegisteredClassId, and the callbacks are filled in on the first access to any of them. A
 * callback set later goes into the callback table, and also into the live class record if there is
 * one. Lookups index the tables directly, so a row value must be below FbxClassRow::Count.
 */
#include "sdk/fbx/core/FbxClassRecords.h"

#include "sdk/fbx/core/FbxObject.h"

#include <cstddef>

namespace Tessarine::fbx {

namespace {

// The parent column is a zero-based index into this table, one less than the number in the
// trailing comment: FbxScene names parent 15, which is the FbxDocument row marked 16. Each parent
// stands before its children, so one pass from the top always finds the parent already handled.
// Inserting a row shifts the later ones, so the parent indices that point past it and the
// FbxClassRow enumerators must be changed with it. Several rows share a file type and are told
// apart by subtype, as FbxPose and FbxCharacterPose are with "Pose".
const FbxClassRecordRow kClassRows[] = {
        {"FbxObject", -1, "Object", nullptr, nullptr, false},                                           // 1
        {"FbxThumbnail", 0, "Thumbnail", nullptr, "Thumbnail::", false},                                // 2
        {"FbxDocumentInfo", 0, "SceneInfo", nullptr, nullptr, false},                                   // 3
        {"FbxGeometryWeightedMap", 0, "GeometryWeightedMap", nullptr, "GeometryWeightedMap::", false},  // 4
        {"FbxPose", 0, "Pose", nullptr, "Pose::", false},                                               // 5
        {"FbxControlSetPlug", 0, "ControlSetPlug", "ControlSetPlug", "ControlSetPlug::", false},        // 6
        {"FbxCharacterPose", 0, "Pose", "CharacterPose", "Pose::", false},                              // 7
        {"FbxIOSettings", 0, nullptr, nullptr, nullptr, false},                                         // 8
        {"FbxCache", 0, "Cache", nullptr, "Cache::", false},                                            // 9
        {"FbxGlobalSettings", 0, "GlobalSettings", nullptr, nullptr, false},                            // 10
        {"FbxIOBase", 0, nullptr, nullptr, nullptr, false},                                             // 11
        {"FbxEnvironment", 0, "KFbxEnvironment", nullptr, "KFbxEnvironment::", false},                  // 12
        {"FbxObjectMetaData", 0, "ObjectMetaData", "ObjectMetaData", "ObjectMetaData::", false},        // 13
        {"FbxCollection", 0, "Collection", nullptr, "Collection::", false},                             // 14
        {"FbxCollectionExclusive", 13, "CollectionExclusive", nullptr, "CollectionExclusive::", false}, // 15
        {"FbxDocument", 13, "Document", nullptr, "Document::", false},                                  // 16
        {"FbxScene", 15, "Scene", nullptr, "Scene::", false},                                           // 17
        {"FbxLibrary", 15, nullptr, nullptr, nullptr, false},                                           // 18
        {"FbxContainer", 0, "Container", "Container", "Container::", false},                            // 19
        {"FbxContainerTemplate", 0, "Container", "ContainerTemplate", nullptr, false},                  // 20
        {"FbxSceneReference", 0, "SceneReference", "SceneReference", "SceneReference::", false},        // 21
        {"FbxSelectionSet", 13, "Collection", "SelectionSet", "SelectionSet::", false},                 // 22
        {"FbxSelectionNode", 0, "SelectionNode", nullptr, "SelectionNode::", false},                    // 23
        {"FbxDisplayLayer", 14, "CollectionExclusive", "DisplayLayer", "DisplayLayer::", false},        // 24
        {"FbxMediaClip", 0, nullptr, nullptr, nullptr, true},                                           // 25
        {"FbxAudioLayer", 13, "AudioLayer", nullptr, "AudioLayer::", false},                            // 26
        {"FbxAudio", 24, "Audio", "Clip", "Audio::", false},                                            // 27
        {"FbxAnimStack", 13, "AnimationStack", nullptr, "AnimStack::", false},                          // 28
        {"FbxAnimLayer", 13, "AnimationLayer", nullptr, "AnimLayer::", false},                          // 29
        {"FbxAnimCurveNode", 0, "AnimationCurveNode", nullptr, "AnimCurveNode::", false},               // 30
        {"FbxAnimCurveBase", 0, nullptr, nullptr, nullptr, true},                                       // 31
        {"FbxAnimCurve", 30, "AnimationCurve", nullptr, "AnimCurve::", true},                           // 32
        {"FbxAnimCurveKFCurve", 31, "AnimationCurve", nullptr, "AnimCurve::", false},                   // 33
        {"FbxAnimEvaluator", 0, nullptr, nullptr, "AnimEvaluator::", true},                             // 34
        {"FbxAnimEvalClassic", 33, "AnimationEvaluator", nullptr, nullptr, false},                      // 35
        {"FbxImporter", 10, nullptr, nullptr, nullptr, false},                                          // 36
        {"FbxExporter", 10, nullptr, nullptr, nullptr, false},                                          // 37
        {"FbxNode", 0, "Model", nullptr, "Model::", false},                                             // 38
        {"FbxGenericNode", 0, "GenericNode", "GenericNode", nullptr, false},                            // 39
        {"FbxDeformer", 0, "Deformer", nullptr, "Deformer::", false},                                   // 40
        {"FbxSubDeformer", 0, "SubDeformer", nullptr, "SubDeformer::", false},                          // 41
        {"FbxConstraint", 0, "Constraint", "Constraint", "Constraint::", false},                        // 42
        {"FbxVideo", 24, "Video", "Clip", "Video::", false},                                            // 43
        {"FbxSurfaceMaterial", 0, "Material", nullptr, "Material::", false},                            // 44
        {"FbxNodeAttribute", 0, "NodeAttribute", "NodeAttribute", "NodeAttribute::", false},            // 45
        {"FbxSkin", 39, "Deformer", "Skin", nullptr, false},                                            // 46
        {"FbxBlendShape", 39, "Deformer", "BlendShape", nullptr, false},                                // 47
        {"FbxVertexCacheDeformer", 39, "Deformer", "VertexCacheDeformer", nullptr, false},              // 48
        {"FbxCluster", 40, "Deformer", "Cluster", nullptr, false},                                      // 49
        {"FbxBlendShapeChannel", 40, "Deformer", "BlendShapeChannel", nullptr, false},                  // 50
        {"FbxConstraintAim", 41, "Constraint", "Aim", nullptr, false},                                  // 51
        {"FbxConstraintParent", 41, "Constraint", "Parent-Child", nullptr, false},                      // 52
        {"FbxConstraintPosition", 41, "Constraint", "Position From Positions", nullptr, false},         // 53
        {"FbxConstraintRotation", 41, "Constraint", "Rotation From Rotations", nullptr, false},         // 54
        {"FbxConstraintScale", 41, "Constraint", "Scale From Scales", nullptr, false},                  // 55
        {"FbxCharacter", 41, "Constraint", "Character", nullptr, false},                                // 56
        {"FbxConstraintSingleChainIK", 41, "Constraint", "Single Chain IK", nullptr, false},            // 57
        {"FbxConstraintCustom", 41, "Constraint", "Custom", nullptr, false},                            // 58
        {"FbxCachedEffect", 44, nullptr, nullptr, nullptr, false},                                      // 59
        {"FbxLODGroup", 44, "NodeAttribute", "LodGroup", nullptr, false},                               // 60
        {"FbxNull", 44, "NodeAttribute", "Null", nullptr, false},                                       // 61
        {"FbxMarker", 44, nullptr, nullptr, nullptr, false},                                            // 62
        {"FbxCamera", 44, "NodeAttribute", "Camera", nullptr, false},                                   // 63
        {"FbxCameraStereo", 62, "NodeAttribute", "CameraStereo", nullptr, false},                       // 64
        {"FbxCameraSwitcher", 44, "NodeAttribute", "CameraSwitcher", nullptr, false},                   // 65
        {"FbxLight", 44, "NodeAttribute", "Light", nullptr, false},                                     // 66
        {"FbxSkeleton", 44, nullptr, nullptr, nullptr, false},                                          // 67
        {"FbxOpticalReference", 44, "NodeAttribute", "Optical", nullptr, false},                        // 68
        {"FbxLayerContainer", 44, nullptr, nullptr, nullptr, false},                                    // 69
        {"FbxGeometryBase", 68, "Geometry", nullptr, "Geometry::", false},                              // 70
        {"FbxShape", 69, "Geometry", "Shape", nullptr, false},                                          // 71
        {"FbxGeometry", 69, nullptr, nullptr, nullptr, false},                                          // 72
        {"FbxMesh", 71, "Geometry", "Mesh", nullptr, false},                                            // 73
        {"FbxPatch", 71, "Geometry", "Patch", nullptr, false},                                          // 74
        {"FbxNurbs", 71, "Geometry", "Nurb", nullptr, false},                                           // 75
        {"FbxNurbsSurface", 71, "Geometry", "NurbsSurface", nullptr, false},                            // 76
        {"FbxNurbsCurve", 71, "Geometry", "NurbsCurve", nullptr, false},                                // 77
        {"FbxLine", 71, "Geometry", "Line", nullptr, false},                                            // 78
        {"FbxTrimNurbsSurface", 71, "Geometry", "TrimNurbsSurface", nullptr, false},                    // 79
        {"FbxBoundary", 71, "Geometry", "Boundary", nullptr, false},                                    // 80
        {"FbxProceduralGeometry", 71, "Geometry", nullptr, nullptr, false},                             // 81
        {"FbxSubDiv", 71, "Geometry", "Subdiv", nullptr, false},                                        // 82
        {"FbxImplementation", 0, "Implementation", nullptr, "Implementation::", false},                 // 83
        {"FbxBindingTableBase", 0, nullptr, nullptr, nullptr, true},                                    // 84
        {"FbxBindingTable", 83, "BindingTable", nullptr, "BindingTable::", false},                      // 85
        {"FbxBindingOperator", 83, "BindingOperator", nullptr, "BindingOperator::", false},             // 86
        {"FbxTexture", 0, nullptr, nullptr, nullptr, false},                                            // 87
        {"FbxFileTexture", 86, "Texture", nullptr, "Texture::", false},                                 // 88
        {"FbxLayeredTexture", 86, "LayeredTexture", nullptr, "LayeredTexture::", false},                // 89
        {"FbxProceduralTexture", 86, "ProceduralTexture", nullptr, "ProceduralTexture::", false},       // 90
        {"FbxSurfaceLambert", 43, "Material", nullptr, nullptr, false},                                 // 91
        {"FbxSurfacePhong", 90, "Material", nullptr, nullptr, false},                                   // 92
        {"FbxCameraManipulator", 0, nullptr, nullptr, nullptr, false},                                  // 93
        {"FbxProcessor", 0, nullptr, nullptr, nullptr, false},                                          // 94
        {"FbxProcessorXRefCopy", 93, nullptr, nullptr, nullptr, false},                                 // 95
        {"FbxProcessorXRefCopyUserLibrary", 94, nullptr, nullptr, nullptr, false},                      // 96
        {"FbxProcessorShaderDependency", 93, nullptr, nullptr, nullptr, false},                         // 97
        {"FbxExternalFileCollector", 93, nullptr, nullptr, nullptr, false},                             // 98
};

// Catches a row added to only one of the table and the enum. It compares lengths only: two rows
// swapped in one of them still compile, and then each of the two classes gets the other's
// description.
static_assert(sizeof(kClassRows) / sizeof(kClassRows[0]) == static_cast<size_t>(FbxClassRow::Count));

// The handles start null without any code having to run, so asking for a class id before
// registration gives a null handle and not an unset pointer.
FbxClassHandle gClassIds[FbxRegisteredClassCount];

// The callbacks of the library's own classes are filled in the first time any slot is read or written (the first
// manager's registration reads them all), whatever object files the program links.
FbxAllocateCallback* Allocators()
{
    // A function-local static runs its initialiser once, on the first call, even when several
    // threads arrive together. The install functions get the table as a parameter and must not
    // call the accessors of this file that reach Allocators(), because entering this initialiser
    // again while it runs is undefined behaviour.
    static FbxAllocateCallback* const allocators = [] {
        // The array is itself static, so the pointer returned by the lambda stays valid for the
        // rest of the process. The single initialiser fills slot 0, which is FbxClassRow::Object,
        // and the other slots start as null.
        static FbxAllocateCallback rows[FbxRegisteredClassCount] = {&FbxObject::Allocate};
        // Each call writes the slots of its own group of classes. A slot that none of them writes
        // stays null, and FbxClassHandle::Allocate then answers null for a record made with it. If
        // two calls wrote the same slot, the later one would win.
        FbxInstallCoreClassAllocators(rows);
        FbxInstallIOClassAllocators(rows);
        FbxInstallWriterClassAllocators(rows);
        FbxInstallSceneClassAllocators(rows);
        FbxInstallGeometryClassAllocators(rows);
        FbxInstallAnimationClassAllocators(rows);
        FbxInstallShadingClassAllocators(rows);
        FbxInstallEvalClassAllocators(rows);
        FbxInstallPoseClassAllocators(rows);
        FbxInstallConvClassAllocators(rows);
        FbxInstallSceneNamesClassAllocators(rows);
        FbxInstallBindClassAllocators(rows);
        FbxInstallCacheClassAllocators(rows);
        return rows;
    }();
    return allocators;
}

} // namespace

// Points at the first of FbxRegisteredClassCount rows in enum order; the array has no end marker,
// so a loop has to use that count.
const FbxClassRecordRow* FbxClassRecordRows() { return kClassRows; }

// No range check: FbxClassRow::Count is a length and not a row, and passing it would read past the
// end of the table.
const FbxClassRecordRow& FbxClassRecordRowAt(FbxClassRow row) { return kClassRows[static_cast<int>(row)]; }

// Returned by reference so that registration can store a new handle in the slot and teardown can
// null it. A caller that keeps a copy of the handle does not see either change.
FbxClassHandle& FbxRegisteredClassId(FbxClassRow row) { return gClassIds[static_cast<int>(row)]; }

// Only forces the one-time fill; once any accessor has triggered it, further calls change nothing.
void FbxInstallClassAllocators() { (void)Allocators(); }

// Null means that no callback has been installed for the row. The abstract flag is not looked at
// here, so a caller that must respect it has to read the description row as well.
FbxAllocateCallback FbxRegisteredClassAllocator(FbxClassRow row) { return Allocators()[static_cast<int>(row)]; }

void FbxSetRegisteredClassAllocator(FbxClassRow row, FbxAllocateCallback allocate)
{
    // Allocators() completes the built-in fill before this store, so a callback set very early is
    // not overwritten by the library's own one afterwards.
    Allocators()[static_cast<int>(row)] = allocate;
    // Before registration the handle is null and only the table changes; a registration that reads
    // the table later picks the callback up from there.
    FbxClassHandle& handle = FbxRegisteredClassId(row);
    // A live record takes the new callback at once, except for an abstract class. For
    // FbxAnimCurve, whose row is marked abstract, the table slot changes but the record keeps the
    // callback it had. Passing null for a concrete class makes its later Allocate calls return
    // null.
    if (handle.IsValid() && !FbxClassRecordRowAt(row).isAbstract) handle.SetAllocator(allocate);
}

} // namespace Tessarine::fbx
