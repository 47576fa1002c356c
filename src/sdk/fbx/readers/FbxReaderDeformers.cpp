// Deformers, shapes and constraints of FBX 7, 6 and 5 files: skins and clusters (records and embedded "Link"
// fields), blend shapes with their channels and shapes (records and embedded "Shape" fields), vertex-cache
// deformers and the parent-constraint offsets of old records.
//
// Indices from the file address control points: a cluster index that is negative, or outside the geometry an
// embedded link belongs to, and a delta index outside an FBX 6 shape's base are skipped with status code 3.
#include "sdk/fbx/animation/FbxConstraint.h"
#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/geometry/FbxBlendShape.h"
#include "sdk/fbx/geometry/FbxCluster.h"
#include "sdk/fbx/geometry/FbxDeformer.h"
#include "sdk/fbx/geometry/FbxGeometry.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxShape.h"
#include "sdk/fbx/geometry/FbxSkin.h"
#include "sdk/fbx/geometry/FbxVertexCacheDeformer.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/readers/FbxFileReader7.h"
#include "sdk/fbx/readers/FbxReaderMesh.h"
#include "sdk/fbx/readers/FbxReaderMeshValues.h"
#include "sdk/fbx/readers/FbxReaderObjects.h"
#include "sdk/fbx/readers/FbxReaderProperties.h"
#include "sdk/fbx/scene/FbxNodeAttribute.h"
#include "sdk/fbx/scene/FbxScene.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>
#include <type_traits>
#include <vector>

namespace Tessarine::fbx {

// ---- read by the FBX readers ----
void FbxCluster::SetLinkNameForRead(const char* name) { mLinkName = name; }
// Holds just the text of the name. ReadLink is the caller here, because an embedded link names its
// associate model in the "AssociateModel" field, while a cluster record read by ReadClusterContent
// takes only the matrix from that field.
void FbxCluster::SetAssociateModelNameForRead(const char* name) { mAssociateModelName = name; }

namespace {

// Import options asked with a default of true, so links, shapes and constraints are read unless
// the caller turns them off. A disabled link or shape option makes its reader return true with the
// geometry untouched; a disabled constraint option makes the constraint readers return false.
constexpr const char* kLinkOption = "Import|AdvOptGrp|FileFormat|Fbx|Link";
constexpr const char* kShapeOption = "Import|AdvOptGrp|FileFormat|Fbx|Shape";
constexpr const char* kConstraintOption = "Import|AdvOptGrp|FileFormat|Fbx|Constraint";

// Sixteen doubles, row after row, with the translation in elements 12 to 14. The default is the
// identity, and callers depend on that: a matrix whose field is absent then drops out of a
// product.
struct Matrix16 {
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

// The current field's first 16 numbers, four rows of four; values the field lacks are 0.
Matrix16 ReadMatrixValues(FbxFieldFile& file)
{
    Matrix16 out;
    std::vector<double> values;
    ReadFieldDoubles(file, values);
    // Every element is overwritten, so the identity default does not survive here: a field that is
    // present but empty gives an all-zero matrix. Numbers past the sixteenth are ignored.
    for (size_t i = 0; i < 16; ++i) out.m[i] = i < values.size() ? values[i] : 0.0;
    return out;
}

// Returns false and leaves `out` as it was when the field is absent, so a caller's identity
// default stays in force. The return value lets callers tell "given" from "defaulted" where that
// decides whether a matrix is stored at all.
bool ReadMatrixField(FbxFieldFile& file, const char* name, Matrix16& out)
{
    if (!file.FieldReadBegin(name)) return false;
    out = ReadMatrixValues(file);
    file.FieldReadEnd();
    return true;
}

// Full product t x l over all four rows and columns.
Matrix16 FullProduct(const Matrix16& t, const Matrix16& l)
{
    // Vectors are rows, so t is applied first and l second. With t moving by (1,0,0) and l by
    // (0,2,0), the fourth row becomes (1,2,0,1). The last column takes part: if t has only 15
    // numbers its element 15 is 0, and l's translation then drops out of the result.
    Matrix16 p;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += t.m[i * 4 + k] * l.m[k * 4 + j];
            p.m[i * 4 + j] = sum;
        }
    }
    return p;
}

// Affine product t x l: the upper 3x3 product, l's translation row added to the fourth row, last column (0,0,0,1).
Matrix16 AffineProduct(const Matrix16& t, const Matrix16& l)
{
    // Agrees with FullProduct when the last column of both inputs is (0,0,0,1) and differs
    // otherwise. A t with only 15 numbers still receives l's translation here, since element 15 is
    // never looked at and the result's last column is written as constants.
    Matrix16 p;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 3; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 3; ++k) sum += t.m[i * 4 + k] * l.m[k * 4 + j];
            // Stands for the k = 3 term of the full sum with the fourth element of t's last row
            // taken as 1; rows 0 to 2 take it as 0 and so get no translation.
            if (i == 3) sum += l.m[12 + j];
            p.m[i * 4 + j] = sum;
        }
        p.m[i * 4 + 3] = i == 3 ? 1.0 : 0.0;
    }
    return p;
}

