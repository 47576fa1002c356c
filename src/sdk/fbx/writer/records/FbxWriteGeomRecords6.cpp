// The FBX 6 writer's geometry, layer element, deformer and shape records: the same bodies as FBX 7 files in the
// FBX 6 form (runs of single values, FBX 6 versions) and the FBX 6 deformer pass.

#include "sdk/fbx/geometry/FbxBlendShape.h"
#include "sdk/fbx/geometry/FbxCluster.h"
#include "sdk/fbx/geometry/FbxDeformer.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxNurbs.h"
#include "sdk/fbx/geometry/FbxNurbsCurve.h"
#include "sdk/fbx/geometry/FbxNurbsSurface.h"
#include "sdk/fbx/geometry/FbxPatch.h"
#include "sdk/fbx/geometry/FbxShape.h"
#include "sdk/fbx/geometry/FbxSkin.h"
#include "sdk/fbx/geometry/FbxSubDiv.h"
#include "sdk/fbx/geometry/FbxTrimNurbsSurface.h"
#include "sdk/fbx/geometry/FbxVertexCacheDeformer.h"
#include "sdk/fbx/geometry/FbxWeightedMap.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/scene/FbxDocument.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/writer/fbx6/FbxFileWriter6.h"
#include "sdk/fbx/writer/records/FbxGeomRecords.h"

