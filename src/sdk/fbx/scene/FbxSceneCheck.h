#pragma once
// Examines a loaded scene for damage that a file can carry: loops in the node hierarchy, enumeration values out of
// range in layer elements, NURBS surfaces and the global settings, index arrays that point outside their targets,
// direct arrays that are too short, empty animation layers and animation keys with unknown flags. Nothing is
// repaired. Each problem sets code 8 ("Malformed scene") on the optional status and appends its message (a new
// heap text, MemAllocate and placement new: the list's owner releases it, e.g. with DeleteAll) to the optional
// message list; the caller gets one verdict.

#include "sdk/fbx/core/FbxDynArray.h"
#include "sdk/fbx/core/FbxText.h"

#include <cstdint>

namespace Tessarine::fbx {

class FbxErrorState;
class FbxGeometry;
class FbxLayerChannel;
class FbxScene;

class FbxSceneCheck {
public:
    // Check flags of Validate.
    enum : int32_t {
        eCheckCycles = 1,
        // Empty animation layers, plus the global settings.
        eCheckAnimationEmptyLayers = 2,
        // Animation key flags, plus the global settings.
        eCheckAnimationCurveData = 4,
        // Every mesh and NURBS surface of the scene.
        eCheckGeometryData = 8,
        // Enters the content checks without selecting one.
        eCheckOther = 16,
    };
    // Reference modes an element check demands: any, direct only, indexed only.
    enum : int32_t { eAnyReference = 0, eDirectOnly = 1, eIndexToDirectOnly = 2 };

    // A null scene makes every check pass; status and messages may be null.
    FbxSceneCheck(FbxScene* scene, FbxErrorState* status = nullptr, FbxDynArray<FbxText*>* messages = nullptr);
    ~FbxSceneCheck();
    FbxSceneCheck(const FbxSceneCheck&) = delete;
    FbxSceneCheck& operator=(const FbxSceneCheck&) = delete;

    // True when no problem was found by the checks the flags select.
    bool Validate(int32_t flags);
    // True when the node hierarchy under the scene's root loops; the status then carries "Cycle(s) detected in the
    // scene graph". The walk keeps its own stack: any depth is walked.
    bool HasCycles();
    // Bits 1 to 3 (see the flags); true when a problem was found.
    bool CheckContent(int32_t flags);
    // Bit 1 the animation stacks, bit 2 the curves; true when a problem was found.
    bool CheckAnimation(int32_t flags);
    bool CheckAnimStacks();
    bool CheckAnimCurves();
    bool CheckGlobalSettings();
    // Meshes only (false for other geometries): layer elements, polygon-vertex indices, polygon groups.
    bool CheckMesh(FbxGeometry* geometry, const FbxText& label);
    bool CheckLayerElements(FbxGeometry* geometry, const FbxText& prefix);
    // NURBS only: surface mode and U and V types.
    bool CheckNurbs(FbxGeometry* geometry, const FbxText& label);
    // The geometry's name, else its first node's name with " (<n>) references" when n > 1 nodes carry it.
    static FbxText GeometryLabel(const FbxGeometry* geometry);

    // One element against the expected count: mapping and reference modes, then its index or direct array.
    // True when a problem was found.
    bool CheckElement(const FbxLayerChannel* element, int32_t bound, const char* name, const FbxText& prefix,
                      int32_t demandedReference);

private:
    // Status code 8 and the message appended to the list.
    void ReportProblem(const FbxText& message);
    void AppendMessage(const FbxText& message);

    FbxScene* mScene = nullptr;
    FbxErrorState* mStatus = nullptr;
    FbxDynArray<FbxText*>* mMessages = nullptr;
    FbxText mMessage;
};

} // namespace Tessarine::fbx