// Copies the bytes as they lie, so the row order of Matrix16 has to be the element order of
// FbxAffineMatrix. Nothing is normalised or made orthogonal on the way.
FbxAffineMatrix ToAffine(const Matrix16& in)
{
    FbxAffineMatrix out;
    std::memcpy(out.GetData(), in.m, sizeof(in.m));
    return out;
}

// The comparison ignores case. Text that is neither of the two names, empty text included, gives
// 0, the same mode ReadClusterWeights sets when the field is missing.
int32_t LinkModeFromText(const char* text)
{
    if (strcasecmp(text, "Additive") == 0) return 1;
    if (strcasecmp(text, "Total1") == 0) return 2;
    return 0;
}

// Records the problem without stopping the read: callers drop the offending entries and carry on.
// A null status is allowed and makes the report a no-op.
void ReportIndex(FbxErrorState* status, const char* what)
{
    if (status != nullptr) status->SetError(3, "Index out of range in %s", what);
}

// Link mode, "UserData", "Indexes" and "Weights" of a cluster or embedded link. Indices below 0, or at or past
// `limit` when it is not negative, are skipped with their weights (code 3).
void ReadClusterWeights(FbxFieldFile& file, FbxCluster& cluster, int32_t limit, bool weightsAlways,
                        FbxErrorState* status)
{
    // Set before the lookup so that a file without "Mode" yields mode 0 rather than whatever the
    // cluster held.
    cluster.SetLinkMode(0);
    if (file.FieldReadBegin("Mode")) {
        cluster.SetLinkMode(LinkModeFromText(file.FieldReadText()));
        file.FieldReadEnd();
    }
    if (file.FieldReadBegin("UserData")) {
        // The two texts are consecutive values of one field, so the id has to be read before the
        // data. Both are held as FbxText so the first is still there once the second has been
        // read.
        const FbxText id = file.FieldReadText();
        const FbxText data = file.FieldReadText();
        cluster.SetUserData(id.GetChars(), data.GetChars());
        file.FieldReadEnd();
    }
    std::vector<int32_t> indices;
    ReadNamedField(file, "Indexes", indices, ReadFieldInts);
    const size_t n = indices.size();
    // Sized by the indices, not by the file's weights: missing weights stay 0 and surplus ones are
    // ignored. Five indices with three weights give two trailing zeros, and the arrays keep equal
    // lengths for the compaction below.
    std::vector<double> weights(n, 0.0);
    // With `weightsAlways` the field is opened even when there are no indices. No weight is kept
    // in that case, as the copy loop runs up to n, which is 0.
    if ((n > 0 || weightsAlways) && file.FieldReadBegin("Weights")) {
        std::vector<double> values;
        ReadFieldDoubles(file, values);
        for (size_t i = 0; i < n && i < values.size(); ++i) weights[i] = values[i];
        file.FieldReadEnd();
    }
    size_t kept = 0;
    // Compacts both arrays in place, moving each weight with its index. With limit 3, indices {4,
    // -1, 2} and weights {0.1, 0.2, 0.3} leave index 2 with weight 0.3 and kept = 1. `kept` never
    // passes i, so no unread entry is overwritten. A limit of 0 rejects every index; a negative
    // limit checks only for negative ones.
    for (size_t i = 0; i < n; ++i) {
        if (indices[i] < 0 || (limit >= 0 && indices[i] >= limit)) continue;
        indices[kept] = indices[i];
        weights[kept] = weights[i];
        ++kept;
    }
    if (kept != n) ReportIndex(status, "Indexes");
    // Must precede the copies, since it sizes the cluster's own arrays. It also runs with 0, so a
    // cluster without valid indices ends up with none.
    cluster.SetControlPointIWCount(static_cast<int32_t>(kept));
    // The cluster's arrays may not have grown (no memory left): it then keeps no points rather than a copy past
    // their end.
    if (kept > 0
        && (cluster.GetControlPointIndicesCount() != static_cast<int32_t>(kept) || !cluster.GetControlPointIndices()
            || !cluster.GetControlPointWeights())) {
        if (status)
            status->SetError(FbxErrorState::InsufficientMemory, "Insufficient memory %s: %s: the cluster's %zu points",
                             file.OpenedFileName(), file.CurrentPlace().c_str(), kept);
        cluster.SetControlPointIWCount(0);
        return;
    }
    if (kept > 0) {
        std::memcpy(cluster.GetControlPointIndices(), indices.data(), kept * sizeof(int32_t));
        std::memcpy(cluster.GetControlPointWeights(), weights.data(), kept * sizeof(double));
    }
}

