#pragma once
// Deforms a copy of a geometry's control points at a time: blend shapes (each channel's "DeformPercent" as animated
// at the time, with in-between targets) and skins.
//
// Skinning places the points in world space from the cluster links' global transforms at the time.

#include <cstdint>

#include "sdk/fbx/core/FbxTime.h"
#include "sdk/fbx/core/FbxVector.h"

namespace Tessarine::fbx {

class FbxBlendShapeChannel;
class FbxGeometry;
class FbxNode;

class FbxGeometryDeformation {
public:
    FbxGeometryDeformation() = default;
    ~FbxGeometryDeformation() = default;

    // Binds the geometry (and the node that carries it, which may be null); false for a null geometry or one
    // without control points.
    bool Prepare(FbxNode* node, FbxGeometry* geometry);
    int32_t GetPointCount() const;
    // The geometry's control points into the buffer (GetPointCount entries).
    bool CopyControlPoints(FbxVec4d* points) const;
    // Adds every blend-shape channel's displacement at the time to the points; false when not prepared or for a
    // null buffer.
    bool ApplyBlendShapes(FbxVec4d* points, FbxTickTime time) const;
    // The points in world space through the skins' clusters; false (points untouched) without a bound point.
    bool ApplySkin(FbxVec4d* points, FbxTickTime time) const;
    void Release();

    // A channel's weight in percent at the time: its "DeformPercent" curve in the current animation stack's base
    // layer, or the property's value without one.
    static double ChannelWeight(const FbxBlendShapeChannel& channel, FbxTickTime time);

private:
    void ApplyChannel(const FbxBlendShapeChannel& channel, FbxVec4d* points, FbxTickTime time) const;

    FbxNode* mNode = nullptr;
    FbxGeometry* mGeometry = nullptr;
};

} // namespace Tessarine::fbx
