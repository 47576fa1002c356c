// What the geometry conversions share: carrying blend-shape animation from an old geometry to the one that replaces
// it, and taking a geometry's blend shapes apart.

#include "sdk/fbx/geometry/FbxMeshConversion.h"

#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/geometry/FbxBlendShape.h"
#include "sdk/fbx/geometry/FbxGeometry.h"
#include "sdk/fbx/geometry/FbxGeometryAccess.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxScene.h"

namespace Tessarine::fbx {

// Carries blend-shape animation from one geometry to another and dismantles a geometry's blend
// shapes. Copying goes through every layer of every animation stack and pairs blend shapes and
// channels by index, creating counterparts that the new geometry lacks. Removal works from the
// inside out: curves, curve nodes, channels, then the blend shape. The two do not call each other,
// but copying reads the old geometry's blend shapes and curves, so it has to come before their
// removal.
void FbxMeshConversion::CopyShapeAnimation(FbxScene* scene, FbxGeometry* oldGeometry, FbxGeometry* newGeometry)
{
    if (scene == nullptr || oldGeometry == nullptr || newGeometry == nullptr || oldGeometry == newGeometry) return;
    // All the work sits inside the layer loop, so a scene without animation layers leaves the new
    // geometry unchanged.
    for (int32_t s = 0; s < scene->GetAnimStackCount(); ++s) {
        auto* stack = FbxDeformCast<FbxAnimStack>(scene->GetAnimStack(s));
        if (stack == nullptr) continue;
        for (int32_t l = 0; l < stack->GetLayerCount(); ++l) {
            FbxAnimLayer* layer = stack->GetLayer(l);
            if (layer == nullptr) continue;
            const int32_t blendShapes = oldGeometry->GetDeformerCount(FbxGeometry::eBlendShape);
            for (int32_t b = 0; b < blendShapes; ++b) {
                auto* from = FbxDeformCast<FbxBlendShape>(oldGeometry->GetDeformer(b, FbxGeometry::eBlendShape));
                if (from == nullptr) continue;
                auto* to = FbxDeformCast<FbxBlendShape>(newGeometry->GetDeformer(b, FbxGeometry::eBlendShape));
                // A counterpart attached during one layer is there for the next, which looks it up
                // by index again instead of keeping a pointer.
                if (to == nullptr) {
                    to = FbxBlendShape::Create(mManager, from->GetName());
                    if (to == nullptr || newGeometry->AttachDeformer(to) < 0) continue;
                }
                for (int32_t c = 0; c < from->GetBlendShapeChannelCount(); ++c) {
                    FbxBlendShapeChannel* fromChannel = from->GetBlendShapeChannel(c);
                    if (fromChannel == nullptr) continue;
                    FbxBlendShapeChannel* toChannel = to->GetBlendShapeChannel(c);
                    // The channel has to be in place before the curve is requested below, because
                    // GetShapeChannel addresses it by the indices b and c and not by pointer.
                    if (toChannel == nullptr) {
                        toChannel = FbxBlendShapeChannel::Create(mManager, fromChannel->GetName());
                        if (toChannel == nullptr || !to->AddBlendShapeChannel(toChannel)) continue;
                    }
                    FbxAnimCurve* curve = oldGeometry->GetShapeChannel(b, c, layer, false);
                    if (curve != nullptr) {
                        if (FbxAnimCurve* copy = newGeometry->GetShapeChannel(b, c, layer, true)) copy->Copy(*curve);
                    } else {
                        // Without a curve on this layer the channel's fixed percentage is carried
                        // over instead. With several such layers the same value is simply written
                        // again.
                        FbxGeometry::SetChannelDeformPercent(toChannel,
                                                             FbxGeometry::GetChannelDeformPercent(fromChannel));
                    }
                }
            }
        }
    }
}

// With destroyCurves false the curves are only disconnected and live on; curve nodes, channels and
// blend shapes are destroyed either way.
void FbxMeshConversion::RemoveBlendShapes(FbxGeometry* geometry, bool destroyCurves)
{
    if (geometry == nullptr) return;
    // Lists first: destroying changes the connections walked.
    FbxDynArray<FbxBlendShape*> blendShapes;
    for (int32_t b = 0; b < geometry->GetDeformerCount(FbxGeometry::eBlendShape); ++b) {
        if (auto* blendShape = FbxDeformCast<FbxBlendShape>(geometry->GetDeformer(b, FbxGeometry::eBlendShape))) {
            blendShapes.Add(blendShape);
        }
    }
    for (FbxBlendShape* blendShape : blendShapes) {
        FbxDynArray<FbxBlendShapeChannel*> channels;
        for (int32_t c = 0; c < blendShape->GetBlendShapeChannelCount(); ++c) {
            if (FbxBlendShapeChannel* channel = blendShape->GetBlendShapeChannel(c)) channels.Add(channel);
        }
        for (FbxBlendShapeChannel* channel : channels) {
            const FbxObjectProperty percent = channel->FindProperty("DeformPercent");
            FbxDynArray<FbxAnimCurveNode*> curveNodes;
            // There is no count to loop to, so the first null ends the search. Nodes are collected
            // before any is destroyed, which keeps k in step with the connections.
            for (int32_t k = 0;; ++k) {
                FbxAnimCurveNode* curveNode = GetCurveNodeSource(percent, k);
                if (curveNode == nullptr) break;
                curveNodes.Add(curveNode);
            }
            for (FbxAnimCurveNode* curveNode : curveNodes) {
                const int32_t channelCount = static_cast<int32_t>(curveNode->GetChannelsCount());
                for (int32_t i = 0; i < channelCount; ++i) {
                    FbxDynArray<FbxAnimCurve*> curves;
                    for (int32_t k = 0; k < curveNode->CountCurves(i); ++k) {
                        if (FbxAnimCurve* curve = curveNode->GetCurve(i, k)) curves.Add(curve);
                    }
                    // Runs over a separate list because each disconnection changes what
                    // GetCurve(i, k) would return.
                    for (FbxAnimCurve* curve : curves) {
                        curveNode->DisconnectFromChannel(curve, i);
                        // Tested after the disconnection, so the link to this channel no longer
                        // counts. A curve with any source object, or with two or more destinations
                        // left, is still in use elsewhere and is kept.
                        if (destroyCurves && curve->RootProperty().GetSrcObjectCount() == 0
                            && curve->RootProperty().GetDstObjectCount() <= 1) {
                            curve->Destroy();
                        }
                    }
                }
                // By now its curves are detached from every channel, so destroying the node leaves
                // the surviving ones without a link to it.
                curveNode->Destroy();
            }
            channel->Destroy();
        }
        // Goes last, since its channels were reached through it.
        blendShape->Destroy();
    }
}

} // namespace Tessarine::fbx