// The cluster record's content after its property block.
void ReadClusterContent(FbxFieldFile& file, bool version7, FbxCluster& cluster, FbxErrorState* status)
{
    // The geometry is not known while a cluster record is read, so the limit is -1: negative
    // indices are dropped, large ones pass through.
    ReadClusterWeights(file, cluster, -1, !version7, status);
    Matrix16 t;
    Matrix16 l;
    ReadMatrixField(file, "Transform", t);
    ReadMatrixField(file, "TransformLink", l);
    // "Transform" is taken as relative to the link, so multiplying by the link matrix gives the
    // mesh matrix to store. Without "TransformLink" l is the identity and the mesh matrix is
    // "Transform" unchanged; without either field both stored matrices are the identity.
    cluster.StoreMeshBindMatrix(ToAffine(FullProduct(t, l)));
    cluster.StoreLinkBindMatrix(ToAffine(l));
    if (file.FieldReadBegin("AssociateModel")) {
        if (file.FieldReadBlockBegin()) {
            Matrix16 a;
            if (ReadMatrixField(file, "Transform", a)) {
                // Composed with the same l as the mesh matrix, so "TransformLink" has to be read
                // before this block.
                cluster.StoreAssociateModelMatrix(ToAffine(FullProduct(a, l)));
            }
            file.FieldReadBlockEnd();
        }
        file.FieldReadEnd();
    }
    Matrix16 parent;
    // Stored exactly as written, with no link matrix applied, and not touched when the field is
    // absent.
    if (ReadMatrixField(file, "TransformParent", parent)) cluster.StoreParentMatrix(ToAffine(parent));
}

void ReadSkinContent(FbxFieldFile& file, bool version7, int32_t version, FbxSkin& skin)
{
    // The spelling of the name is the key looked up in the file; changing it here would make
    // existing files lose the value.
    if (file.FieldReadBegin("Link_DeformAcuracy")) {
        skin.SetDeformAccuracy(file.FieldReadDouble());
        file.FieldReadEnd();
    }
    // FBX 6 and 5 skins, and FBX 7 records below version 101, end here with their skinning type
    // left alone. From 101 on the type is first reset to 0, so missing or unknown text leaves 0.
    if (!version7 || version < 101) return;
    skin.SetSkinningType(0);
    if (file.FieldReadBegin("SkinningType")) {
        const char* text = file.FieldReadText();
        if (strcasecmp(text, "Linear") == 0) skin.SetSkinningType(1);
        else if (strcasecmp(text, "DualQuaternion") == 0) skin.SetSkinningType(2);
        else if (strcasecmp(text, "Blend") == 0) skin.SetSkinningType(3);
        file.FieldReadEnd();
    }
    // Blend weights per control point are read for type 3 alone; other types leave the skin's
    // index and weight arrays as they are.
    if (skin.GetSkinningType() != 3) return;
    std::vector<int32_t> indices;
    ReadNamedField(file, "Indexes", indices, ReadFieldInts);
    const int32_t n = static_cast<int32_t>(indices.size());
    skin.SetControlPointIWCount(n);
    if (n <= 0) return;
    // The skin's arrays may not have grown (no memory left): it then keeps no blend points.
    if (skin.GetControlPointIndicesCount() != n || !skin.GetControlPointIndices() || !skin.BlendWeightArray()) {
        skin.SetControlPointIWCount(0);
        return;
    }
    // The indices are copied before "BlendWeights" is looked up, and the weights follow the index
    // count: a shorter list is filled up with 0, a longer one is cut.
    std::memcpy(skin.GetControlPointIndices(), indices.data(), indices.size() * sizeof(int32_t));
    std::vector<double> weights;
    ReadNamedField(file, "BlendWeights", weights, ReadFieldDoubles);
    double* out = skin.BlendWeightArray();
    for (int32_t i = 0; i < n; ++i)
        out[i] = static_cast<size_t>(i) < weights.size() ? weights[static_cast<size_t>(i)] : 0.0;
}

// The bound is inclusive on both sides: 5e-7 and -1e-6 become 0, while 2e-6 is returned as it is.
// ReadShape7 uses it for shape records; embedded shapes keep their values exactly as read.
double RoundTiny(double value) { return std::fabs(value) <= 1.0e-6 ? 0.0 : value; }

// Layer 0's normal element of a geometry, created when missing, mapped by control point and direct.
FbxVec4dChannel* ShapeNormalElement(FbxGeometryBase& shape)
{
    // Creates what is missing step by step and returns null when the layer or the element cannot
    // be made. The element's array is not sized here, so callers must stay inside its current
    // count. An existing element is reused with its values, but its mapping and reference modes
    // are overwritten.
    if (shape.GetLayer(0) == nullptr) shape.CreateLayer();
    FbxGeometryLayer* layer = shape.GetLayer(0);
    if (layer == nullptr) return nullptr;
    FbxVec4dChannel* normals = layer->GetNormals();
    if (normals == nullptr) {
        normals = CreateNormalChannel(&shape, "");
        if (normals == nullptr) return nullptr;
        layer->StoreNormalElement(normals);
    }
    normals->SetMappingMode(FbxLayerChannel::eByVertice);
    normals->SetReferenceMode(FbxLayerChannel::eDirect);
    return normals;
}

