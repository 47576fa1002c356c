// Bone frames and lengths of joints, the two bone shapes, the mesh checksum
// and the display mesh kept in a joint's own tags.
#include "sdk/c4dfile/JointObjectData.h"

#include "sdk/c4dfile/BaseObject.h"
#include "sdk/c4dfile/Crc32.h"
#include "sdk/c4dfile/ElementTypes.h"
#include "sdk/c4dfile/GeContainer.h"
#include "sdk/c4dfile/Host.h"
#include "sdk/c4dfile/Rotation.h"
#include "sdk/c4dfile/SceneElements.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Tessarine::c4dfile
{

namespace
{

GeVector Add(const GeVector& a, const GeVector& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
GeVector Sub(const GeVector& a, const GeVector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
GeVector Scale(const GeVector& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
GeVector Negate(const GeVector& a) { return {-a.x, -a.y, -a.z}; }
GeVector Cross(const GeVector& a, const GeVector& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Length(const GeVector& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
// A zero vector normalises to itself.
GeVector Normalized(const GeVector& a)
{
    const double l = Length(a);
    return l > 0.0 ? Scale(a, 1.0 / l) : GeVector();
}

// The frame axis an axis code names (X, Y, Z for 0, 1, 2).
const GeVector& FrameAxis(const GeMatrix& m, int32_t axis)
{
    return axis == 0 ? m.axis1 : axis == 1 ? m.axis2 : m.axis3;
}

// Checks the class data as well as the type, which is what lets the sibling walks below cast
// GetNodeData() statically.
BaseObject* AsJoint(BaseList2D* element)
{
    auto* object = dynamic_cast<BaseObject*>(element);
    if (object == nullptr || object->GetType() != kTypeJoint) return nullptr;
    return dynamic_cast<JointObjectData*>(object->GetNodeData()) != nullptr ? object : nullptr;
}

// Passes null through, so calls such as OwnerOf(FirstChildJoint()) need no check in between.
BaseObject* OwnerOf(const JointObjectData* joint)
{
    return joint != nullptr ? dynamic_cast<BaseObject*>(joint->GetNode()) : nullptr;
}

PointTag* FindPointTag(const BaseObject* object)
{
    return object != nullptr ? dynamic_cast<PointTag*>(object->FindTag(kTagPoint)) : nullptr;
}

PolygonTag* FindPolygonTag(const BaseObject* object)
{
    return object != nullptr ? dynamic_cast<PolygonTag*>(object->FindTag(kTagPolygon)) : nullptr;
}

// A new tag linked in first, with the object's document; null when it
// cannot be made.
template <class Tag> Tag* AddMeshTag(BaseObject* object, int32_t type)
{
    auto* tag = dynamic_cast<Tag*>(object->MakeTag(type));
    if (tag != nullptr) tag->SetDocument(object->GetDocument());
    return tag;
}

// Gives the object point and polygon tags when it lacks them (the polygon
// tag first, so that the point tag ends up first); false when one cannot
// be made.
bool EnsureMeshTags(BaseObject* object)
{
    if (FindPolygonTag(object) == nullptr && AddMeshTag<PolygonTag>(object, kTagPolygon) == nullptr) return false;
    if (FindPointTag(object) == nullptr && AddMeshTag<PointTag>(object, kTagPoint) == nullptr) return false;
    return true;
}

// Resizes an object's mesh: a polygon object through its class data (the
// id-list table dropped), any other object in its two tags only.
bool ResizeMesh(BaseObject* object, int32_t points, int32_t polygons)
{
    if (auto* polygonData = dynamic_cast<PolygonObjectData*>(object->GetNodeData()))
        return polygonData->ResizeObject(points, polygons, 0);
    PointTag* pointTag = FindPointTag(object);
    PolygonTag* polygonTag = FindPolygonTag(object);
    // Tags are made only when a count above 0 needs one: resizing to 0, 0 succeeds on an object
    // that has none.
    if ((points > 0 && pointTag == nullptr) || (polygons > 0 && polygonTag == nullptr)) {
        if (!EnsureMeshTags(object)) return false;
        pointTag = FindPointTag(object);
        polygonTag = FindPolygonTag(object);
    }
    if (pointTag != nullptr && !pointTag->ResizeElements(points)) return false;
    if (polygonTag != nullptr && !polygonTag->ResizeElements(polygons)) return false;
    return true;
}

// Indices into the point order AddShape builds: 0 to 3 the ring, 4 the bone's origin, 5 its tip. A
// triangle repeats its third index as the fourth, so {0, 5, 1, 1} joins two ring points to the
// tip.
constexpr CPolygon kPyramidPolygons[] = {{0, 5, 1, 1}, {1, 5, 2, 2}, {2, 5, 3, 3}, {3, 5, 0, 0},
                                         {1, 4, 0, 0}, {2, 4, 1, 1}, {3, 4, 2, 2}, {0, 4, 3, 3}};
// Points 0 to 3 are the start face in rows and 4 to 7 the same corners at the far end, which is
// why the first face runs 0, 1, 3, 2 to go round its edge. A change to the point order in AddShape
// must be matched here.
constexpr CPolygon kBoxPolygons[] = {{0, 1, 3, 2}, {5, 4, 6, 7}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};

} // namespace

// ---------------------------------------------------------------- bone

JointObjectData* JointBone::FirstChildJoint() const
{
    if (object == nullptr || object->GetChildObjects() == nullptr) return nullptr;
    for (BaseObject* child = object->GetDown(); child != nullptr; child = child->GetNextObject())
        if (AsJoint(child) != nullptr) return static_cast<JointObjectData*>(child->GetNodeData());
    return nullptr;
}

JointObjectData* JointBone::NextJointSibling(const BaseObject* joint)
{
    if (joint == nullptr) return nullptr;
    for (BaseObject* next = joint->GetNextObject(); next != nullptr; next = next->GetNextObject())
        if (AsJoint(next) != nullptr) return static_cast<JointObjectData*>(next->GetNodeData());
    return nullptr;
}

// Turns a frame so that axis3 becomes dir, keeping the roll of the old axes; off is left alone.
// dir must have unit length and axis be 0, 1 or 2, since other codes leave both reference vectors
// zero. With axis 2, an identity frame and dir (0, 0, 1), u is (0, 1, 0), the cross product gives
// axis1 (1, 0, 0), then axis2 (0, 1, 0): the frame is unchanged.
void JointBone::OrientFrame(GeMatrix& frame, int32_t axis, const GeVector& dir)
{
    // Copies of the old axes: the frame is overwritten below while they are still in use.
    GeVector u, w;
    switch (axis) {
    case 0:
        u = frame.axis2;
        w = Negate(frame.axis3);
        break;
    case 1:
        u = Negate(frame.axis3);
        w = frame.axis1;
        break;
    case 2:
        u = frame.axis2;
        w = frame.axis1;
        break;
    default: break;
    }
    const GeVector c = Cross(u, dir);
    const double cl = Length(c);
    // For unit vectors cl is the sine of the angle between u and dir, so 0.001 is about 0.06
    // degrees. Closer than that the cross product has no dependable direction and w, at right
    // angles to u, takes over: axis 2 with dir (0, 1, 0) on an identity frame gives axis2 (0, 0,
    // -1) and axis1 (1, 0, 0).
    if (cl >= 0.001) {
        frame.axis1 = Scale(c, 1.0 / cl);
        frame.axis2 = Normalized(Cross(dir, frame.axis1));
    } else {
        frame.axis2 = Normalized(Cross(dir, w));
        frame.axis1 = Normalized(Cross(frame.axis2, dir));
    }
    frame.axis3 = dir;
}

namespace
{

// The bone from a start frame towards a point: the frame's axis for a
// point too close to tell a direction.
void OrientTowards(GeMatrix& frame, double& length, int32_t axis, const GeVector& target)
{
    const GeVector d = Sub(target, frame.off);
    // The length stays the measured distance even when the direction is replaced: a target 0.003
    // away gives length 0.003 along the frame's own axis.
    length = Length(d);
    GeVector dir;
    if (length > 0.005) {
        dir = Scale(d, 1.0 / length);
    } else if (axis >= 0 && axis <= 2) {
        dir = Normalized(FrameAxis(frame, axis));
    } else {
        dir = d;
    }
    JointBone::OrientFrame(frame, axis, dir);
}

} // namespace

void JointBone::GetChildFrame(BaseObject* child, GeMatrix& frame, double& length, int32_t axis, const GeMatrix& m)
{
    frame = m;
    // Length 0 makes AddShape skip the bone, so a joint without child joints draws nothing in mode
    // 2.
    if (child == nullptr) {
        length = 0.0;
        return;
    }
    OrientTowards(frame, length, axis, child->GetGlobalMatrix().off);
}

// Gives the bone's start, its direction in axis3 and its length, in global space. Mode 1 runs from
// the parent joint to this one, mode 2 from this one to its first child joint, and other modes use
// the stored length along the chosen axis. Passing -1 for mode or axis takes the stored setting.
void JointBone::GetFrame(int32_t mode, int32_t axis, GeMatrix& frame, double& length) const
{
    frame = GeMatrix();
    length = 0.0;
    if (object == nullptr) return;
    if (mode == -1) mode = data != nullptr ? data->GetInt32(kJointLengthMode) : 0;
    if (axis == -1) axis = data != nullptr ? data->GetInt32(kJointAxis) : 0;
    const GeMatrix m = object->GetGlobalMatrix();
    switch (mode) {
    case 1: {
        BaseObject* parent = AsJoint(object->GetUp());
        frame = m;
        if (parent == nullptr) return;
        // The bone begins at the parent, so both its origin and its roll come from the parent's
        // matrix.
        frame = parent->GetGlobalMatrix();
        OrientTowards(frame, length, axis, m.off);
        return;
    }
    case 2: GetChildFrame(OwnerOf(FirstChildJoint()), frame, length, axis, m); return;
    default: break;
    }
    length = data != nullptr ? data->GetFloat(kJointLength) : 0.0;
    frame = m;
    // Brings the chosen axis into axis3, with one negation to keep the handedness. The result is
    // the frame OrientFrame gives when the bone runs exactly along that axis; for axis 0 an
    // identity matrix becomes (0, 0, -1), (0, 1, 0), (1, 0, 0). Axis 2 needs no change.
    if (axis == 0) {
        frame.axis1 = Negate(m.axis3);
        frame.axis3 = m.axis1;
    } else if (axis == 1) {
        frame.axis2 = Negate(m.axis3);
        frame.axis3 = m.axis2;
    }
}

double JointBone::GetLength() const
{
    if (object == nullptr || data == nullptr) return 0.0;
    switch (data->GetInt32(kJointLengthMode)) {
    case 1: {
        BaseObject* parent = AsJoint(object->GetUp());
        if (parent == nullptr) return 0.0;
        // The same distance GetFrame reports in mode 1, found without building a frame.
        return Length(Sub(object->GetGlobalMatrix().off, parent->GetGlobalMatrix().off));
    }
    case 2: {
        GeMatrix frame;
        double length = 0.0;
        GetChildFrame(OwnerOf(FirstChildJoint()), frame, length, data->GetInt32(kJointAxis), object->GetGlobalMatrix());
        return length;
    }
    default: return data->GetFloat(kJointLength);
    }
}

// Changes the length by moving a joint along the present bone direction: this joint in mode 1, its
// first child joint in mode 2. Other modes return without a change, and the stored length is not
// written here. With the start at the origin and the moved joint at (0, 0, 4), a length of 10 puts
// it at (0, 0, 10).
void JointBone::SetLength(double length) const
{
    if (object == nullptr || data == nullptr) return;
    BaseObject* from = nullptr;
    BaseObject* moved = nullptr;
    switch (data->GetInt32(kJointLengthMode)) {
    case 1:
        from = AsJoint(object->GetUp());
        moved = object;
        break;
    case 2:
        from = object;
        moved = OwnerOf(FirstChildJoint());
        break;
    default: return;
    }
    if (from == nullptr || moved == nullptr) return;
    const GeMatrix start = from->GetGlobalMatrix();
    GeMatrix target = moved->GetGlobalMatrix();
    const GeVector d = Sub(target.off, start.off);
    const double l = Length(d);
    GeVector dir;
    // Joints that practically coincide give no direction to scale, so the start joint's chosen
    // axis serves instead.
    if (l < 0.0003) {
        const int32_t axis = data->GetInt32(kJointAxis);
        dir = (axis >= 0 && axis <= 2) ? FrameAxis(start, axis) : d;
    } else {
        dir = Scale(d, 1.0 / l);
    }
    // Only the position is replaced; the moved joint keeps its global axes.
    target.off = Add(start.off, Scale(dir, length));
    moved->SetGlobalMatrix(target);
}

// The result is a distance from the bone's centre line, not a full width: length 50 in mode 1
// gives 4, and so a box 8 across. Other modes give 0, which flattens the shape to a line.
double JointBone::GetWidth(double length) const
{
    if (data == nullptr) return 0.0;
    switch (data->GetInt32(kJointWidthMode)) {
    case 0: return data->GetFloat(kJointFixedWidth);
    case 1: return 0.08 * length;
    default: return 0.0;
    }
}

// Appends one bone to the target's mesh and leaves what is already there, so several calls build
// up one mesh. An unknown shape or a zero length adds nothing.
void JointBone::AddShape(BaseObject* target, const GeMatrix& frame, double length, int32_t shape) const
{
    if (target == nullptr || object == nullptr || length == 0.0) return;
    const bool pyramid = shape == kJointShapePyramid || shape == kJointShapePyramidAlt;
    if (!pyramid && shape != kJointShapeBox) return;
    const double w = GetWidth(length);
    const GeVector& o = frame.off;
    const GeVector x = Scale(frame.axis1, w);
    const GeVector y = Scale(frame.axis2, w);
    const GeVector z = Scale(frame.axis3, w);
    const GeVector tip = Scale(frame.axis3, length);

    GeVector points[8];
    int32_t pointCount = 0;
    const CPolygon* polygons = nullptr;
    int32_t polygonCount = 0;
    if (pyramid) {
        // The ring lies one width along the bone from its origin: with width 4 and length 50 it
        // sits at 4, the tip at 50.
        points[0] = Add(Add(o, x), z);
        points[1] = Add(Add(o, y), z);
        points[2] = Add(Sub(o, x), z);
        points[3] = Add(Sub(o, y), z);
        points[4] = o;
        points[5] = Add(o, tip);
        pointCount = 6;
        polygons = kPyramidPolygons;
        polygonCount = 8;
    } else {
        points[0] = Add(Sub(o, x), y);
        points[1] = Add(Add(o, x), y);
        points[2] = Sub(Sub(o, x), y);
        points[3] = Sub(Add(o, x), y);
        for (int i = 0; i < 4; ++i) points[4 + i] = Add(points[i], tip);
        pointCount = 8;
        polygons = kBoxPolygons;
        polygonCount = 6;
    }

    // The old counts are taken before the resize, as they are where the new elements start.
    const int32_t j = GetPointCount(target);
    const int32_t k = GetPolygonCount(target);
    if (!ResizeMesh(target, j + pointCount, k + polygonCount)) return;
    GeVector* outPoints = GetPoints(target);
    CPolygon* outPolygons = GetPolygons(target);
    if (outPoints == nullptr || outPolygons == nullptr) return;
    // The corners were computed in global space; the mesh is kept in the joint's own space.
    const GeMatrix toLocal = MatrixInvert(object->GetGlobalMatrix());
    for (int32_t i = 0; i < pointCount; ++i) outPoints[j + i] = MatrixApplyPoint(toLocal, points[i]);
    for (int32_t i = 0; i < polygonCount; ++i) {
        const CPolygon& p = polygons[i];
        // Indices move up by the points already present: for a second pyramid j is 6 and {0, 5, 1,
        // 1} becomes {6, 11, 7, 7}.
        outPolygons[k + i] = CPolygon{j + p.a, j + p.b, j + p.c, j + p.d};
    }
}

void JointBone::BuildDisplay(BaseObject* target, int32_t shape) const
{
    if (target == nullptr || object == nullptr) return;
    const GeMatrix m = object->GetGlobalMatrix();
    const int32_t mode = data != nullptr ? data->GetInt32(kJointLengthMode) : 0;
    const int32_t axis = data != nullptr ? data->GetInt32(kJointAxis) : 0;
    if (!EnsureMeshTags(target)) return;
    // AddShape appends, so the target has to be emptied before the first bone.
    if (!ResizeMesh(target, 0, 0)) return;
    GeMatrix frame;
    double length = 0.0;
    GetFrame(mode, axis, frame, length);
    AddShape(target, frame, length, shape);
    // Only mode 2 can have several bones, one to each child joint. GetFrame has dealt with the
    // first, so the loop starts at its next sibling; with no child joint the null passes through
    // and the loop does not run.
    if (mode != 2) return;
    const JointObjectData* first = FirstChildJoint();
    for (JointObjectData* next = NextJointSibling(OwnerOf(first)); next != nullptr;
         next = NextJointSibling(OwnerOf(next))) {
        GetChildFrame(OwnerOf(next), frame, length, axis, m);
        AddShape(target, frame, length, shape);
    }
}

// Hashes the raw bytes of the elements, so the smallest change to a coordinate counts as an edit.
// An element is 16 bytes for a polygon and 24 for a point. The two counts go in last, so an empty
// mesh also has a definite checksum.
uint32_t JointMeshChecksum(const BaseObject* object)
{
    Crc32 crc;
    const PolygonTag* polygons = FindPolygonTag(object);
    const PointTag* points = FindPointTag(object);
    const int32_t polygonCount = polygons != nullptr && polygons->GetElements() != nullptr ? polygons->GetCount() : 0;
    const int32_t pointCount = points != nullptr && points->GetElements() != nullptr ? points->GetCount() : 0;
    if (polygonCount > 0) crc.Update(polygons->GetElements(), int64_t(polygonCount) * 16);
    if (pointCount > 0) crc.Update(points->GetElements(), int64_t(pointCount) * 24);
    crc.Update(&polygonCount, sizeof polygonCount);
    crc.Update(&pointCount, sizeof pointCount);
    return crc.GetValue();
}

// ---------------------------------------------------------------- display mesh

void JointObjectData::TakeRestFrame(BaseObject* joint)
{
    GeMatrix frame;
    double length = 0.0;
    m_bone.GetFrame(-1, -1, frame, length);
    // The lower bound keeps the division by m_restLength in UpdateDisplayMesh from meeting zero.
    m_restLength = std::max(length, 0.0001);
    // Takes points from the joint's space into the bone's space as both stand now.
    m_restFrame = MatrixMultiply(MatrixInvert(frame), joint->GetGlobalMatrix());
}

// Brings the joint's own mesh into line with its settings. A shape other than the mesh empties it,
// stashing it first if edited; the mesh shape restores a stash, bends an edited mesh along with
// the bone, or generates a fresh one. Two checksums decide: m_meshChecksum belongs to the last
// generated mesh, m_restChecksum to the last one this method generated or bent, so a difference
// means someone else changed it.
bool JointObjectData::UpdateDisplayMesh(BaseObject* joint)
{
    if (joint == nullptr || m_bone.data == nullptr) return false;
    const uint32_t current = JointMeshChecksum(joint);
    PolygonTag* polygonTag = FindPolygonTag(joint);
    const bool hasPolygons = polygonTag != nullptr && polygonTag->GetElements() != nullptr && polygonTag->GetCount() > 0;

    if (m_bone.data->GetInt32(kJointShape) != kJointShapeMesh) {
        if (!hasPolygons) return true;
        FreeCaches();
        // Without a generated mesh to compare with, no edit can be told and the mesh is not kept.
        if (current != m_meshChecksum && m_meshChecksum != kJointNoChecksum) {
            // The mesh was edited: keep it for a return to the mesh shape.
            const PointTag* pointTag = FindPointTag(joint);
            const int32_t pointCount = pointTag != nullptr && pointTag->GetElements() != nullptr ? pointTag->GetCount() : 0;
            const int32_t polygonCount = polygonTag->GetCount();
            m_cachedPolygons = static_cast<CPolygon*>(HostAlloc(int64_t(polygonCount) * 16));
            if (m_cachedPolygons == nullptr) return false;
            if (pointCount > 0) {
                m_cachedPoints = static_cast<GeVector*>(HostAlloc(int64_t(pointCount) * 24));
                if (m_cachedPoints == nullptr) {
                    HostFree(m_cachedPolygons);
                    return false;
                }
                std::memcpy(m_cachedPoints, pointTag->GetElements(), size_t(pointCount) * 24);
            }
            std::memcpy(m_cachedPolygons, polygonTag->GetElements(), size_t(polygonCount) * 16);
            m_cachedPolygonCount = polygonCount;
            m_cachedPointCount = pointCount;
        }
        return ResizeMesh(joint, 0, 0);
    }

    if (m_cachedPolygons != nullptr) {
        // Back to an edited mesh that was stashed.
        if (!ResizeMesh(joint, m_cachedPointCount, m_cachedPolygonCount)) return false;
        if (m_cachedPointCount > 0 && m_cachedPoints != nullptr)
            std::memcpy(GetPoints(joint), m_cachedPoints, size_t(m_cachedPointCount) * 24);
        if (m_cachedPolygonCount > 0) std::memcpy(GetPolygons(joint), m_cachedPolygons, size_t(m_cachedPolygonCount) * 16);
        // With the stash gone, the next call sees a mesh that differs from the generated one and
        // goes on to the bending branch.
        FreeCaches();
        return true;
    }

    if (hasPolygons && m_meshChecksum != kJointNoChecksum && current != m_meshChecksum) {
        // An edited mesh follows the bone from its rest pose.
        const int32_t pointCount = GetPointCount(joint);
        // A mesh other than the last one written here was edited since, so its points and the
        // present bone become the new rest pose. Otherwise the old rest points stay: each update
        // starts from them and not from bent points, so rounding does not add up.
        if (current != m_restChecksum) {
            if (m_restPoints == nullptr || m_restPointCount != pointCount) {
                HostFree(m_restPoints);
                m_restPointCount = 0;
                if (pointCount > 0) {
                    m_restPoints = static_cast<GeVector*>(HostAlloc(int64_t(pointCount) * 24));
                    if (m_restPoints != nullptr) m_restPointCount = pointCount;
                }
            }
            if (m_restPoints != nullptr) {
                std::memcpy(m_restPoints, GetPoints(joint), size_t(m_restPointCount) * 24);
                TakeRestFrame(joint);
            }
        }
        if (m_restPoints != nullptr) {
            GeMatrix frame;
            double length = 0.0;
            m_bone.GetFrame(-1, -1, frame, length);
            length = std::max(length, 0.0001);
            // Stretches along the bone only: a rest length of 50 and a present one of 75 give a
            // factor of 1.5, and the thickness stays.
            const GeMatrix stretch = MatrixScale(GeVector(1.0, 1.0, length / m_restLength));
            // Applied from right to left: the rest point goes into the bone's space, is stretched,
            // follows the bone to its present global place and returns to the joint's space. If
            // neither bone nor joint has moved, the product is the identity, up to rounding.
            const GeMatrix t = MatrixMultiply(MatrixMultiply(MatrixMultiply(MatrixInvert(joint->GetGlobalMatrix()), frame),
                                                             stretch),
                                              m_restFrame);
            GeVector* points = GetPoints(joint);
            const int32_t n = std::min(m_restPointCount, GetPointCount(joint));
            for (int32_t i = 0; i < n; ++i) points[i] = MatrixApplyPoint(t, m_restPoints[i]);
            // Lets the next call recognise these points as its own result and not as an edit.
            m_restChecksum = JointMeshChecksum(joint);
        }
        return true;
    }

    // Generate the shape afresh.
    BaseObject* shape = AllocObject(5100);
    if (shape == nullptr) return false;
    if (!ResizeMesh(shape, 0, 0)) {
        delete shape;
        return false;
    }
    // Built on a scratch object, yet in this joint's space, as AddShape converts with the bone's
    // own object. m_baseShape picks the form, because the shape setting itself only says mesh.
    m_bone.BuildDisplay(shape, m_baseShape);
    m_meshChecksum = JointMeshChecksum(shape);
    // Equal checksums mark the mesh as generated and not edited.
    m_restChecksum = m_meshChecksum;
    bool ok = true;
    // A joint that already holds exactly this mesh is left untouched.
    if (m_meshChecksum != current) {
        const int32_t pointCount = GetPointCount(shape);
        const int32_t polygonCount = GetPolygonCount(shape);
        ok = EnsureMeshTags(joint) && ResizeMesh(joint, pointCount, polygonCount);
        if (ok && pointCount > 0) std::memcpy(GetPoints(joint), GetPoints(shape), size_t(pointCount) * 24);
        if (ok && polygonCount > 0) std::memcpy(GetPolygons(joint), GetPolygons(shape), size_t(polygonCount) * 16);
    }
    // Reached after a failed copy too, so the scratch object is freed on both paths.
    delete shape;
    TakeRestFrame(joint);
    return ok;
}

} // namespace Tessarine::c4dfile
