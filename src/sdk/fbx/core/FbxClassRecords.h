#pragma once
// The classes the manager registers, in registration order: each row's class name, parent, FBX file type and
// subtype, object-name prefix and whether it is abstract. The first manager of the process files a class record
// for every row (FbxManager::RegisterClasses) and stores its handle in the row's class-id global; the last manager
// to be destroyed destroys them.

#include "sdk/fbx/core/FbxClassHandle.h"

namespace Tessarine::fbx {

class FbxObject;

struct FbxClassRecordRow {
    const char* name;
    int parent;              // row of the parent class; -1 for the root class
    const char* fileType;    // null when objects of the class are not written to files
    const char* fileSubType; // null when none
    const char* prefix;      // null when the class takes its parent's
    bool isAbstract;         // no allocate callback: creating such an object answers null
};

// Rows of the registration table; FbxClassRow::Count is its length.
enum class FbxClassRow : int {
    Object,
    Thumbnail,
    DocumentInfo,
    GeometryWeightedMap,
    Pose,
    ControlSetPlug,
    CharacterPose,
    IOSettings,
    Cache,
    GlobalSettings,
    IOBase,
    Environment,
    ObjectMetaData,
    Collection,
    CollectionExclusive,
    Document,
    Scene,
    Library,
    Container,
    ContainerTemplate,
    SceneReference,
    SelectionSet,
    SelectionNode,
    DisplayLayer,
    MediaClip,
    AudioLayer,
    Audio,
    AnimStack,
    AnimLayer,
    AnimCurveNode,
    AnimCurveBase,
    AnimCurve,
    AnimCurveKFCurve,
    AnimEvaluator,
    AnimEvalClassic,
    Importer,
    Exporter,
    Node,
    GenericNode,
    Deformer,
    SubDeformer,
    Constraint,
    Video,
    SurfaceMaterial,
    NodeAttribute,
    Skin,
    BlendShape,
    VertexCacheDeformer,
    Cluster,
    BlendShapeChannel,
    ConstraintAim,
    ConstraintParent,
    ConstraintPosition,
    ConstraintRotation,
    ConstraintScale,
    Character,
    ConstraintSingleChainIK,
    ConstraintCustom,
    CachedEffect,
    LODGroup,
    Null,
    Marker,
    Camera,
    CameraStereo,
    CameraSwitcher,
    Light,
    Skeleton,
    OpticalReference,
    LayerContainer,
    GeometryBase,
    Shape,
    Geometry,
    Mesh,
    Patch,
    Nurbs,
    NurbsSurface,
    NurbsCurve,
    Line,
    TrimNurbsSurface,
    Boundary,
    ProceduralGeometry,
    SubDiv,
    Implementation,
    BindingTableBase,
    BindingTable,
    BindingOperator,
    Texture,
    FileTexture,
    LayeredTexture,
    ProceduralTexture,
    SurfaceLambert,
    SurfacePhong,
    CameraManipulator,
    Processor,
    ProcessorXRefCopy,
    ProcessorXRefCopyUserLibrary,
    ProcessorShaderDependency,
    ExternalFileCollector,
    Count
};

inline constexpr int FbxRegisteredClassCount = static_cast<int>(FbxClassRow::Count);

// The registration table, FbxRegisteredClassCount rows.
const FbxClassRecordRow* FbxClassRecordRows();
const FbxClassRecordRow& FbxClassRecordRowAt(FbxClassRow row);

// The class-id global of a registered class: the null handle before the first manager registers the classes and
// after the last one is destroyed.
FbxClassHandle& FbxRegisteredClassId(FbxClassRow row);

// The allocate callback of a row; every registration (now and by later first managers) uses it, and a registered
// record takes a new one at once. "FbxObject" starts with FbxObject::Allocate, each class the library builds with
// its own creation routine, every other row with none.
FbxAllocateCallback FbxRegisteredClassAllocator(FbxClassRow row);
void FbxSetRegisteredClassAllocator(FbxClassRow row, FbxAllocateCallback allocate);

// Fills the library's own classes' callbacks into the rows, once per process (before any row is read or written;
// the first manager calls it when it registers the classes). Each folder lists its classes: the three functions
// below fill a table of FbxRegisteredClassCount callbacks.
void FbxInstallClassAllocators();
void FbxInstallCoreClassAllocators(FbxAllocateCallback* rows);
void FbxInstallIOClassAllocators(FbxAllocateCallback* rows);
void FbxInstallWriterClassAllocators(FbxAllocateCallback* rows);
void FbxInstallSceneClassAllocators(FbxAllocateCallback* rows);
void FbxInstallGeometryClassAllocators(FbxAllocateCallback* rows);
void FbxInstallAnimationClassAllocators(FbxAllocateCallback* rows);
void FbxInstallShadingClassAllocators(FbxAllocateCallback* rows);
void FbxInstallEvalClassAllocators(FbxAllocateCallback* rows);
void FbxInstallPoseClassAllocators(FbxAllocateCallback* rows);
void FbxInstallConvClassAllocators(FbxAllocateCallback* rows);
void FbxInstallSceneNamesClassAllocators(FbxAllocateCallback* rows);
void FbxInstallCacheClassAllocators(FbxAllocateCallback* rows);
// The implementation, binding table, binding operator and processor classes.
void FbxInstallBindClassAllocators(FbxAllocateCallback* rows);

// What the manager asks of the scene model, which it cannot see: the binding operator's function table, built when
// the operator's class is registered and dropped with the classes, and the default evaluator's cache, emptied
// before the objects it holds results for are destroyed (a no-op for an object that is no animation evaluator).
void FbxRegisterBindingFunctions();
void FbxUnregisterBindingFunctions();
void FbxClearEvaluatorCache(FbxObject* evaluator);

} // namespace Tessarine::fbx