// "Indexes" of an FBX 7 shape: the index array, n zero control points and a normal element of n entries.
int32_t ReadShapeIndexes7(FbxFieldFile& file, FbxShape& shape)
{
    std::vector<int32_t> indices;
    // Without the field the shape is left as it is and its present point count is returned, so the
    // caller's bounds still match the real arrays.
    if (!ReadNamedField(file, "Indexes", indices, ReadFieldInts)) return shape.GetControlPointsCount();
    const int32_t n = static_cast<int32_t>(indices.size());
    shape.SetControlPointIndicesCount(n);
    if (int32_t* out = shape.GetControlPointIndices(); out != nullptr && n > 0) {
        std::memcpy(out, indices.data(), indices.size() * sizeof(int32_t));
    }
    // Sizes the points and normals to the index count, which is why this has to run before
    // "Vertices" and "Normals" are read: entry i of each belongs to index i, not to control point
    // i of the geometry.
    shape.InitControlPoints(n);
    shape.ResetNormalElement(n);
    return n;
}

// Writes normal i of the element when it lies inside the element's values.
void SetNormalIfInside(FbxVec4dChannel& normals, int32_t i, const FbxVec4d& value)
{
    // A file may hold more normals than the shape has indices; the surplus is dropped here without
    // a report.
    FbxLayerChannelArray* array = normals.GetDirectArray();
    if (array != nullptr && i >= 0 && i < array->GetCount()) array->SetAt(i, &value, 15);
}

// The embedded FBX 7 shape (the field's block not yet entered). Points past those "Indexes" made are cut off.
void ReadEmbeddedShape7(FbxFieldFile& file, FbxShape& shape, FbxErrorState* status)
{
    if (!file.FieldReadBlockBegin()) return;
    // Comes before the two value lists because it makes the entries they fill. No block at all
    // leaves the shape empty, which is not treated as an error.
    const int32_t n = ReadShapeIndexes7(file, shape);
    std::vector<double> values;
    if (ReadNamedField(file, "Vertices", values, ReadFieldDoubles)) {
        // Whole triples only: 7 numbers make 2 points and the last number is ignored. With more
        // points than indices the error is recorded, yet the points that fit are still filled,
        // whereas ReadShape7 refuses such a record.
        const int32_t m = static_cast<int32_t>(values.size() / 3);
        if (m > n) ReportIndex(status, "Vertices");
        FbxVec4d* points = shape.GetControlPoints();
        for (int32_t i = 0; i < m && i < shape.GetControlPointsCount() && points != nullptr; ++i) {
            const size_t k = static_cast<size_t>(i) * 3;
            // Three components are assigned, not added, and the fourth keeps what it had after the
            // points were initialised.
            points[i].x = values[k];
            points[i].y = values[k + 1];
            points[i].z = values[k + 2];
        }
    }
    if (ReadNamedField(file, "Normals", values, ReadFieldDoubles)) {
        if (FbxVec4dChannel* normals = ShapeNormalElement(shape)) {
            const int32_t k = static_cast<int32_t>(values.size() / 3);
            FbxLayerChannelArray* array = normals->GetDirectArray();
            for (int32_t i = 0; i < k && i < array->GetCount(); ++i) {
                // The present value is fetched first so that its fourth component survives the
                // write back.
                FbxVec4d value = array->GetVec4dAt(i);
                value.x = values[static_cast<size_t>(i) * 3];
                value.y = values[static_cast<size_t>(i) * 3 + 1];
                value.z = values[static_cast<size_t>(i) * 3 + 2];
                array->SetAt(i, &value, 15);
            }
        }
    }
    file.FieldReadBlockEnd();
}

// The wrapper of embedded shapes shared by both versions; `inDocument` is the document objects are made in (null:
// through the manager).
bool ReadShapesWith(FbxFieldFile& file, FbxManager* manager, FbxObject* inDocument, bool version7,
                    FbxErrorState* status, FbxGeometry& geometry)
{
    // The null pointer passed as `tag` is never dereferenced; it only carries the type to create.
    // One lambda thus covers blend shape, channel and shape, and all of them are made the same
    // way: in the document for FBX 7, through the manager for FBX 6.
    auto make = [&](auto* tag, const char* name) {
        using T = std::remove_pointer_t<decltype(tag)>;
        return inDocument != nullptr ? T::CreateIn(inDocument, name) : T::Create(manager, name);
    };
    // A geometry without embedded shapes (nearly every one) gets no blend shape to hold them.
    if (file.FieldInstanceCount("Shape") == 0) return true;
    FbxBlendShape* blendShape = make(static_cast<FbxBlendShape*>(nullptr), "");
    if (blendShape == nullptr) return false;
    geometry.AttachDeformer(blendShape);
    FbxText blendName;
    int counter = 0;
    while (file.FieldReadBegin("Shape")) {
        const char* first = file.FieldReadText();
        const FbxText full(FbxObject::StripNamePrefix(first));
        // Splits at the last dot. "Face.Smile" gives channel "Smile" and blend shape "Face";
        // "A.B.C" gives "C" and "A.B". Without a dot the whole name goes to the channel. The shape
        // itself keeps the full name in each case.
        const char* dot = std::strrchr(full.GetChars(), '.');
        const FbxText channelName(dot ? dot + 1 : full.GetChars());
        // The first shape alone decides the blend shape's name. If it has no dot the name stays
        // empty, even when later shapes have one.
        if (dot != nullptr && counter == 0) {
            blendName = FbxText(full.GetChars(), static_cast<int>(dot - full.GetChars()));
        }
        FbxShape* shape = make(static_cast<FbxShape*>(nullptr), full.GetChars());
        if (shape == nullptr) {
            file.FieldReadEnd();
            return false;
        }
        if (version7) {
            ReadEmbeddedShape7(file, *shape, status);
        } else {
            // The FBX 6 form holds offsets from the geometry's own points, so the geometry's
            // control points have to be loaded before this runs. The FBX 7 form does not need
            // them.
            ReadEmbeddedShape6(file, *shape, geometry, false, status);
        }
        FbxBlendShapeChannel* channel = make(static_cast<FbxBlendShapeChannel*>(nullptr), channelName.GetChars());
        if (channel == nullptr) {
            file.FieldReadEnd();
            return false;
        }
        blendShape->AddBlendShapeChannel(channel);
        // Each embedded shape gets a channel of its own, as that channel's single target at full
        // weight 100. If the channel refuses the shape, both are destroyed and the loop goes on
        // with the next field.
        if (!channel->AddTargetShape(shape, 100.0)) {
            shape->Destroy();
            channel->Destroy();
        }
        file.FieldReadEnd();
        ++counter;
    }
    // The name is set before the count is checked, because the blend shape may be destroyed by the
    // next statement and must not be touched after it.
    blendShape->SetName(blendName.GetChars());
    if (blendShape->GetBlendShapeChannelCount() == 0) blendShape->Destroy();
    return true;
}

