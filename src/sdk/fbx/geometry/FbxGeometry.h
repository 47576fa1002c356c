#pragma once

#include <cstdint>

#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/core/FbxDynArray.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/geometry/FbxGeometryBase.h"

namespace Tessarine::fbx {

class FbxAnimCurve;
class FbxAnimLayer;
class FbxBlendShapeChannel;
class FbxDeformer;
class FbxGeometryWeightedMap;
class FbxShape;

// Control-point geometry that deformers act on: skins, blend shapes and vertex caches are sources of its root
// property, in connection order. It also carries an optional pivot matrix and the shape-naming records the FBX 5
// reader and the writers keep while they run. Meshes, NURBS, patches and the other surface kinds derive from it.
class FbxGeometry : public FbxGeometryBase {
public:
    FBX_DECLARE_CLASS(FbxGeometry);

    // Deformer kinds, as FbxDeformer::GetDeformerType answers them.
    enum EDeformerType : int32_t { eUnknown = 0, eSkin = 1, eBlendShape = 2, eVertexCache = 3 };

    ~FbxGeometry() override;
    // Same class only: the control points and layers, the pivot and (unless flag 0x10000 is set on this geometry)
    // the deformers, whose clones replace this geometry's own.
    FbxObject& Copy(const FbxObject& other) override;
    // Type 0: a geometry of this class with this one's content and clones of its deformers, each recorded in the
    // clone set (an FbxCloneManager::CloneSet) when one is given; other types as the object's.
    FbxObject* Clone(int32_t cloneType, FbxObject* container = nullptr, void* cloneSet = nullptr) const override;
    void ConstructProperties(const FbxObject* cloneSource) override;
    void Teardown(bool recursive) override;
    // Moves only on a first placement (no document yet) or when detaching (null).
    void SetDocument(FbxObject* document) override;
    int32_t GetAttributeType() const override;

    // ---- deformers ----
    // The new deformer's index, or -1 for null or a refused connection.
    int32_t AttachDeformer(FbxDeformer* deformer);
    // Disconnects (does not destroy) the index-th deformer; null with code 4 out of range.
    FbxDeformer* RemoveDeformer(int32_t index, FbxErrorState* status = nullptr);
    int32_t GetDeformerCount() const;
    // Type 0 counts all deformers.
    int32_t GetDeformerCount(int32_t type) const;
    FbxDeformer* GetDeformerAt(int32_t index, FbxErrorState* status = nullptr) const;
    // The index-th deformer of a type (0: of any type); null with code 1 "Cannot retrieve deformer" when none.
    FbxDeformer* GetDeformer(int32_t index, int32_t type, FbxErrorState* status = nullptr) const;

    // ---- blend shapes: the blend-shape index counts blend-shape deformers only ----
    bool AddShape(int32_t blendShapeIndex, int32_t channelIndex, FbxShape* shape, double fullWeight = 100.0,
                  FbxErrorState* status = nullptr);
    // Disconnects every blend-shape deformer (they are not destroyed).
    void ClearShape();
    // Target shapes over all blend shapes and channels.
    int32_t GetShapeCount() const;
    // Targets of one channel; -1 with code 4 when an index is out of range.
    int32_t GetShapeCount(int32_t blendShapeIndex, int32_t channelIndex, FbxErrorState* status = nullptr) const;
    FbxShape* GetShape(int32_t blendShapeIndex, int32_t channelIndex, int32_t shapeIndex,
                       FbxErrorState* status = nullptr);
    const FbxShape* GetShape(int32_t blendShapeIndex, int32_t channelIndex, int32_t shapeIndex,
                             FbxErrorState* status = nullptr) const;
    // The animation curve of the channel's "DeformPercent" in a layer: the first curve of the property's curve node
    // there, both made when create is set; null with code 1 for a null layer, code 4 for an index out of range.
    FbxAnimCurve* GetShapeChannel(int32_t blendShapeIndex, int32_t channelIndex, FbxAnimLayer* layer,
                                  bool create = false, FbxErrorState* status = nullptr);
    bool SetShapeDeformPercent(int32_t blendShapeIndex, int32_t channelIndex, double percent);
    double GetShapeDeformPercent(int32_t blendShapeIndex, int32_t channelIndex) const;
    // The same on a channel given directly; null is ignored (read: 0.0).
    static void SetChannelDeformPercent(FbxBlendShapeChannel* channel, double percent);
    static double GetChannelDeformPercent(const FbxBlendShapeChannel* channel);

    // ---- geometry weighted maps ----
    FbxGeometryWeightedMap* GetSourceGeometryWeightedMap() const;
    int32_t GetDestinationGeometryWeightedMapCount() const;
    FbxGeometryWeightedMap* GetDestinationGeometryWeightedMap(int32_t index) const;

    // ---- pivot ----
    // A copy of the pivot (identity without one), written into out and answered.
    FbxAffineMatrix& PivotMatrix(FbxAffineMatrix& out) const;
    void SetPivot(const FbxAffineMatrix& pivot);
    // Transforms the control points, the same-sized target shapes and the layer-0 normals by the pivot.
    void ApplyPivot();
    bool HasPivot() const { return mPivot != nullptr; }

    // ---- shape naming for FBX 5 files and the writers ----
    // For each shape whose same-named property has a curve node in the layer: the curves of the curve node of the
    // property "<name> (Shape)" (else "Shape NN (Shape)") move onto it channel by channel when the channel counts
    // agree, and that second curve node is destroyed. Meshes and geometry without node are left alone.
    void ConvertLegacyShapeAnimation(FbxAnimLayer* layer);
    // Gives each shape its file name ("Shape NN", the shape's own name for meshes) and the curve node of its
    // animated property in the stack's first layer the shape's name, recording the names; Restore gives the shapes
    // their names back and the curve nodes the shape property's name.
    void PrepareShapeNamesForWriting(const char* stackName);
    void RestoreShapeNamesAfterWriting(const char* stackName);
    void ClearShapeNameRecords();
    // An animatable "Number" property of that name on the geometry, 0.0, unless one exists.
    void AddShapeProperty(const char* name);
    // "Shape %02d (Shape)" of index + 1; empty for a negative index.
    static FbxText MakeShapePropertyName(int32_t index);
    // The name with " (Shape)" appended unless it ends with it.
    static FbxText EnsureShapeSuffix(const char* name);

    // ---- the two parts of Copy ----
    void CopyPivot(const FbxGeometry& other);
    void CopyDeformers(const FbxGeometry& other);

    // The target shape at a global shape index (blend shape, then channel, then target); null out of range.
    FbxShape* GetShapeAtGlobalIndex(int32_t index) const;

protected:
    friend class FbxObject;
    FbxGeometry(FbxManager* manager, const char* name);

private:
    FbxDynArray<FbxText*> mShapePreviousNames;
    FbxDynArray<FbxText*> mShapeFileNames;
    FbxDynArray<FbxText*> mShapePropertyNames;
    FbxAffineMatrix* mPivot = nullptr;
};

} // namespace Tessarine::fbx
