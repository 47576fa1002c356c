/*
 * Copies texture files into the folder of an exported file under unique names, and bakes blend
 * shapes and skinning into a caller's point array. The copier remembers which name each source
 * received, so repeated requests to one copier agree. Both bake functions overwrite the points in
 * place; the blend shape step measures its offsets from the points it receives, so it belongs on
 * undeformed points, before the skin step. The skin step builds one matrix per point from the
 * clusters, using the small matrix helpers and node transforms taken from the evaluator or from
 * the Lcl properties.
 */
#include "sdk/fbx/obj/FbxWriterHelpers.h"

#include "sdk/fbx/core/FbxFile.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxPathTools.h"
#include "sdk/fbx/geometry/FbxBlendShape.h"
#include "sdk/fbx/geometry/FbxCluster.h"
#include "sdk/fbx/geometry/FbxDeformer.h"
#include "sdk/fbx/geometry/FbxGeometry.h"
#include "sdk/fbx/geometry/FbxShape.h"
#include "sdk/fbx/geometry/FbxSkin.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxUserNotification.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <vector>

namespace Tessarine::fbx {

// With no manager or no notification target the warning is dropped silently, so callers can post
// without checking first.
void PostInterchangeWarning(FbxManager* manager, const char* text)
{
    if (manager == nullptr) return;
    if (FbxUserNotification* target = manager->GetNotificationTarget())
        target->AddDetail(kInterchangeNotificationEntry, text ? text : "");
}

// ---- Texture files ----

bool ShortenToDosFileName(FbxText& name)
{
    // True means the name was left alone, which holds up to 12 characters, the length of a full
    // 8.3 name. A longer name keeps at most 8 characters ahead of the dot and the whole extension:
    // "longtexture.png" becomes "longtext.png" and the result is false.
    const int length = name.GetLength();
    if (length < 13) return true;
    const int dot = name.FindChar('.');
    FbxText shortName = (dot < 0 || dot > 7) ? name.Left(8) : name.Left(dot);
    if (dot >= 0) shortName += name.MidToEnd(dot);
    name = shortName;
    return false;
}

namespace {

std::string LowerKey(const FbxText& text)
{
    std::string key = text.GetChars();
    // The cast to unsigned char matters: std::tolower is undefined for negative values, which
    // plain char can give for non-ASCII bytes.
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

// "name~n.ext"; with 8.3 names the stem is cut so that stem and suffix stay within 8 characters.
FbxText NumberedName(const FbxText& name, int number, bool shortNames)
{
    const int dot = name.FindChar('.');
    FbxText stem = dot < 0 ? name : name.Left(dot);
    const FbxText extension = dot < 0 ? FbxText() : name.MidToEnd(dot);
    FbxText suffix("~");
    suffix.AppendInt(number);
    if (shortNames) {
        // Example: "longtext.png" with number 12 has the suffix "~12", which leaves room for 5
        // characters and gives "longt~12.png". At least one character of room is kept however long
        // the number grows.
        const int room = std::max(1, 8 - suffix.GetLength());
        if (stem.GetLength() > room) stem = stem.Left(room);
    }
    return stem + suffix + extension;
}

} // namespace

FbxTextureFileCopier::FbxTextureFileCopier(FbxManager* manager, const char* outputFile, bool shortNames)
    : mManager(manager), mFolder(FbxPathTools::GetFolderName(outputFile ? outputFile : "")), mShortNames(shortNames)
{
}

// The same path string gets the same name again; a different path ending in the same file name
// gets a numbered one. Null counts as an empty path.
FbxText FbxTextureFileCopier::DestinationName(const char* texturePath)
{
    const std::string source = texturePath ? texturePath : "";
    auto known = mNameOfSource.find(source);
    if (known != mNameOfSource.end()) return known->second;

    FbxText name = FbxPathTools::GetFileName(source.c_str(), true);
    if (mShortNames) ShortenToDosFileName(name);
    FbxText candidate = name;
    // Claimed names are compared in lower case, so that on a file system that ignores case two
    // textures do not land in one file: after "a/wood.png", "b/Wood.png" becomes "Wood~1.png".
    // Each attempt numbers the original name, not the previous candidate, so suffixes don't pile
    // up.
    for (int number = 1; mClaimedNames.count(LowerKey(candidate)) != 0; ++number)
        candidate = NumberedName(name, number, mShortNames);
    mClaimedNames.emplace(LowerKey(candidate), source);
    mNameOfSource.emplace(source, candidate);
    return candidate;
}

// The name is handed out before any copying, so outName is filled even when the result is false.
// True means a file is present at the destination, whether copied now or found there.
bool FbxTextureFileCopier::CopyTextureFile(const char* texturePath, FbxText* outName)
{
    const FbxText name = DestinationName(texturePath);
    if (outName != nullptr) *outName = name;
    const FbxText destination = FbxPathTools::Join(mFolder.GetChars(), name.GetChars());

    // A file already at the destination is never overwritten.
    if (FbxFileTools::Exists(destination.GetChars())) return true;

    // The source is opened before the destination is created, so a missing texture leaves no empty
    // file behind.
    FILE* in = texturePath ? FbxFileTools::OpenFile(texturePath, "rb") : nullptr;
    if (in == nullptr) {
        const FbxText message = FbxText("Unable to locate texture file \"") + (texturePath ? texturePath : "") + "\".\n";
        PostInterchangeWarning(mManager, message.GetChars());
        return false;
    }
    const FbxText writeError = FbxText("Error writing texture file \"") + destination + "\".\n";
    FILE* out = FbxFileTools::OpenFile(destination.GetChars(), "wb");
    if (out == nullptr) {
        std::fclose(in);
        PostInterchangeWarning(mManager, writeError.GetChars());
        return false;
    }
    char buffer[1024];
    bool ok = true;
    for (;;) {
        const size_t got = std::fread(buffer, 1, sizeof(buffer), in);
        if (got == 0) break;
        if (std::fwrite(buffer, 1, got, out) != got) {
            ok = false;
            break;
        }
    }
    // fread returns 0 both at the end and on a read error; only the end-of-file flag tells a
    // complete copy from a truncated one.
    if (ok && !std::feof(in)) ok = false;
    std::fclose(in);
    // Buffered bytes may reach the disk only on closing, so a full disk can first show up here.
    if (std::fclose(out) != 0) ok = false;
    if (!ok) {
        // A partial copy would pass for the texture on the next export: it goes.
        FbxFileTools::Remove(destination.GetChars());
        PostInterchangeWarning(mManager, writeError.GetChars());
    }
    return ok;
}

// ---- Matrices ----

FbxAffineMatrix& ScaleMatrixElements(FbxAffineMatrix& matrix, double factor)
{
    double* data = matrix.GetData();
    for (int i = 0; i < 16; ++i) data[i] *= factor;
    return matrix;
}

// Touches elements 0, 5, 10 and 15, which adds value times the identity matrix.
FbxAffineMatrix& AddToMatrixDiagonal(FbxAffineMatrix& matrix, double value)
{
    double* data = matrix.GetData();
    for (int i = 0; i < 4; ++i) data[i * 4 + i] += value;
    return matrix;
}

FbxAffineMatrix& AddMatrixElements(FbxAffineMatrix& matrix, const FbxAffineMatrix& other)
{
    double* data = matrix.GetData();
    const double* add = other.GetDataConst();
    for (int i = 0; i < 16; ++i) data[i] += add[i];
    return matrix;
}

// Built from the three Lcl properties alone; nothing else on the node enters the result. A null
// node gives identity.
FbxAffineMatrix& LocalMatrixFromLcl(FbxAffineMatrix& out, const FbxNode* node)
{
    out.SetIdentity();
    if (node == nullptr) return out;
    double t[3] = {0.0, 0.0, 0.0};
    double r[3] = {0.0, 0.0, 0.0};
    double s[3] = {1.0, 1.0, 1.0};
    node->LclTranslation.Get(t);
    node->LclRotation.Get(r);
    node->LclScaling.Get(s);
    out.SetTranslation(FbxVec4d(t[0], t[1], t[2], 0.0));
    out.SetRotationEuler(FbxVec4d(r[0], r[1], r[2], 0.0));
    out.SetScaling(FbxVec4d(s[0], s[1], s[2], 0.0));
    return out;
}

FbxAffineMatrix& GlobalMatrixFromLcl(FbxAffineMatrix& out, const FbxNode* node)
{
    // Walked iteratively from the node up: a deep hierarchy must not exhaust the stack.
    LocalMatrixFromLcl(out, node);
    const FbxNode* parent = node ? node->GetParent() : nullptr;
    while (parent != nullptr) {
        FbxAffineMatrix local;
        LocalMatrixFromLcl(local, parent);
        // Each parent is multiplied on the left, so the result is root * ... * parent * node and a
        // point passes through the node's own transform first.
        out = local.Multiply(out);
        parent = parent->GetParent();
    }
    return out;
}

// ---- Deformations ----

void BakeBlendShapesIntoPoints(const FbxGeometry* geometry, FbxVec4d* points, int32_t pointCount)
{
    if (geometry == nullptr || points == nullptr || pointCount <= 0) return;
    // Offsets collect in a copy while points keeps the undeformed positions. Every target is thus
    // measured against the same base, and channels add up independently of their order.
    std::vector<FbxVec4d> work(points, points + pointCount);
    const int32_t blendShapes = geometry->GetDeformerCount(FbxDeformer::eBlendShape);
    for (int32_t b = 0; b < blendShapes; ++b) {
        const auto* blendShape =
                static_cast<const FbxBlendShape*>(geometry->GetDeformer(b, FbxDeformer::eBlendShape));
        if (blendShape == nullptr) continue;
        for (int32_t c = 0; c < blendShape->GetBlendShapeChannelCount(); ++c) {
            const FbxBlendShapeChannel* channel = blendShape->GetBlendShapeChannel(c);
            if (channel == nullptr) continue;
            const double w = FbxGeometry::GetChannelDeformPercent(channel);
            const double* full = channel->GetTargetShapeFullWeights();
            // Targets without a matching full weight are ignored, and without weights the channel
            // has no effect.
            const int32_t k = std::min(channel->TargetShapeCount(), full ? channel->GetFullWeightsCount() : 0);
            // Written as a negation so that a NaN weight is skipped too, along with zero and
            // negative ones.
            if (k <= 0 || !(w > 0.0)) continue;

            // The segment w falls in: from the rest shape (no target) to target 0, between two targets, or past
            // the last one, and the share of each end.
            int32_t lower = -1;
            int32_t upper = 0;
            double t = 0.0;
            // With full weights 50 and 100, w = 25 gives half of target 0. A channel with a single
            // target stays linear past its full weight as well.
            if (w <= full[0] || k == 1) {
                t = full[0] != 0.0 ? w / full[0] : 0.0;
            } else {
                upper = k - 1;
                // Picks the first full weight that reaches w, which relies on ascending weights.
                // With 50 and 100, w = 75 falls between targets 0 and 1 and t is 0.5, so both
                // contribute half of their offset.
                for (int32_t i = 0; i + 1 < k; ++i) {
                    if (w <= full[i + 1]) {
                        upper = i + 1;
                        break;
                    }
                }
                lower = upper - 1;
                // Past the last weight the last target alone is extrapolated from the rest shape:
                // w = 120 over a full weight of 100 gives t = 1.2.
                if (w > full[k - 1]) {
                    lower = -1;
                    t = full[k - 1] != 0.0 ? w / full[k - 1] : 0.0;
                } else {
                    const double span = full[upper] - full[lower];
                    t = span != 0.0 ? (w - full[lower]) / span : 1.0;
                }
            }

            auto addOffsets = [&](int32_t target, double share) {
                const FbxShape* shape = channel->GetTargetShape(target);
                if (shape == nullptr || share == 0.0) return;
                const FbxVec4d* shapePoints = shape->GetControlPoints();
                // A shape with fewer points than the geometry moves just the points it has.
                const int32_t n = std::min(pointCount, shape->GetControlPointsCount());
                if (shapePoints == nullptr) return;
                for (int32_t j = 0; j < n; ++j) {
                    work[j].x += (shapePoints[j].x - points[j].x) * share;
                    work[j].y += (shapePoints[j].y - points[j].y) * share;
                    work[j].z += (shapePoints[j].z - points[j].z) * share;
                }
            };
            if (lower >= 0) addOffsets(lower, 1.0 - t);
            addOffsets(upper, t);
        }
    }
    std::copy(work.begin(), work.end(), points);
}

namespace {

FbxAffineMatrix CurrentGlobal(FbxNode* node, FbxSkinMatrixSource source)
{
    FbxAffineMatrix out;
    if (source == FbxSkinMatrixSource::EvaluatedTransform) return node->EvaluateGlobalTransform();
    return GlobalMatrixFromLcl(out, node);
}

} // namespace

// Points go in and come out in the geometry's own space; global is the current global matrix of
// the node carrying it. Only the first skin deformer is applied, and the link mode of its first
// cluster governs all clusters.
void BakeSkinIntoPoints(const FbxAffineMatrix& global, const FbxGeometry* geometry, FbxVec4d* points,
                        int32_t pointCount, FbxSkinMatrixSource source)
{
    if (geometry == nullptr || points == nullptr || pointCount <= 0) return;
    if (geometry->GetDeformerCount(FbxDeformer::eSkin) == 0) return;
    auto* skin = static_cast<FbxSkin*>(geometry->GetDeformer(0, FbxDeformer::eSkin));
    if (skin == nullptr || skin->GetClusterCount() == 0 || skin->GetCluster(0) == nullptr) return;
    const int32_t mode = skin->GetCluster(0)->GetLinkMode();
    const bool additive = mode == 1;

    std::vector<FbxAffineMatrix> deform(static_cast<size_t>(pointCount));
    std::vector<double> weightSum(static_cast<size_t>(pointCount), 0.0);
    for (FbxAffineMatrix& m : deform) {
        // Additive clusters are multiplied together, so they start from identity; the other modes
        // sum weighted matrices and start from zero.
        if (additive) m.SetIdentity();
        else ScaleMatrixElements(m, 0.0);
    }

    for (int32_t c = 0; c < skin->GetClusterCount(); ++c) {
        FbxCluster* cluster = skin->GetCluster(c);
        if (cluster == nullptr || cluster->GetLink() == nullptr) continue;
        FbxAffineMatrix referenceInit;
        FbxAffineMatrix referenceNow;
        FbxNode* associate = cluster->SrcModelReferenceNode();
        if (additive && associate != nullptr) {
            cluster->GetTransformAssociateModelMatrix(referenceInit);
            referenceNow = CurrentGlobal(associate, source);
        } else {
            cluster->GetTransformMatrix(referenceInit);
            referenceNow = global;
        }
        FbxAffineMatrix linkInit;
        cluster->GetTransformLinkMatrix(linkInit);
        const FbxAffineMatrix linkNow = CurrentGlobal(cluster->GetLink(), source);
        // Equals inverse(referenceNow) * linkNow * inverse(linkInit) * referenceInit: a point goes
        // from the bind pose into the link's space, then follows the link to its current place and
        // returns to the geometry's space. If neither has moved since binding, this is identity.
        const FbxAffineMatrix vertexTransform =
                linkNow.Inverse().Multiply(referenceNow).Inverse().Multiply(linkInit.Inverse().Multiply(referenceInit));

        const int32_t* indices = cluster->GetControlPointIndices();
        const double* weights = cluster->GetControlPointWeights();
        const int32_t count = std::min(cluster->GetControlPointIndicesCount(), cluster->GetControlPointWeightsCount());
        if (indices == nullptr || weights == nullptr) continue;
        for (int32_t i = 0; i < count; ++i) {
            const int32_t index = indices[i];
            const double weight = weights[i];
            if (index < 0 || index >= pointCount || weight == 0.0) continue;
            FbxAffineMatrix m = vertexTransform;
            ScaleMatrixElements(m, weight);
            if (additive) {
                // Blends the transform with identity, weight * M + (1 - weight) * I, so a weight
                // of 0.25 applies a quarter of the change and the bottom corner element stays 1.
                AddToMatrixDiagonal(m, 1.0 - weight);
                // Matrix products don't commute, so the order of clusters affects the result in
                // this mode.
                deform[index] = m.Multiply(deform[index]);
                // Merely marks the point as influenced, so that the final loop doesn't skip it.
                weightSum[index] = 1.0;
            } else {
                AddMatrixElements(deform[index], m);
                weightSum[index] += weight;
            }
        }
    }

    for (int32_t i = 0; i < pointCount; ++i) {
        const double sum = weightSum[i];
        // Points no cluster influences keep their position; this also avoids a division by zero
        // below.
        if (sum == 0.0) continue;
        const FbxVec4d rest = points[i];
        const FbxVec4d moved = deform[i].TransformPoint(rest);
        FbxVec4d result = moved;
        if (mode == 0) {
            // Weights need not add up to 1 here: 0.5 and 0.25 sum to 0.75, and dividing by that
            // restores a full average.
            result = moved / sum;
        } else if (mode == 2) {
            // The missing share stays with the incoming position: weights totalling 0.6 leave 0.4
            // of it in the result.
            result = moved + rest * (1.0 - sum);
        }
        points[i].x = result.x;
        points[i].y = result.y;
        points[i].z = result.z;
    }
}

} // namespace Tessarine::fbx