// The wrapper of embedded links shared by both versions.
bool ReadLinksWith(FbxFieldFile& file, FbxManager* manager, FbxErrorState* status, FbxGeometry& geometry)
{
    // Made with the first link, so a geometry without "Link" fields gets no skin. For three links,
    // the first pass finds no skin deformer and attaches one, and the next two find it counted and
    // add their clusters to the same object.
    FbxSkin* skin = nullptr;
    while (file.FieldReadBegin("Link")) {
        FbxCluster* cluster = FbxCluster::Create(manager, "");
        if (cluster != nullptr) {
            // Control points must already be in the geometry, since their count is the limit for
            // the link's indices. The link is read before it is known whether a skin will take the
            // cluster.
            ReadLink(file, *cluster, &geometry, false, status);
            if (geometry.GetDeformerCount(FbxDeformer::eSkin) < 1) {
                skin = FbxSkin::Create(manager, "");
                if (skin != nullptr) geometry.AttachDeformer(skin);
            }
            if (skin != nullptr) {
                skin->AddCluster(cluster);
            } else {
                // The geometry carried a skin of its own: the cluster belongs to nothing and is released.
                cluster->Destroy();
            }
        }
        file.FieldReadEnd();
    }
    return true;
}

// Moves the "Offset" field of an old parent-constraint record into its first source's offset properties.
void ReadParentOffsets(FbxFieldFile& file, FbxConstraint& constraint, bool version5)
{
    // The type test comes first, so for other constraint types the "Version" field is not opened
    // here. The offsets are moved for version 101 alone; any other version leaves the properties
    // as they were read.
    if (constraint.GetConstraintType() != 4 || !file.FieldReadBegin("Version")) return;
    const int32_t version = file.FieldReadInt();
    file.FieldReadEnd();
    if (version != 101) return;
    FbxObjectProperty rotation;
    FbxText prefix;
    // The properties must have been read already, as the search goes through those the constraint
    // now has and stops at the first match. For "Arm.Offset R" the prefix is "Arm", which later
    // gives "Arm.Offset T".
    for (FbxObjectProperty p = constraint.GetFirstProperty(); p.IsValid(); p = constraint.GetNextProperty(p)) {
        const FbxText name = p.GetName();
        const char* found = std::strstr(name.GetChars(), ".Offset R");
        if (found == nullptr) continue;
        // Outside version 5 the name must end right after ".Offset R"; version 5 accepts further
        // characters behind it. The search goes on with the next property when the test fails.
        if (!version5 && std::strcmp(found, ".Offset R") != 0) continue;
        rotation = p;
        prefix = FbxText(name.GetChars(), static_cast<int>(found - name.GetChars()));
        break;
    }
    // Without a rotation property the field is not even opened, so a translation property alone
    // receives nothing.
    if (!rotation.IsValid() || !file.FieldReadBegin("Offset")) return;
    double r[3];
    // The field holds six numbers in sequence, rotation first, so the rotation has to be read
    // before the translation can be reached.
    for (double& v : r) v = file.FieldReadDouble();
    rotation.SetDouble3(r);
    FbxText translationName = prefix;
    translationName += ".Offset T";
    FbxObjectProperty translation = constraint.FindProperty(translationName.GetChars());
    // In version 5 the three translation numbers are read even if no property takes them;
    // otherwise they are left unread when the property is missing.
    if (translation.IsValid() || version5) {
        double t[3];
        for (double& v : t) v = file.FieldReadDouble();
        if (translation.IsValid()) translation.SetDouble3(t);
    }
    file.FieldReadEnd();
}

} // namespace

