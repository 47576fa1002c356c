// Geometry records: polygon meshes, NURBS, NURBS surfaces and curves, trimmed surfaces, boundaries, lines,
// patches and FBX 6 subdivision objects, and the tail that every geometry record ends with (layer elements,
// "Layer" records and, in FBX 7.1 and FBX 6 files, the nested blend-shape targets).

#include "sdk/fbx/writer/records/FbxGeomRecords.h"

#include <algorithm>
#include <cmath>

#include "sdk/fbx/geometry/FbxBlendShape.h"
#include "sdk/fbx/geometry/FbxDeformer.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxNurbs.h"
#include "sdk/fbx/geometry/FbxNurbsCurve.h"
#include "sdk/fbx/geometry/FbxNurbsSurface.h"
#include "sdk/fbx/geometry/FbxPatch.h"
#include "sdk/fbx/geometry/FbxShape.h"
#include "sdk/fbx/geometry/FbxSubDiv.h"
#include "sdk/fbx/geometry/FbxTrimNurbsSurface.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/scene/FbxLine.h"

namespace Tessarine::fbx {

namespace {

// Surface form codes (0 periodic, 1 closed) and curve form codes (2 periodic, 1 closed) to their words.
const char* SurfaceFormWord(int32_t form) { return form == 0 ? "Periodic" : form == 1 ? "Closed" : "Open"; }
// Curve and surface codes are not interchangeable: 0 is "Open" for a curve but "Periodic" for a
// surface, and 2 is the other way round. Unknown codes give "Open" in both.
const char* CurveFormWord(int32_t form) { return form == 2 ? "Periodic" : form == 1 ? "Closed" : "Open"; }

} // namespace

// ---- control points ----

void FbxGeomRecordWriter::PointArray(const FbxGeometryBase& geometry, const FbxVec4d* points, int32_t count,
                                     bool fourValues)
{
    // With no points the field is left out altogether, not written as an empty list.
    if (count <= 0 || points == nullptr) return;
    FbxAffineMatrix pivot;
    const auto* asGeometry = FbxDeformCast<FbxGeometry>(&geometry);
    // Geometry that does not cast to FbxGeometry keeps the default-built matrix.
    if (asGeometry != nullptr) asGeometry->PivotMatrix(pivot);
    // FBX 6 sends every point through the matrix. FBX 7 does so only when the pivot differs from
    // identity by more than the tolerance, so otherwise the stored coordinates go out bit for bit.
    const bool transform = mFbx6 || !pivot.IsIdentity(1e-6);
    const size_t stride = fourValues ? 4 : 3;
    // Values are packed point after point: two points with four values need 8 doubles, and the
    // second starts at index 4.
    std::vector<double> values(static_cast<size_t>(count) * stride);
    for (int32_t i = 0; i < count; ++i) {
        const FbxVec4d p = transform ? pivot.TransformPoint(points[i]) : points[i];
        double* out = &values[static_cast<size_t>(i) * stride];
        out[0] = p.x;
        out[1] = p.y;
        out[2] = p.z;
        // The weight is taken from the stored point, not the transformed one, so the pivot cannot
        // alter it.
        if (fourValues) out[3] = points[i].w;
    }
    // The field name depends on the value count: four values go under "Points" and three under
    // "Vertices".
    DoubleList(fourValues ? "Points" : "Vertices", values, true);
}

// ---- meshes ----

bool FbxGeomRecordWriter::Mesh(FbxMesh& mesh)
{
    // A mesh without control points succeeds with nothing written, not even the common tail.
    if (mesh.GetControlPointsCount() <= 0) return true;
    // The subdivision settings appear only for a smoothness of 2 or more; at 0 or 1 the whole
    // group is absent.
    if (mesh.GetSmoothness() > 1) {
        mFile.FieldWriteIntField("Smoothness", mesh.GetSmoothness());
        mFile.FieldWriteIntField("PreviewDivisionLevels", mesh.GetPreviewDivisionLevels());
        mFile.FieldWriteIntField("RenderDivisionLevels", mesh.GetRenderDivisionLevels());
        mFile.FieldWriteBoolField("DisplaySubdivisions", mesh.GetDisplaySubdivisions());
        mFile.FieldWriteIntField("BoundaryRule", mesh.GetBoundaryRule());
        mFile.FieldWriteBoolField("PreserveBorders", mesh.GetPreserveBorders());
        mFile.FieldWriteBoolField("PreserveHardEdges", mesh.GetPreserveHardEdges());
        mFile.FieldWriteBoolField("PropagateEdgeHardness", mesh.GetPropagateEdgeHardness());
    }
    PointArray(mesh, mesh.GetControlPoints(), mesh.GetControlPointsCount(), false);

    // The polygon-vertex array with the last entry of every polygon written as -(index + 1).
    const int32_t polygonCount = mesh.GetPolygonCount();
    const int32_t vertexCount = mesh.GetPolygonVertexCount();
    const int32_t* vertices = mesh.GetPolygonVertices();
    // FBX 6 writes the index field, possibly empty, as soon as there are polygons. FBX 7 also
    // needs at least one polygon vertex.
    if (polygonCount > 0 && (vertexCount > 0 || mFbx6)) {
        std::vector<int32_t> indices;
        // The end marks are made in a copy, so the mesh keeps its plain indices.
        if (vertices != nullptr && vertexCount > 0) indices.assign(vertices, vertices + vertexCount);
        for (int32_t p = 0; p < polygonCount && !indices.empty(); ++p) {
            // A polygon ends just before the next one starts, and the last ends at the array's
            // end. For a triangle and a quad the starts are 0 and 3 and the count is 7, so the
            // marked positions are 2 and 6.
            const int32_t next = p + 1 < polygonCount ? mesh.PolygonFirstVertexIndex(p + 1) : vertexCount;
            const int32_t last = next - 1;
            // Skips a polygon whose end lies outside the array or before its own start. An empty
            // polygon would otherwise put its mark on the last entry of the polygon before it.
            if (last < 0 || last >= vertexCount || last < mesh.PolygonFirstVertexIndex(p)) continue;
            int32_t& entry = indices[static_cast<size_t>(last)];
            // Index 5 becomes -6, and the added 1 lets index 0 be marked as -1. An entry that is
            // already negative must be left alone, because a second pass would turn -6 back into
            // 5.
            if (entry >= 0) entry = -(entry + 1);
        }
        IntList("PolygonVertexIndex", indices, true);
    }
    if (mesh.EdgeCount() > 0) {
        const int32_t* edges = mesh.EdgeArrayData();
        IntList("Edges", std::vector<int32_t>(edges, edges + mesh.EdgeCount()), true);
    }
    GeometryCommon(mesh);
    return true;
}

// ---- NURBS surfaces ----

namespace {

// One NURBS grid as it is written: the stored grid, or the grid with U and V exchanged when the surface asks for
// it. Built from the surface without changing it; knot vectors and multiplicities are read within what their
// arrays hold.
struct NurbsView {
    // In these pairs index 0 is U and index 1 is V as written, which after an exchange means the
    // surface's own V and U.
    int32_t order[2] = {0, 0};
    int32_t count[2] = {0, 0};
    int32_t step[2] = {0, 0};
    // Code 2 is written as "Open" by SurfaceFormWord.
    int32_t form[2] = {2, 2};
    std::vector<double> knots[2];
    std::vector<int32_t> multiplicity[2];
    std::vector<FbxVec4d> points;
    // The three flags record problems for WarnNurbsView to report, because building the view has
    // no writer at hand.
    bool missingKnots = false;
    bool missingMultiplicity = false;
    // Set when an exchange was asked for but the grid could not support it; the view then holds
    // the stored layout.
    bool notTransposed = false;
};

// Copies everything before any exchange, so the early returns below leave a complete view in
// stored order. The multiplicity arrays come in as arguments because only one of the two callers
// has them.
template <typename Surface>
NurbsView MakeNurbsView(const Surface& s, const int32_t* multU, const int32_t* multV, bool withMultiplicity)
{
    NurbsView view;
    const int32_t nU = s.GetUCount();
    const int32_t nV = s.GetVCount();
    const int32_t pointCount = s.GetControlPointsCount();
    const FbxVec4d* points = s.GetControlPoints();
    view.order[0] = s.GetUOrder();
    view.order[1] = s.GetVOrder();
    view.count[0] = nU;
    view.count[1] = nV;
    view.step[0] = s.GetUStep();
    view.step[1] = s.GetVStep();
    view.form[0] = s.GetNurbsUType();
    view.form[1] = s.GetNurbsVType();
    // FbxBoundedCopy returns true when the array holds less than was asked for. Combining with |=
    // still runs both copies, so a short U vector does not stop V from being read.
    view.missingKnots |= FbxBoundedCopy(view.knots[0], s.UKnotArray(), s.UKnotCount(), s.UKnotsReadable());
    view.missingKnots |= FbxBoundedCopy(view.knots[1], s.VKnotArray(), s.VKnotCount(), s.VKnotsReadable());
    if (withMultiplicity) {
        // One multiplicity is expected per control point in each direction.
        view.missingMultiplicity |= FbxBoundedCopy(view.multiplicity[0], multU, nU, nU);
        view.missingMultiplicity |= FbxBoundedCopy(view.multiplicity[1], multV, nV, nV);
    }
    if (points != nullptr && pointCount > 0) view.points.assign(points, points + pointCount);
    if (!s.GetApplyFlipUV()) return view;
    // The exchange below reads nU * nV points, so a smaller array would be overrun. The product is
    // taken in 64 bits because two large 32-bit counts could overflow.
    if (nU <= 0 || nV <= 0 || static_cast<int64_t>(nU) * nV > pointCount) {
        view.notTransposed = true;
        return view;
    }
    // All per-direction values change places together with the points. Leaving one out would pair,
    // for example, the U knots with the V order.
    std::swap(view.order[0], view.order[1]);
    std::swap(view.count[0], view.count[1]);
    std::swap(view.step[0], view.step[1]);
    std::swap(view.form[0], view.form[1]);
    std::swap(view.knots[0], view.knots[1]);
    std::swap(view.multiplicity[0], view.multiplicity[1]);
    // Transposes the grid, with v running over the old U and u over the old V. For nU = 3 and nV =
    // 2, stored point 1 moves to index 2 and stored point 4 to index 3. It reads from the
    // surface's own array, since reading from the view would pick up points already overwritten.
    // Points past the grid keep their places.
    for (int32_t v = 0; v < nU; ++v)
        for (int32_t u = 0; u < nV; ++u)
            view.points[static_cast<size_t>(v) * nV + u] = points[static_cast<size_t>(u) * nU + v];
    return view;
}

} // namespace

void FbxGeomRecordWriter::SurfaceKnots(const std::vector<double>* knots)
{
    // Expects an array of two vectors, U then V, in the order the view holds them.
    DoubleList("KnotVectorU", knots[0], true);
    DoubleList("KnotVectorV", knots[1], true);
}

template <typename Surface>
static void WarnNurbsView(FbxGeomRecordWriter& writer, const Surface& surface, const NurbsView& view)
{
    // Each flag covers both directions, so a surface gives at most one warning of each kind.
    if (view.missingKnots)
        writer.Warn("NURBS surface %s: knot vector shorter than its counts and orders ask; missing knots written as 0",
                    surface.GetName());
    if (view.missingMultiplicity)
        writer.Warn("NURBS %s: multiplicity array missing; written as 0", surface.GetName());
    if (view.notTransposed)
        writer.Warn("NURBS surface %s: too few control points to exchange U and V; written as stored",
                    surface.GetName());
}

bool FbxGeomRecordWriter::Nurbs(FbxNurbs& nurbs)
{
    const NurbsView view =
        MakeNurbsView(nurbs, nurbs.GetUMultiplicityVector(), nurbs.GetVMultiplicityVector(), true);
    // This test comes before the warnings and the first field, so a surface without points leaves
    // no trace in the file.
    if (view.points.empty()) return true;
    WarnNurbsView(*this, nurbs, view);
    mFile.FieldWriteIntField("NurbVersion", 200);
    mFile.FieldWriteBegin("SurfaceDisplay");
    mFile.FieldWriteInt(nurbs.GetSurfaceMode());
    mFile.FieldWriteInt(view.step[0]);
    mFile.FieldWriteInt(view.step[1]);
    mFile.FieldWriteEnd();
    mFile.FieldWriteBegin("NurbOrder");
    mFile.FieldWriteInt(view.order[0]);
    mFile.FieldWriteInt(view.order[1]);
    mFile.FieldWriteEnd();
    mFile.FieldWriteBegin("Dimensions");
    mFile.FieldWriteInt(view.count[0]);
    mFile.FieldWriteInt(view.count[1]);
    mFile.FieldWriteEnd();
    mFile.FieldWriteBegin("Step");
    mFile.FieldWriteInt(view.step[0]);
    mFile.FieldWriteInt(view.step[1]);
    mFile.FieldWriteEnd();
    mFile.FieldWriteBegin("Form");
    mFile.FieldWriteString(SurfaceFormWord(view.form[0]));
    mFile.FieldWriteString(SurfaceFormWord(view.form[1]));
    mFile.FieldWriteEnd();
    // The points come from the view so that an exchange takes effect, while the object itself is
    // passed for its pivot.
    PointArray(nurbs, view.points.data(), static_cast<int32_t>(view.points.size()), true);
    IntList("MultiplicityU", view.multiplicity[0], true);
    IntList("MultiplicityV", view.multiplicity[1], true);
    SurfaceKnots(view.knots);
    GeometryCommon(nurbs);
    return true;
}

bool FbxGeomRecordWriter::NurbsSurface(FbxNurbsSurface& surface)
{
    // Without multiplicities the lists stay empty and their flag stays false, so no warning about
    // them can appear.
    const NurbsView view = MakeNurbsView(surface, nullptr, nullptr, false);
    if (view.points.empty()) return true;
    WarnNurbsView(*this, surface, view);
    mFile.FieldWriteStringField("Type", "NurbsSurface");
    mFile.FieldWriteIntField("NurbsSurfaceVersion", 100);
    mFile.FieldWriteBegin("SurfaceDisplay");
    mFile.FieldWriteInt(surface.GetSurfaceMode());
    mFile.FieldWriteInt(view.step[0]);
    mFile.FieldWriteInt(view.step[1]);
    mFile.FieldWriteEnd();
    mFile.FieldWriteBegin("NurbsSurfaceOrder");
    mFile.FieldWriteInt(view.order[0]);
    mFile.FieldWriteInt(view.order[1]);
    mFile.FieldWriteEnd();
    mFile.FieldWriteBegin("Dimensions");
    mFile.FieldWriteInt(view.count[0]);
    mFile.FieldWriteInt(view.count[1]);
    mFile.FieldWriteEnd();
    mFile.FieldWriteBegin("Step");
    mFile.FieldWriteInt(view.step[0]);
    mFile.FieldWriteInt(view.step[1]);
    mFile.FieldWriteEnd();
    mFile.FieldWriteBegin("Form");
    mFile.FieldWriteString(SurfaceFormWord(view.form[0]));
    mFile.FieldWriteString(SurfaceFormWord(view.form[1]));
    mFile.FieldWriteEnd();
    PointArray(surface, view.points.data(), static_cast<int32_t>(view.points.size()), true);
    SurfaceKnots(view.knots);
    GeometryCommon(surface);
    // Written after the common tail and as an integer, whereas the trimmed surface writes a bool
    // field of this name ahead of its tail.
    mFile.FieldWriteIntField("FlipNormals", surface.GetFlipNormals() ? 1 : 0);
    return true;
}

// ---- curves, trims, boundaries, lines, patches, subdivisions ----

bool FbxGeomRecordWriter::NurbsCurve(FbxNurbsCurve& curve)
{
    const int32_t count = curve.GetControlPointsCount();
    const FbxVec4d* points = curve.GetControlPoints();
    if (count <= 0 || points == nullptr) return true;
    // For curves, boundaries and lines the tail goes ahead of their own fields, the opposite of
    // meshes, NURBS surfaces and patches.
    GeometryCommon(curve);
    mFile.FieldWriteStringField("Type", "NurbsCurve");
    mFile.FieldWriteIntField("NurbsCurveVersion", 100);
    mFile.FieldWriteIntField("Order", curve.GetOrder());
    mFile.FieldWriteIntField("Dimension", static_cast<int32_t>(curve.GetDimension()));
    mFile.FieldWriteStringField("Form", CurveFormWord(curve.GetType()));
    mFile.FieldWriteBoolField("Rational", FbxNurbsHasWeights(points, count));
    // Four values per point are written even if "Rational" is false, so the weight is present in
    // either case.
    PointArray(curve, points, count, true);
    std::vector<double> knots;
    // A short knot vector causes a warning but not a failure; the list is written all the same.
    if (FbxBoundedCopy(knots, curve.GetKnotVector(), curve.GetKnotCount(), curve.KnotsReadable()))
        Warn("NURBS curve %s: knot vector shorter than its count and order ask; missing knots written as 0",
             curve.GetName());
    DoubleList("KnotVector", knots, true);
    return true;
}

bool FbxGeomRecordWriter::TrimNurbsSurface(FbxTrimNurbsSurface& trim)
{
    // All checks come before the first field, so a refused trim writes nothing. It needs an
    // underlying surface and a first boundary with at least one curve; further boundaries are not
    // examined.
    if (trim.GetNurbsSurface() == nullptr || trim.GetBoundaryCount(0) <= 0) return false;
    const FbxBoundary* first = trim.GetBoundary(0, 0);
    if (first == nullptr || first->GetCurveCount() <= 0) return false;
    mFile.FieldWriteIntField("TrimmedNurbVersion", 100);
    mFile.FieldWriteStringField("Type", "TrimNurbsSurface");
    mFile.FieldWriteBoolField("FlipNormals", trim.GetFlipNormals());
    GeometryCommon(trim);
    return true;
}

bool FbxGeomRecordWriter::Boundary(FbxBoundary& boundary)
{
    // An empty boundary is a failure, whereas an empty line or curve counts as success.
    if (boundary.GetCurveCount() <= 0) return false;
    GeometryCommon(boundary);
    mFile.FieldWriteStringField("Type", "Boundary");
    mFile.FieldWriteIntField("BoundaryVersion", 100);
    return true;
}

bool FbxGeomRecordWriter::Line(FbxLine& line)
{
    if (line.GetControlPointsCount() <= 0) return true;
    GeometryCommon(line);
    mFile.FieldWriteStringField("Type", "Line");
    mFile.FieldWriteIntField("LineVersion", 100);
    PointArray(line, line.GetControlPoints(), line.GetControlPointsCount(), false);
    // The clamp matters because a negative size cast to size_t would ask for an enormous vector.
    std::vector<int32_t> indices(static_cast<size_t>(std::max(line.GetIndexArraySize(), 0)));
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = line.GetPointIndexAt(static_cast<int32_t>(i));
    // End points are positions in the index list, not point indices. Indices 0, 1, 2, 3 with ends
    // at 1 and 3 become 0, -2, 2, -4.
    for (int32_t e = 0; e < line.GetEndPointCount(); ++e) {
        const int32_t position = line.GetEndPointAt(e);
        if (position < 0 || static_cast<size_t>(position) >= indices.size()) continue;
        int32_t& entry = indices[static_cast<size_t>(position)];
        // Leaving negative entries alone means a position listed twice keeps its mark.
        if (entry >= 0) entry = -(entry + 1);
    }
    IntList("PointsIndex", indices, false);
    return true;
}

const char* FbxGeomRecordWriter::PatchTypeName(int32_t type)
{
    static const char* const kNames[] = {"Bezier", "BezierQuadric", "Cardinal", "BSpline", "Linear"};
    // Returns null for a code outside 0 to 4, so callers must test the result before using it as a
    // string.
    return type >= 0 && type <= 4 ? kNames[type] : nullptr;
}

bool FbxGeomRecordWriter::Patch(FbxPatch& patch)
{
    if (patch.GetControlPointsCount() <= 0) return true;
    mFile.FieldWriteIntField("PatchVersion", 100);
    mFile.FieldWriteBegin("SurfaceDisplay");
    mFile.FieldWriteInt(patch.GetSurfaceMode());
    mFile.FieldWriteInt(patch.GetUStep());
    mFile.FieldWriteInt(patch.GetVStep());
    mFile.FieldWriteEnd();
    mFile.FieldWriteBegin("PatchType");
    for (int32_t type : {static_cast<int32_t>(patch.GetPatchUType()), static_cast<int32_t>(patch.GetPatchVType())}) {
        // An unknown code adds no string, so the field can hold fewer than two names.
        if (const char* name = PatchTypeName(type)) mFile.FieldWriteString(name);
    }
    mFile.FieldWriteEnd();
    mFile.FieldWriteBegin("Dimensions");
    mFile.FieldWriteInt(patch.GetUCount());
    mFile.FieldWriteInt(patch.GetVCount());
    mFile.FieldWriteEnd();
    mFile.FieldWriteBegin("Step");
    mFile.FieldWriteInt(patch.GetUStep());
    mFile.FieldWriteInt(patch.GetVStep());
    mFile.FieldWriteEnd();
    // Rows must stay in step with the names below. The first row is U then V, while the cap rows
    // are bottom then top of one direction.
    const bool flags[3][2] = {{patch.GetUClosed(), patch.GetVClosed()},
                              {patch.GetUCappedBottom(), patch.GetUCappedTop()},
                              {patch.GetVCappedBottom(), patch.GetVCappedTop()}};
    const char* const names[3] = {"Closed", "UCapped", "VCapped"};
    for (int k = 0; k < 3; ++k) {
        mFile.FieldWriteBegin(names[k]);
        mFile.FieldWriteInt(flags[k][0] ? 1 : 0);
        mFile.FieldWriteInt(flags[k][1] ? 1 : 0);
        mFile.FieldWriteEnd();
    }
    // Patch points go out with three values, so their weights are not written.
    PointArray(patch, patch.GetControlPoints(), patch.GetControlPointsCount(), false);
    GeometryCommon(patch);
    return true;
}

bool FbxGeomRecordWriter::Subdiv(FbxSubDiv& subdiv)
{
    // Writes its own "GeometryVersion" and does not call GeometryCommon, so there are no layer
    // elements or nested shapes here.
    mFile.FieldWriteIntField("GeometryVersion", 100);
    mFile.FieldWriteIntField("LevelCount", subdiv.GetLevelCount());
    mFile.FieldWriteIntField("CurrentLevel", subdiv.GetCurrentLevel());
    mFile.FieldWriteIntField("Smoothness", subdiv.GetSmoothness());
    return true;
}

// ---- the common tail ----

void FbxGeomRecordWriter::GeometryCommon(FbxGeometryBase& geometry)
{
    mFile.FieldWriteIntField("GeometryVersion", 124);
    // One table is passed through all the element writers and finally to Layers, which is why
    // Layers must run after them.
    FbxLayerElementTable table;
    const int32_t type = geometry.GetAttributeType();
    // Type 4 is the mesh. Other geometry gets material elements and, in FBX 6, texture elements,
    // but none of this group.
    if (type == 4) {
        NormalElements(geometry, table);
        BinormalElements(geometry, table);
        TangentElements(geometry, table);
        PolygonGroupElements(geometry, table);
        ColorElements(geometry, table);
        UVElements(geometry, table);
        SmoothingElements(geometry, table);
        UserDataElements(geometry, table);
        VisibilityElements(geometry, table);
        EdgeCreaseElements(geometry, table);
        VertexCreaseElements(geometry, table);
        HoleElements(geometry, table);
    }
    MaterialElements(geometry, table);
    if (mFbx6) TextureElements(geometry, table);
    Layers(geometry, table);

    // Blend-shape targets inside the geometry record: FBX 7.1 files and every FBX 6 file.
    const bool nestedShapes = mFbx6 || mFileVersion == 201100;
    auto* asGeometry = FbxDeformCast<FbxGeometry>(&geometry);
    // Trimmed surfaces, type 14, never carry nested targets, nor does geometry that does not cast
    // to FbxGeometry.
    if (!nestedShapes || type == 14 || asGeometry == nullptr) return;
    for (int32_t b = 0; b < asGeometry->GetDeformerCount(FbxDeformer::eBlendShape); ++b) {
        auto* blend = FbxDeformCast<FbxBlendShape>(asGeometry->GetDeformer(b, FbxDeformer::eBlendShape));
        // The null test sits in the loop condition, so a deformer that fails the cast is passed
        // over and the next one is still tried.
        for (int32_t c = 0; blend != nullptr && c < blend->GetBlendShapeChannelCount(); ++c) {
            const FbxBlendShapeChannel* channel = blend->GetBlendShapeChannel(c);
            // Just the first target shape of a channel is nested; a channel with three targets
            // contributes one, and a channel with none is skipped.
            const FbxShape* shape = channel != nullptr && channel->TargetShapeCount() > 0 ? channel->GetTargetShape(0)
                                                                                         : nullptr;
            // The base is the geometry being written, whereas WriteShape in the FBX 7 writer asks
            // the shape for its base.
            if (shape != nullptr) ShapeBody(*shape, shape->GetName(), asGeometry, true);
        }
    }
}

} // namespace Tessarine::fbx
