// Deformer, cluster and shape records: skins, clusters with their bind matrices, blend-shape channels, target
// shapes written relative to their base geometry, and geometry weighted maps.

#include "sdk/fbx/writer/records/FbxGeomRecords.h"

#include <algorithm>
#include <cmath>

#include "sdk/fbx/geometry/FbxBlendShape.h"
#include "sdk/fbx/geometry/FbxCluster.h"
#include "sdk/fbx/geometry/FbxDeformer.h"
#include "sdk/fbx/geometry/FbxGeometry.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxShape.h"
#include "sdk/fbx/geometry/FbxSkin.h"
#include "sdk/fbx/geometry/FbxWeightedMap.h"
#include "sdk/fbx/io/FbxFieldFile.h"

namespace Tessarine::fbx {

namespace {

// Whether two coordinates differ: by more than the tolerance, or at all when it is negative; a difference that
// is not a number always counts.
bool Differs(double a, double b, double tolerance)
{
    // The difference of two equal infinities is not a number, so such a pair counts as different.
    // With a tolerance of 1e-6, 1.0 and 1.0000005 are the same; with a negative one they differ.
    const double d = std::fabs(a - b);
    if (std::isnan(d)) return true;
    return tolerance < 0.0 ? a != b : d > tolerance;
}

// Null covers both a geometry without layers and a layer 0 without normals, so callers need one
// test.
const FbxLayerChannel* Layer0Normals(const FbxGeometryBase& geometry)
{
    const FbxGeometryLayer* layer = geometry.GetLayer(0);
    return layer != nullptr ? layer->GetNormals() : nullptr;
}

} // namespace

// ---- skins and clusters ----

void FbxGeomRecordWriter::SkinBody(const FbxSkin& skin)
{
    mFile.FieldWriteDoubleField("Link_DeformAcuracy", skin.GetDeformAccuracy());
    // FBX 6 files and files up to 201100 carry just the accuracy. The version is counted here in
    // the 201100 style, not as 7100.
    if (mFbx6 || mFileVersion <= 201100) return;
    const int32_t type = skin.GetSkinningType();
    static const char* const kTypes[] = {nullptr, "Linear", "DualQuaternion", "Blend"};
    // The range test keeps the index inside the table and off its null first entry, which is there
    // so that the types count from 1. Any other type writes no "SkinningType".
    if (type >= 1 && type <= 3) mFile.FieldWriteStringField("SkinningType", kTypes[type]);
    const int32_t count = skin.GetControlPointIndicesCount();
    if (count <= 0) return;
    const int32_t* indices = skin.GetControlPointIndices();
    IntList("Indexes", std::vector<int32_t>(indices, indices + count), false);
    // Blend weights belong to type 3, "Blend"; the other types end after the index list.
    if (type != 3) return;
    std::vector<double> weights;
    // The list is sized by the index count, so each index has a weight. With 5 indices and 3
    // stored weights, the last two are written as 0 and the warning is given.
    if (FbxBoundedCopy(weights, skin.BlendWeightArray(), count, skin.GetBlendWeightsCount()))
        Warn("Skin %s: %d blend weights for %d indices; missing weights written as 0", skin.GetName(),
             skin.GetBlendWeightsCount(), count);
    DoubleList("BlendWeights", weights, false);
}

// Writes the link mode, the user data, the indices with their weights, and last the bind matrices.
// The inverse of the link matrix is worked out once and serves both the cluster's own transform
// and the associate model's.
void FbxGeomRecordWriter::ClusterBody(const FbxCluster& cluster)
{
    const int32_t mode = cluster.GetLinkMode();
    // Modes other than 1 and 2 write no "Mode" field.
    if (mode == 1) mFile.FieldWriteStringField("Mode", "Additive");
    if (mode == 2) mFile.FieldWriteStringField("Mode", "Total1");
    mFile.FieldWriteBegin("UserData");
    mFile.FieldWriteString(cluster.GetUserDataID());
    mFile.FieldWriteString(cluster.GetUserData());
    mFile.FieldWriteEnd();

    const int32_t count = cluster.GetControlPointIndicesCount();
    const int32_t* indices = cluster.GetControlPointIndices();
    std::vector<int32_t> indexList;
    // A missing array or a count of zero leaves the list empty, and "Indexes" is still written.
    if (indices != nullptr && count > 0) indexList.assign(indices, indices + count);
    std::vector<double> weights;
    if (FbxBoundedCopy(weights, static_cast<const double*>(cluster.GetControlPointWeights()), count,
                    cluster.GetControlPointWeightsCount()))
        Warn("Cluster %s: %d weights for %d indices; missing weights written as 0", cluster.GetName(),
             cluster.GetControlPointWeightsCount(), count);
    IntList("Indexes", indexList, true);
    DoubleList("Weights", weights, true);

    FbxAffineMatrix transform;
    FbxAffineMatrix link;
    cluster.GetTransformMatrix(transform);
    cluster.GetTransformLinkMatrix(link);
    FbxAffineMatrix inverseLink;
    if (!link.TryInverse(inverseLink))
        Warn("Cluster %s: singular TransformLink; the identity is used for its inverse", cluster.GetName());
    // The transform is written relative to the link, not as the cluster holds it: when the two
    // matrices are equal, the result is the identity. The link goes out unchanged on the next
    // line, so the two belong together.
    Matrix("Transform", inverseLink.Multiply(transform));
    Matrix("TransformLink", link);
    if (cluster.SrcModelReferenceNode() != nullptr) {
        FbxAffineMatrix associate;
        cluster.GetTransformAssociateModelMatrix(associate);
        mFile.FieldWriteBegin("AssociateModel");
        mFile.FieldWriteBlockBegin();
        // Brought into the link's space in the same way as the cluster's own transform, and
        // written only when a reference node exists.
        Matrix("Transform", inverseLink.Multiply(associate));
        mFile.FieldWriteBlockEnd();
        mFile.FieldWriteEnd();
    }
    if (cluster.IsTransformParentSet()) {
        FbxAffineMatrix parent;
        cluster.GetTransformParentMatrix(parent);
        Matrix("TransformParent", parent);
    }
}

// ---- blend shapes ----

void FbxGeomRecordWriter::BlendShapeChannelBody(const FbxBlendShapeChannel& channel)
{
    mFile.FieldWriteDoubleField("DeformPercent", FbxGeometry::GetChannelDeformPercent(&channel));
    const int32_t targets = channel.TargetShapeCount();
    // A channel without target shapes carries its percentage and no "FullWeights" list. Otherwise
    // the list is sized by the number of targets, with 0 for each weight the channel does not
    // hold.
    if (targets <= 0) return;
    std::vector<double> weights;
    if (FbxBoundedCopy(weights, static_cast<const double*>(channel.GetTargetShapeFullWeights()), targets,
                    channel.GetFullWeightsCount()))
        Warn("Blend shape channel %s: %d full weights for %d target shapes; missing weights written as 0",
             channel.GetName(), channel.GetFullWeightsCount(), targets);
    DoubleList("FullWeights", weights, false);
}

// Writes the shape as offsets from its base: first the list of moved points, then the point
// offsets, then normal offsets for the same points. All three lists run parallel, three numbers to
// each index. Without a base nothing can be compared, so nothing is written and the result is
// false.
bool FbxGeomRecordWriter::ShapeBody(const FbxShape& shape, const char* name, const FbxGeometry* base, bool nested)
{
    if (base == nullptr) return false;
    FbxAffineMatrix pivot;
    base->PivotMatrix(pivot);

    // Changed control points, in ascending order; [0] with a zero offset when the counts differ or none moved.
    const int32_t shapeCount = shape.GetControlPointsCount();
    const int32_t baseCount = base->GetControlPointsCount();
    const FbxVec4d* shapePoints = shape.GetControlPoints();
    const FbxVec4d* basePoints = base->GetControlPoints();
    // FBX 6 records the smallest change, as a negative tolerance makes Differs compare exactly;
    // otherwise a coordinate must move by more than 1e-6.
    const double tolerance = mFbx6 ? -1.0 : 1e-6;
    std::vector<int32_t> indices;
    std::vector<double> offsets;
    if (shapeCount == baseCount && shapePoints != nullptr && basePoints != nullptr) {
        for (int32_t i = 0; i < shapeCount; ++i) {
            const FbxVec4d& s = shapePoints[i];
            const FbxVec4d& b = basePoints[i];
            // The raw coordinates are compared, before the pivot is applied, and the fourth
            // component is left out.
            if (!Differs(s.x, b.x, tolerance) && !Differs(s.y, b.y, tolerance) && !Differs(s.z, b.z, tolerance))
                continue;
            // Both points go through the pivot before they are subtracted, so its translation
            // cancels while rotation and scaling remain. With a pivot that moves x by 5, points at
            // 3 and 1 become 8 and 6, and the offset is still 2.
            const FbxVec4d ps = pivot.TransformPoint(s);
            const FbxVec4d pb = pivot.TransformPoint(b);
            indices.push_back(i);
            offsets.insert(offsets.end(), {ps.x - pb.x, ps.y - pb.y, ps.z - pb.z});
        }
    }
    if (indices.empty()) {
        // One index needs three zeros to match. The normals list below is sized from the indices
        // too, so it gets an entry for this point as well.
        indices.assign(1, 0);
        offsets.assign(3, 0.0);
    }

    if (nested) {
        // A nested shape opens its own named record here, and the matching test at the end closes
        // it. Otherwise the fields go straight into the record the caller has open, led by a
        // version.
        mFile.FieldWriteBegin("Shape");
        mFile.FieldWriteString(name != nullptr ? name : "");
        mFile.FieldWriteBlockBegin();
    } else {
        mFile.FieldWriteIntField("Version", 100);
    }
    IntList("Indexes", indices, true);
    DoubleList("Vertices", offsets, true);

    // Normal offsets, for a base mesh with normals in layer 0.
    const FbxLayerChannel* baseNormals = base->GetAttributeType() == 4 ? Layer0Normals(*base) : nullptr;
    if (baseNormals != nullptr) {
        const FbxLayerChannel* shapeNormals = Layer0Normals(shape);
        const FbxLayerChannelArray* baseDirect = baseNormals->GetDirectArray();
        const FbxLayerChannelArray* shapeDirect = shapeNormals != nullptr ? shapeNormals->GetDirectArray() : nullptr;
        const int32_t mapping = baseNormals->GetMappingMode();
        const int32_t directCount = baseDirect != nullptr ? baseDirect->GetCount() : 0;
        // One position is used to read both direct arrays below, which makes sense only if they
        // have equal length and are laid out alike. By control point and by polygon vertex are the
        // two mappings that can be resolved from a point index.
        const bool comparable = shapeNormals != nullptr && shapeDirect != nullptr
                                && shapeDirect->GetCount() == directCount
                                && shapeNormals->GetMappingMode() == mapping
                                && shapeNormals->GetReferenceMode() == baseNormals->GetReferenceMode()
                                && (mapping == FbxLayerChannel::eByVertice
                                    || mapping == FbxLayerChannel::eByPolygonVertex);
        // Filled with zeros first, so a point skipped by any of the tests below keeps a zero
        // offset and the list still matches "Indexes". When the normals cannot be compared, the
        // list is written as all zeros.
        std::vector<double> normals(indices.size() * 3, 0.0);
        if (comparable) {
            const auto* mesh = FbxDeformCast<FbxMesh>(base);
            const int32_t* polygonVertices = mesh != nullptr ? mesh->GetPolygonVertices() : nullptr;
            const int32_t polygonVertexCount = mesh != nullptr ? mesh->GetPolygonVertexCount() : 0;
            const FbxLayerChannelArray* indexArray = baseNormals->GetIndexArray();
            const int32_t indexCount = indexArray != nullptr ? indexArray->GetCount() : 0;
            bool missing = false;
            for (size_t k = 0; k < indices.size(); ++k) {
                int32_t position = -1;
                if (mapping == FbxLayerChannel::eByPolygonVertex) {
                    // The first polygon vertex that uses the point stands for it, even if others
                    // carry different normals. With polygon vertices 0, 1, 2, 2, 1, 3, point 2
                    // gives position 2.
                    for (int32_t p = 0; polygonVertices != nullptr && p < polygonVertexCount; ++p) {
                        if (polygonVertices[p] == indices[k]) {
                            position = p;
                            break;
                        }
                    }
                    if (position < 0) continue; // no polygon uses the point: no normal offset
                } else {
                    position = indices[k];
                }
                if (baseNormals->GetReferenceMode() != FbxLayerChannel::eDirect) {
                    // For an indexed mapping the position is looked up once more: position 2 in an
                    // index array of 4, 4, 7 gives 7. A missing index array has a count of 0, so
                    // it ends as -1 and is caught by the next test.
                    position = position < indexCount ? indexArray->GetIntAt(position) : -1;
                }
                if (position < 0 || position >= directCount) {
                    // Remembered here and reported once after the loop, so a shape with many bad
                    // positions gives a single warning.
                    missing = true;
                    continue;
                }
                // As with the points, both normals are transformed before subtracting, so the
                // pivot's translation drops out.
                const FbxVec4d s = pivot.TransformPoint(shapeDirect->GetVec4dAt(position));
                const FbxVec4d b = pivot.TransformPoint(baseDirect->GetVec4dAt(position));
                normals[k * 3] = s.x - b.x;
                normals[k * 3 + 1] = s.y - b.y;
                normals[k * 3 + 2] = s.z - b.z;
            }
            if (missing)
                Warn("Shape %s: normals of its base reach past their arrays; missing normal offsets written as 0",
                     shape.GetName());
        }
        DoubleList("Normals", normals, true);
    }
    if (nested) {
        mFile.FieldWriteBlockEnd();
        mFile.FieldWriteEnd();
    }
    return true;
}

// ---- geometry weighted maps ----

void FbxGeomRecordWriter::GeometryWeightedMapBody(const FbxGeometryWeightedMap& map)
{
    const FbxWeightedMapping* mapping = map.GetValues();
    mFile.FieldWriteIntField("Version", 100);
    // Without a mapping both counts are 0. The loop below then never runs, which is why it can use
    // the mapping without testing it again.
    const int32_t sources = mapping != nullptr ? mapping->GetElementCount(FbxWeightedMapping::eSource) : 0;
    const int32_t destinations = mapping != nullptr ? mapping->GetElementCount(FbxWeightedMapping::eDestination) : 0;
    mFile.FieldWriteIntField("SourceCount", sources);
    mFile.FieldWriteIntField("DestinationCount", destinations);
    for (int32_t i = 0; i < sources; ++i) {
        const int32_t links = mapping->GetRelationCount(FbxWeightedMapping::eSource, i);
        // A source without links gets no "IndexMapping" record but is still counted in
        // "SourceCount", so that count can exceed the number of records.
        if (links <= 0) continue;
        mFile.FieldWriteBegin("IndexMapping");
        // One record holds the source index, the number of links and then an index and a weight
        // for each. Source 3 with two links gives six values, starting with 3 and 2.
        mFile.FieldWriteInt(i);
        mFile.FieldWriteInt(links);
        for (int32_t k = 0; k < links; ++k) {
            const FbxWeightedMapping::Element* link = mapping->GetRelation(FbxWeightedMapping::eSource, i, k);
            // A missing link is written as 0 and 0.0, not skipped, because the number of pairs has
            // already been written.
            mFile.FieldWriteInt(link != nullptr ? link->mIndex : 0);
            mFile.FieldWriteDouble(link != nullptr ? link->mWeight : 0.0);
        }
        mFile.FieldWriteEnd();
    }
}

} // namespace Tessarine::fbx