bool ReadLink(FbxFieldFile& file, FbxCluster& cluster, const FbxGeometryBase* geometry, bool version5,
              FbxErrorState* status)
{
    // The name is a value of the field itself and comes ahead of its block. Version 5 names have
    // their prefix stripped. A link without a block is accepted: the cluster then has a name and
    // nothing else.
    const char* name = file.FieldReadText();
    if (version5) name = FbxObject::StripNamePrefix(name);
    cluster.SetLinkNameForRead(name);
    if (!file.FieldReadBlockBegin()) return true;
    // A null geometry means no upper bound: -1 makes ReadClusterWeights reject negative indices
    // alone.
    const int32_t limit = geometry != nullptr ? geometry->GetControlPointsCount() : -1;
    ReadClusterWeights(file, cluster, limit, true, status);
    // A new cluster holds identity matrices: the link matrix is the identity unless "TransformLink" gives one.
    Matrix16 t;
    Matrix16 l;
    ReadMatrixField(file, "Transform", t);
    const bool hasLink = ReadMatrixField(file, "TransformLink", l);
    // Version 5 multiplies all four columns and stores the link matrix in every case. Otherwise
    // the product is affine and the link matrix is stored only when the file gives one. For
    // matrices with a last column of (0,0,0,1) both products agree, so the choice shows only for
    // short or non-affine input.
    if (version5) {
        cluster.StoreMeshBindMatrix(ToAffine(FullProduct(t, l)));
        cluster.StoreLinkBindMatrix(ToAffine(l));
    } else {
        if (hasLink) cluster.StoreLinkBindMatrix(ToAffine(l));
        cluster.StoreMeshBindMatrix(ToAffine(AffineProduct(t, l)));
    }
    if (file.FieldReadBegin("AssociateModel")) {
        const char* modelName = file.FieldReadText();
        if (version5) modelName = FbxObject::StripNamePrefix(modelName);
        cluster.SetAssociateModelNameForRead(modelName);
        if (file.FieldReadBlockBegin()) {
            Matrix16 a;
            // Uses the affine product for version 5 as well, unlike the mesh matrix above.
            if (ReadMatrixField(file, "Transform", a)) cluster.StoreAssociateModelMatrix(ToAffine(AffineProduct(a, l)));
            file.FieldReadBlockEnd();
        }
        file.FieldReadEnd();
    }
    Matrix16 parent;
    if (ReadMatrixField(file, "TransformParent", parent)) cluster.StoreParentMatrix(ToAffine(parent));
    file.FieldReadBlockEnd();
    return true;
}

bool ReadEmbeddedShape6(FbxFieldFile& file, FbxShape& shape, FbxGeometryBase& base, bool version5,
                        FbxErrorState* status)
{
    if (!file.FieldReadBlockBegin()) return true;
    std::vector<int32_t> indices;
    ReadNamedField(file, "Indexes", indices, ReadFieldInts);
    const int32_t basePoints = base.GetControlPointsCount();
    bool bad = false;
    std::vector<double> values;
    if (ReadNamedField(file, "Vertices", values, ReadFieldDoubles)) {
        // The shape may be the base itself. Its points then stay where they are and the deltas are
        // added in place; initialising them would wipe the very values the deltas are relative to.
        // Without "Vertices" a separate shape gets no points at all.
        if (&shape != &base) {
            shape.InitControlPoints(basePoints);
            const FbxVec4d* from = base.GetControlPoints();
            FbxVec4d* to = shape.GetControlPoints();
            if (from != nullptr && to != nullptr && shape.GetControlPointsCount() == basePoints) {
                std::memcpy(static_cast<void*>(to), from, static_cast<size_t>(basePoints) * sizeof(FbxVec4d));
            }
        }
        FbxVec4d* points = shape.GetControlPoints();
        const size_t m = values.size() / 3;
        // Delta i belongs to control point indices[i]. With base point 7 at (1,2,3), index 7 and
        // delta (0,0.5,0), the shape's point 7 becomes (1,2.5,3), and points not listed stay equal
        // to the base. An index that occurs twice has both deltas added.
        for (size_t i = 0; i < m && i < indices.size(); ++i) {
            const int32_t at = indices[i];
            if (at < 0 || at >= shape.GetControlPointsCount() || points == nullptr) {
                bad = true;
                continue;
            }
            points[at].x += values[i * 3];
            points[at].y += values[i * 3 + 1];
            points[at].z += values[i * 3 + 2];
        }
        // Deltas without an index cannot be placed and are reported. The reverse, more indices
        // than deltas, passes without a report and leaves those points at the base position.
        if (m > indices.size()) bad = true;
    }
    const auto* baseAttribute = FbxDeformCast<FbxNodeAttribute>(static_cast<FbxObject*>(&base));
    if (baseAttribute != nullptr && baseAttribute->GetAttributeType() == 4) {
        FbxVec4dChannel* normals = nullptr;
        if (!version5) {
            normals = ShapeNormalElement(shape);
            const FbxGeometryLayer* baseLayer = base.GetLayer(0);
            if (normals != nullptr && baseLayer != nullptr && baseLayer->GetNormals() != nullptr) {
                // Starts the shape's normals as a copy of the base's, so the values read below can
                // be added as deltas, just like the points.
                normals->GetDirectArray()->CopyValuesFrom(*baseLayer->GetNormals()->GetDirectArray());
            }
        } else {
            if (shape.GetLayer(0) == nullptr) shape.CreateLayer();
            FbxGeometryLayer* layer = shape.GetLayer(0);
            // For version 5 an existing normal element is used but none is created; a shape
            // without one skips "Normals" altogether.
            normals = layer != nullptr ? layer->GetNormals() : nullptr;
            if (normals != nullptr) {
                normals->SetMappingMode(FbxLayerChannel::eByVertice);
                normals->SetReferenceMode(FbxLayerChannel::eDirect);
            }
        }
        if (normals != nullptr && ReadNamedField(file, "Normals", values, ReadFieldDoubles)) {
            const size_t k = values.size() / 3;
            FbxLayerChannelArray* array = normals->GetDirectArray();
            if (version5) array->Resize(static_cast<int32_t>(k));
            if (array->GetCount() > 0) {
                for (size_t i = 0; i < k && i < indices.size(); ++i) {
                    const int32_t at = indices[i];
                    if (at < 0 || at >= array->GetCount()) {
                        bad = true;
                        continue;
                    }
                    FbxVec4d value = array->GetVec4dAt(at);
                    value.x += values[i * 3];
                    value.y += values[i * 3 + 1];
                    value.z += values[i * 3 + 2];
                    array->SetAt(at, &value, 15);
                }
            }
        }
    }
    // Bad entries from points and normals are gathered into one report after both lists are done,
    // and the entries that were valid remain applied.
    if (bad) ReportIndex(status, "Shape");
    file.FieldReadBlockEnd();
    return true;
}