namespace Tessarine::fbx {

// Connects the FBX 6 writer to the shared record writer: a method builds a short-lived
// FbxGeomRecordWriter over the current container and hands it one object. WriteGeometryBody picks
// the method from an attribute type code, while WriteDeformers and WriteGeometryWeightedMaps walk
// a document's source objects and wrap each body in an object record. Geometry calls pass their
// geometry in so that its node becomes the model; deformer, shape and weighted map calls pass null
// and have none. A null mesh, patch or document counts as success with nothing written, but a null
// trimmed surface, boundary or shape is reported as a failure.
FbxGeomRecordWriter FbxFileWriter6::GeomRecords(FbxGeometryBase* geometry)
{
    // The numeric version can stay 0 because the FBX 6 flag alone makes GeometryCommon nest the
    // blend-shape targets.
    FbxGeomRecordWriter records(*Container(), &GetManager(), true, 0, FileVersion().GetChars());
    // The material and texture elements index the materials and textures of the node holding the geometry.
    records.SetModel(geometry != nullptr ? geometry->GetNode(0) : nullptr);
    return records;
}

// ---- geometry ----

bool FbxFileWriter6::WriteMesh(FbxMesh* mesh) { return mesh == nullptr || GeomRecords(mesh).Mesh(*mesh); }
bool FbxFileWriter6::WriteNurbs(FbxNurbs* nurbs) { return nurbs == nullptr || GeomRecords(nurbs).Nurbs(*nurbs); }

bool FbxFileWriter6::WriteNurbsSurface(FbxNurbsSurface* surface)
{
    return surface == nullptr || GeomRecords(surface).NurbsSurface(*surface);
}

bool FbxFileWriter6::WriteNurbsCurve(FbxNurbsCurve* curve)
{
    return curve == nullptr || GeomRecords(curve).NurbsCurve(*curve);
}

bool FbxFileWriter6::WriteTrimNurbsSurface(FbxTrimNurbsSurface* trim)
{
    // Null gives false here, so type 14 with an attribute that does not cast to a trimmed surface
    // fails instead of being skipped.
    return trim != nullptr && GeomRecords(trim).TrimNurbsSurface(*trim);
}

bool FbxFileWriter6::WriteBoundary(FbxBoundary* boundary)
{
    // A boundary without curves also fails, and the early return keeps its property block out of
    // the file.
    if (boundary == nullptr || !GeomRecords(boundary).Boundary(*boundary)) return false;
    // FBX 6 geometry object records carry no property block of their own: the boundary's follows its fields.
    WriteObjectProperties(boundary);
    return true;
}

bool FbxFileWriter6::WritePatch(FbxPatch* patch) { return patch == nullptr || GeomRecords(patch).Patch(*patch); }

bool FbxFileWriter6::WriteSubdiv(FbxSubDiv* subdiv)
{
    return subdiv == nullptr || GeomRecords(subdiv).Subdiv(*subdiv);
}

bool FbxFileWriter6::WriteGeometryCommon(FbxGeometryBase* geometry)
{
    // The tail reports no result of its own, so this returns true even when nothing was written.
    if (geometry != nullptr) GeomRecords(geometry).GeometryCommon(*geometry);
    return true;
}

bool FbxFileWriter6::WriteGeometryBody(FbxNodeAttribute* attribute, int32_t type)
{
    // Types 17 and 21, which the FBX 7 writer handles as shape and line, fall to the default here:
    // nothing is written and the call succeeds.
    switch (type) {
    case 4:
        return WriteMesh(FbxDeformCast<FbxMesh>(attribute));
    case 5:
        return WriteNurbs(FbxDeformCast<FbxNurbs>(attribute));
    case 6:
        return WritePatch(FbxDeformCast<FbxPatch>(attribute));
    case 13:
        return WriteNurbsCurve(FbxDeformCast<FbxNurbsCurve>(attribute));
    case 14:
        return WriteTrimNurbsSurface(FbxDeformCast<FbxTrimNurbsSurface>(attribute));
    case 15:
        return WriteBoundary(FbxDeformCast<FbxBoundary>(attribute));
    case 16:
        return WriteNurbsSurface(FbxDeformCast<FbxNurbsSurface>(attribute));
    case 19:
        return WriteSubdiv(FbxDeformCast<FbxSubDiv>(attribute));
    default:
        return true;
    }
}

// ---- deformers and shapes ----

bool FbxFileWriter6::WriteDeformers(FbxDocument* document)
{
    if (document == nullptr) return true;
    const FbxClassHandle kinds[] = {FbxSkin::StaticClassId(), FbxCluster::StaticClassId(),
                                    FbxVertexCacheDeformer::StaticClassId()};
    // Records come out grouped by kind, with skins first, then clusters, then vertex caches.
    for (const FbxClassHandle& kind : kinds) {
        const int32_t count = FbxDeformSrcCount(*document, kind);
        for (int32_t i = 0; i < count; ++i) {
            FbxObject* deformer = FbxDeformSrcAt(*document, kind, i);
            // Skipping before the header is written keeps a missing object from leaving an open
            // record behind.
            if (deformer == nullptr) continue;
            WriteObjectHeader(deformer, "Deformer");
            Container()->FieldWriteBlockBegin();
            Container()->FieldWriteIntField("Version", 100);
            WriteObjectProperties(deformer);
            // The two casts choose the body. A vertex cache deformer matches neither, so its
            // record holds just the version and the property block.
            if (auto* skin = FbxDeformCast<FbxSkin>(deformer)) GeomRecords(nullptr).SkinBody(*skin);
            if (auto* cluster = FbxDeformCast<FbxCluster>(deformer)) WriteClusterBody(cluster);
            // The block has to close before the field that contains it, in the reverse order of
            // opening.
            Container()->FieldWriteBlockEnd();
            Container()->FieldWriteEnd();
        }
    }
    return true;
}

bool FbxFileWriter6::WriteClusterBody(FbxCluster* cluster)
{
    if (cluster != nullptr) GeomRecords(nullptr).ClusterBody(*cluster);
    return true;
}

bool FbxFileWriter6::WriteShape(FbxShape* shape, const char* name, FbxGeometry* base)
{
    // The last argument asks for the nested form, which FBX 6 uses for shapes regardless of
    // version.
    return shape != nullptr && GeomRecords(nullptr).ShapeBody(*shape, name, base, true);
}

bool FbxFileWriter6::WriteGeometryWeightedMaps(FbxDocument* document)
{
    if (document == nullptr) return true;
    const int32_t count = FbxDeformSrcCount(*document, FbxGeometryWeightedMap::StaticClassId());
    for (int32_t i = 0; i < count; ++i) {
        auto* map = static_cast<FbxGeometryWeightedMap*>(
                FbxDeformSrcAt(*document, FbxGeometryWeightedMap::StaticClassId(), i));
        if (map == nullptr) continue;
        WriteObjectHeader(map, "GeometryWeightedMap");
        Container()->FieldWriteBlockBegin();
        // Unlike the deformer records above, no version field or property block is written around
        // this body.
        WriteGeometryWeightedMapBody(map);
        Container()->FieldWriteBlockEnd();
        Container()->FieldWriteEnd();
    }
    return true;
}

bool FbxFileWriter6::WriteGeometryWeightedMapBody(FbxGeometryWeightedMap* map)
{
    if (map != nullptr) GeomRecords(nullptr).GeometryWeightedMapBody(*map);
    return true;
}

} // namespace Tessarine::fbx
