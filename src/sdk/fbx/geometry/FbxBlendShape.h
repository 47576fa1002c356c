#pragma once

#include <cstdint>

#include "sdk/fbx/core/FbxDynArray.h"
#include "sdk/fbx/core/FbxPropertyMembers.h"
#include "sdk/fbx/geometry/FbxDeformer.h"

namespace Tessarine::fbx {

class FbxBlendShapeChannel;
class FbxGeometry;
class FbxShape;

// Morph targets of one geometry: channels (sources of the blend shape) each blend one or more target shapes.
class FbxBlendShape : public FbxDeformer {
public:
    FBX_DECLARE_CLASS(FbxBlendShape);

    // Same class only: this blend shape's channels are let go, then copies of the other's are connected.
    FbxObject& Copy(const FbxObject& other) override;
    FbxObject* Clone(int32_t cloneType, FbxObject* container = nullptr, void* cloneSet = nullptr) const override;
    void GetTypeFlags(FbxStringList& out) const override;
    int32_t GetDeformerType() const override;

    // The blend shape deforms at most one geometry; true at once when unchanged.
    bool SetGeometry(FbxGeometry* geometry);
    FbxGeometry* GetGeometry() const;

    bool AddBlendShapeChannel(FbxBlendShapeChannel* channel);
    // The channel when it was disconnected, else null.
    FbxBlendShapeChannel* RemoveBlendShapeChannel(FbxBlendShapeChannel* channel);
    int32_t GetBlendShapeChannelCount() const;
    FbxBlendShapeChannel* GetBlendShapeChannel(int32_t index);
    const FbxBlendShapeChannel* GetBlendShapeChannel(int32_t index) const;
    // Disconnects every channel (they are not destroyed).
    void ClearChannels();

protected:
    friend class FbxObject;
    FbxBlendShape(FbxManager* manager, const char* name);
};

// One morph channel: an animatable "DeformPercent" and its target shapes (sources, in target order), each with the
// percent at which it is reached exactly (its full weight). Several targets are in-between shapes.
class FbxBlendShapeChannel : public FbxSubDeformer {
public:
    FBX_DECLARE_CLASS(FbxBlendShapeChannel);

    ~FbxBlendShapeChannel() override;
    // Same class only: Reset, properties, then new copies of the other's targets with its full weights.
    FbxObject& Copy(const FbxObject& other) override;
    FbxObject* Clone(int32_t cloneType, FbxObject* container = nullptr, void* cloneSet = nullptr) const override;
    void ConstructProperties(const FbxObject* cloneSource) override;
    void InitPropertyValues(bool force) override;
    void GetTypeFlags(FbxStringList& out) const override;
    int32_t GetSubDeformerType() const override;

    // The channel belongs to at most one blend shape; true at once when unchanged.
    bool SetBlendShapeDeformer(FbxBlendShape* blendShape);
    FbxBlendShape* GetBlendShapeDeformer() const;

    // Appends the full weight, then connects the shape; false when either fails (nothing kept).
    bool AddTargetShape(FbxShape* shape, double fullWeight = 100.0);
    // Removes the target and its full weight (later weights move down); null when the shape is not a target.
    FbxShape* RemoveTargetShape(FbxShape* shape);
    int32_t TargetShapeCount() const;
    FbxShape* GetTargetShape(int32_t index);
    const FbxShape* GetTargetShape(int32_t index) const;
    // -1 when the shape is not a target.
    int32_t GetTargetShapeIndex(const FbxShape* shape) const;
    // Null while empty.
    double* GetTargetShapeFullWeights() const;
    int32_t GetFullWeightsCount() const { return mFullWeights.GetCount(); }
    // Exactly count full weights (new ones 0.0).
    bool SetFullWeightsCount(int32_t count);

    // "DeformPercent" 0.0, no full weights, no targets.
    void Reset();

    // "DeformPercent": the channel's current weight in percent, animatable.
    FbxDoubleProperty DeformPercent;

protected:
    friend class FbxObject;
    FbxBlendShapeChannel(FbxManager* manager, const char* name);

private:
    FbxDynArray<double> mFullWeights;
};

} // namespace Tessarine::fbx