bool ReadLinks7(FbxFileReader7Private& reader, FbxGeometry& geometry)
{
    // Switched off counts as success, so the geometry itself still loads, just without its
    // embedded links.
    if (!reader.BoolOption(kLinkOption, true)) return true;
    return ReadLinksWith(*reader.container, reader.manager, reader.status, geometry);
}

bool ReadLinks6(FbxReaderContext6& reader, FbxGeometry& geometry)
{
    if (!reader.BoolOption(kLinkOption, true)) return true;
    return ReadLinksWith(*reader.container, reader.manager, reader.status, geometry);
}

bool ReadShapes7(FbxFileReader7Private& reader, FbxGeometry& geometry)
{
    if (!reader.BoolOption(kShapeOption, true)) return true;
    FbxObject* document = geometry.GetDocument();
    // The embedded objects go into the geometry's own document; the reader's scene steps in when
    // the geometry belongs to none.
    if (document == nullptr) document = reader.scene;
    return ReadShapesWith(*reader.container, reader.manager, document, true, reader.status, geometry);
}

bool ReadShapes6(FbxReaderContext6& reader, FbxGeometry& geometry)
{
    // The null document makes ReadShapesWith create the objects through the manager and read the
    // FBX 6 form.
    if (!reader.BoolOption(kShapeOption, true)) return true;
    return ReadShapesWith(*reader.container, reader.manager, nullptr, false, reader.status, geometry);
}

bool ReadShape7(FbxFileReader7Private& reader, FbxObject& object, const FbxObjectRecord&)
{
    FbxFieldFile& file = *reader.container;
    auto* shape = FbxDeformCast<FbxShape>(&object);
    file.FieldReadIntField("Version", 100);
    // An object that is no shape is still accepted: its properties are read and progress is
    // reported, so the record is not lost.
    if (shape == nullptr) {
        reader.AdvanceProgress(&object);
        ReadProperties70(reader, &object);
        return true;
    }
    const int32_t n = ReadShapeIndexes7(file, *shape);
    std::vector<double> values;
    if (ReadNamedField(file, "Vertices", values, ReadFieldDoubles)) {
        const int32_t m = static_cast<int32_t>(values.size() / 3);
        // Strict where the embedded form is lenient. Two indices and nine numbers make m = 3 > 2,
        // so the record fails with code 3 before any point is written, and its normals and
        // properties are not read. Fewer points than indices are fine; the rest keep their initial
        // value.
        if (m > shape->GetControlPointsCount()) {
            reader.status->SetError(3, "Invalid parameter while reading shape vertices");
            return false;
        }
        FbxVec4d* points = shape->GetControlPoints();
        for (int32_t i = 0; i < m; ++i) {
            const size_t k = static_cast<size_t>(i) * 3;
            // Replaces the whole point, the fourth component becoming 0, and clears components
            // within 1e-6 of zero.
            points[i] = FbxVec4d(RoundTiny(values[k]), RoundTiny(values[k + 1]), RoundTiny(values[k + 2]), 0.0);
        }
    }
    (void)n;
    if (ReadNamedField(file, "Normals", values, ReadFieldDoubles)) {
        if (FbxVec4dChannel* normals = ShapeNormalElement(*shape)) {
            const int32_t k = static_cast<int32_t>(values.size() / 3);
            for (int32_t i = 0; i < k; ++i) {
                const size_t at = static_cast<size_t>(i) * 3;
                SetNormalIfInside(
                        *normals, i,
                        FbxVec4d(RoundTiny(values[at]), RoundTiny(values[at + 1]), RoundTiny(values[at + 2]), 0.0));
            }
        }
    }
    reader.AdvanceProgress(&object);
    ReadProperties70(reader, &object);
    return true;
}

