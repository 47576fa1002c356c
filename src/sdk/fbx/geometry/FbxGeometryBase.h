#pragma once
// The node attribute of every geometry defined by control points (meshes, NURBS, patches, shapes and the geometry
// with deformers): the control points (FbxVec4d; w is carried, x, y, z make the bounding box), control-point
// normals, the bounding-box and render properties, the layer-element operations per kind, UV sets, the bulk
// content and the memory estimate.

#include <cstdint>
#include <utility>

#include "sdk/fbx/core/FbxDynArray.h"
#include "sdk/fbx/core/FbxPropertyMembers.h"
#include "sdk/fbx/core/FbxStringList.h"
#include "sdk/fbx/core/FbxVector.h"
#include "sdk/fbx/geometry/FbxLayerContainer.h"

namespace Tessarine::fbx {

class FbxLayerChannelArray;

class FbxGeometryBase : public FbxLayerContainer {
public:
    FBX_DECLARE_CLASS(FbxGeometryBase);

    ~FbxGeometryBase() override;
    // Same class only: the container's copy, then a copy of the control points.
    FbxObject& Copy(const FbxObject& other) override;
    // Control-point count and points, layer count and each layer's content; false on an incomplete transfer.
    bool WriteContent(FbxStream* stream) const override;
    // The same format. Counts larger than the bytes the stream still holds fail before anything is sized.
    bool ReadContent(FbxStream* stream) override;
    // Fits the control-point capacity to the count.
    void Compact() override;
    // "BBoxMin", "BBoxMax", "Primary Visibility", "Casts Shadows", "Receive Shadows".
    void InitPropertyValues(bool force) override;
    // Frees the control points and clears the layers.
    void ClearContent() override;

    // --- control points ---
    // Frees the points, then n zero vectors (none for n <= 0).
    virtual void InitControlPoints(int32_t n);
    // Frees the points, then room for n of them that the caller writes every one of (they are not zeroed first);
    // false when they cannot be had (none then).
    bool InitControlPointsForOverwrite(int32_t n);
    // Grows to index + 1 zero vectors when needed, then stores the point; false (nothing stored) for a negative
    // index or when the array cannot grow.
    virtual bool SetControlPointAt(const FbxVec4d& point, int32_t index);
    // Nothing at all without layer 0; else the point, and the normal when layer 0 has a normal element.
    virtual void SetControlPointAndNormalAt(const FbxVec4d& point, const FbxVec4d& normal, int32_t index,
                                            bool reuse = false);
    // A copy of the point; the zero vector outside the array (negative indices included).
    virtual FbxVec4d GetControlPointAt(int32_t index) const;
    // Stores the normal of control point i in layer 0's normal element (Direct: at i; otherwise an index to a
    // value, appended unless reuse finds an identical one); false without that element or for a negative index.
    virtual bool SetControlPointNormalAt(const FbxVec4d& normal, int32_t index, bool reuse = false);
    virtual int32_t GetControlPointsCount() const;
    // Null without points.
    virtual FbxVec4d* GetControlPoints();
    const FbxVec4d* GetControlPoints() const { return mControlPoints.GetData(); }
    // Exchanges the control points with the array given (they pass between geometries, or from a reader's block,
    // without a copy).
    void SwapControlPoints(FbxDynArray<FbxVec4d>& points) { std::swap(mControlPoints, points); }
    // Resizes keeping the first points and zero-filling new ones; 0 (or less) frees.
    virtual void SetControlPointCount(int32_t n);
    // 168 + 32 bytes per control point + every layer's usage.
    virtual int64_t MemoryUsage() const;

    // Sets "BBoxMin" and "BBoxMax" from the control points ((0, 0, 0) twice without points); nothing while the
    // content is not loaded.
    void ComputeBBox();

    // --- normals, tangents and binormals ---
    // Layer 0 (created when there are no layers) gets a Direct normal element of n values (n <= 0: one per
    // control point), "ByVertice", or "ByPolygonVertex" when n > 0 differs from the control-point count.
    bool ResetNormalElement(int32_t n = 0);
    // The same for tangents and binormals of a layer (a new layer when it does not exist); a new element takes
    // the name.
    bool ResetTangentElement(int32_t n = 0, int32_t layer = 0, const char* name = "");
    bool ResetBinormalElement(int32_t n = 0, int32_t layer = 0, const char* name = "");
    // A copy of the other geometry's element of layer 0 (normals) or of the layer, when it has one.
    bool CopyNormalElementFrom(const FbxGeometryBase& other);
    bool CopyTangentElementFrom(const FbxGeometryBase& other, int32_t layer = 0);
    bool CopyBinormalElementFrom(const FbxGeometryBase& other, int32_t layer = 0);
    // Layer 0's normal element's direct / index array; false with out null when it is missing (the index form
    // also for a Direct element).
    bool NormalDirectArray(FbxLayerChannelArray** out) const;
    bool NormalIndexArray(FbxLayerChannelArray** out) const;
    bool TangentDirectArray(FbxLayerChannelArray** out, int32_t layer = 0) const;
    bool TangentIndexArray(FbxLayerChannelArray** out, int32_t layer = 0) const;
    bool BinormalDirectArray(FbxLayerChannelArray** out, int32_t layer = 0) const;
    bool BinormalIndexArray(FbxLayerChannelArray** out, int32_t layer = 0) const;

    // --- layer elements by kind ---
    FbxVec4dChannel* AddNormalElement();
    bool DropNormalElement(const FbxVec4dChannel* element);
    FbxVec4dChannel* NthNormalElement(int32_t n);
    const FbxVec4dChannel* NthNormalElement(int32_t n) const;
    int32_t NormalElementCount() const;