bool ReadDeformer7(FbxFileReader7Private& reader, FbxObject& object, const FbxObjectRecord&)
{
    FbxFieldFile& file = *reader.container;
    const int32_t version = file.FieldReadIntField("Version", 100);
    reader.AdvanceProgress(&object);
    // Properties come before the type's own fields, so where both set the same value the fields
    // read below have the last word.
    ReadProperties70(reader, &object);
    if (auto* cluster = FbxDeformCast<FbxCluster>(&object)) {
        ReadClusterContent(file, true, *cluster, reader.status);
    } else if (auto* skin = FbxDeformCast<FbxSkin>(&object)) {
        ReadSkinContent(file, true, version, *skin);
    } else if (auto* channel = FbxDeformCast<FbxBlendShapeChannel>(&object)) {
        std::vector<double> weights;
        if (ReadNamedField(file, "FullWeights", weights, ReadFieldDoubles)) {
            // The array is sized before its pointer is fetched, because the copy takes as many
            // values as the file gave. An absent field leaves the channel's weights alone.
            channel->SetFullWeightsCount(static_cast<int32_t>(weights.size()));
            if (double* out = channel->GetTargetShapeFullWeights(); out != nullptr && !weights.empty()) {
                std::memcpy(out, weights.data(), weights.size() * sizeof(double));
            }
        }
    }
    // Blend shapes and vertex-cache deformers carry their properties only; their links come by connections.
    return true;
}

bool ReadDeformer6(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord&)
{
    FbxFieldFile& file = *reader.container;
    const int32_t version = file.FieldReadIntField("Version", 100);
    reader.AdvanceProgress(&object);
    ReadProperties6(reader, object);
    // Blend shape channels have no branch here, so "FullWeights" is not read from FBX 6 records.
    // The version is passed on, but ReadSkinContent does not use it when its FBX 7 flag is false.
    if (auto* cluster = FbxDeformCast<FbxCluster>(&object)) {
        ReadClusterContent(file, false, *cluster, reader.status);
    } else if (auto* skin = FbxDeformCast<FbxSkin>(&object)) {
        ReadSkinContent(file, false, version, *skin);
    }
    return true;
}

bool ReadConstraint7(FbxFileReader7Private& reader, FbxObject& object, const FbxObjectRecord&)
{
    // Returns false before anything is read, unlike the link and shape options, where switched off
    // still returns true.
    if (!reader.BoolOption(kConstraintOption, true)) return false;
    reader.AdvanceProgress(&object);
    ReadProperties70(reader, &object);
    // Has to follow the properties: ReadParentOffsets looks up the offset properties by name and
    // overwrites their values. The FBX 6 and FBX 5 readers keep the same order.
    if (auto* constraint = FbxDeformCast<FbxConstraint>(&object))
        ReadParentOffsets(*reader.container, *constraint, false);
    return true;
}

bool ReadConstraint6(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord&)
{
    if (!reader.BoolOption(kConstraintOption, true)) return false;
    reader.AdvanceProgress(&object);
    ReadProperties6(reader, object);
    if (auto* constraint = FbxDeformCast<FbxConstraint>(&object))
        ReadParentOffsets(*reader.container, *constraint, false);
    return true;
}

bool ReadDeformer5(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord&)
{
    FbxFieldFile& file = *reader.container;
    file.FieldReadIntField("Version", 100);
    // A missing field counts as 0, that is, false. The flag is set on clusters and skins before
    // their properties are read; other deformers drop it and read their properties only.
    const bool multiLayer = file.FieldReadIntField("MultiLayer", 0) != 0;
    if (auto* cluster = FbxDeformCast<FbxCluster>(&object)) {
        cluster->SetMultiLayer(multiLayer);
        ReadProperties5(reader, object);
        ReadClusterContent(file, false, *cluster, reader.status);
    } else if (auto* skin = FbxDeformCast<FbxSkin>(&object)) {
        skin->SetMultiLayer(multiLayer);
        ReadProperties5(reader, object);
        // With the FBX 7 flag false just the accuracy field is read, so the version given here has
        // no effect on the result.
        ReadSkinContent(file, false, 100, *skin);
    } else {
        ReadProperties5(reader, object);
    }
    return true;
}

bool ReadConstraint5(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord&)
{
    if (!reader.BoolOption(kConstraintOption, true)) return false;
    ReadProperties5(reader, object);
    // The version 5 flag lets property names with characters after ".Offset R" match and has the
    // translation numbers read even without a property to hold them.
    if (auto* constraint = FbxDeformCast<FbxConstraint>(&object))
        ReadParentOffsets(*reader.container, *constraint, true);
    return true;
}

} // namespace Tessarine::fbx