    FbxVec4dChannel* AddBinormalElement();
    bool DropBinormalElement(const FbxVec4dChannel* element);
    FbxVec4dChannel* NthBinormalElement(int32_t n);
    const FbxVec4dChannel* NthBinormalElement(int32_t n) const;
    int32_t BinormalElementCount() const;

    FbxVec4dChannel* AddTangentElement();
    bool DropTangentElement(const FbxVec4dChannel* element);
    FbxVec4dChannel* NthTangentElement(int32_t n);
    const FbxVec4dChannel* NthTangentElement(int32_t n) const;
    int32_t TangentElementCount() const;

    FbxMaterialChannel* AddMaterialElement();
    bool DropMaterialElement(const FbxMaterialChannel* element);
    FbxMaterialChannel* NthMaterialElement(int32_t n);
    const FbxMaterialChannel* NthMaterialElement(int32_t n) const;
    int32_t MaterialElementCount() const;

    FbxIntChannel* AddPolygonGroupElement();
    bool DropPolygonGroupElement(const FbxIntChannel* element);
    FbxIntChannel* NthPolygonGroupElement(int32_t n);
    const FbxIntChannel* NthPolygonGroupElement(int32_t n) const;
    int32_t PolygonGroupElementCount() const;

    FbxColorChannel* AddVertexColorElement();
    bool DropVertexColorElement(const FbxColorChannel* element);
    FbxColorChannel* NthVertexColorElement(int32_t n);
    const FbxColorChannel* NthVertexColorElement(int32_t n) const;
    int32_t VertexColorElementCount() const;

    FbxIntChannel* AddSmoothingElement();
    bool DropSmoothingElement(const FbxIntChannel* element);
    FbxIntChannel* NthSmoothingElement(int32_t n);
    const FbxIntChannel* NthSmoothingElement(int32_t n) const;
    int32_t SmoothingElementCount() const;

    FbxDoubleChannel* AddVertexCreaseElement();
    bool DropVertexCreaseElement(const FbxDoubleChannel* element);
    FbxDoubleChannel* NthVertexCreaseElement(int32_t n);
    const FbxDoubleChannel* NthVertexCreaseElement(int32_t n) const;
    int32_t VertexCreaseElementCount() const;

    FbxDoubleChannel* AddEdgeCreaseElement();
    bool DropEdgeCreaseElement(const FbxDoubleChannel* element);
    FbxDoubleChannel* NthEdgeCreaseElement(int32_t n);
    const FbxDoubleChannel* NthEdgeCreaseElement(int32_t n) const;
    int32_t EdgeCreaseElementCount() const;

    FbxBoolChannel* AddHoleElement();
    bool DropHoleElement(const FbxBoolChannel* element);
    FbxBoolChannel* NthHoleElement(int32_t n);
    const FbxBoolChannel* NthHoleElement(int32_t n) const;
    int32_t HoleElementCount() const;

    // Adding answers null (user data needs its fields) after adding an empty layer.
    FbxUserDataChannel* AddUserDataElement();
    bool DropUserDataElement(const FbxUserDataChannel* element);
    FbxUserDataChannel* NthUserDataElement(int32_t n);
    const FbxUserDataChannel* NthUserDataElement(int32_t n) const;
    int32_t UserDataElementCount() const;

    FbxBoolChannel* AddVisibilityElement();
    bool DropVisibilityElement(const FbxBoolChannel* element);
    FbxBoolChannel* NthVisibilityElement(int32_t n);
    const FbxBoolChannel* NthVisibilityElement(int32_t n) const;
    int32_t VisibilityElementCount() const;

    // --- UV sets ---
    // Null when a UV element of that name exists in any layer and channel; else a UV element of the channel in
    // every layer lacking one (or a new layer), the returned one named.
    FbxUVChannel* AddUVElement(const char* name, int32_t channel = kFbxLayerTextureDiffuse);
    // Empties the first UV slot (channels 14..30, layers in order) holding exactly this element; true when found.
    bool DropUVElement(const FbxUVChannel* element);
    // The n-th UV element of the channel over the layers; channel 0 counts every channel (layers in order,
    // channels 14..30 in each).
    FbxUVChannel* NthUVElement(int32_t n, int32_t channel = 0);
    const FbxUVChannel* NthUVElement(int32_t n, int32_t channel = 0) const;
    int32_t UVElementCount(int32_t channel = 0) const;
    FbxUVChannel* UVElementByName(const char* name);
    const FbxUVChannel* UVElementByName(const char* name) const;
    // Clears the list, then the name of every UV element (layers in order, channels in each), reference 0.
    void UVSetNames(FbxStringList& out) const;

    // Properties.
    FbxBoolProperty PrimaryVisibility;
    FbxBoolProperty CastShadows;
    FbxBoolProperty ReceiveShadows;
    FbxDouble3Property BBoxMin;
    FbxDouble3Property BBoxMax;

protected:
    friend class FbxObject;
    FbxGeometryBase(FbxManager* manager, const char* name);

private:
    bool ResetVectorElement(int32_t type, int32_t n, int32_t layer, const char* name);
    bool CopyVectorElementFrom(int32_t type, const FbxGeometryBase& other, int32_t layer);
    bool VectorArray(int32_t type, int32_t layer, bool index, FbxLayerChannelArray** out) const;
    // Makes the control points a copy of count raw points; false (unchanged) when the array cannot be sized.
    bool AssignControlPoints(const void* points, int32_t count);

    FbxDynArray<FbxVec4d> mControlPoints;
};

} // namespace Tessarine::fbx
