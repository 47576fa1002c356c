// The FBX 7 writer's geometry, layer element, deformer and shape records: the object record around each
// deformer (header, "Version", progress step, property block) and the bodies of FbxGeomRecordWriter.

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
#include "sdk/fbx/geometry/FbxTrimNurbsSurface.h"
#include "sdk/fbx/geometry/FbxVertexCacheDeformer.h"
#include "sdk/fbx/geometry/FbxWeightedMap.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/scene/FbxDocument.h"
#include "sdk/fbx/scene/FbxLine.h"
#include "sdk/fbx/writer/fbx7/FbxFileWriter7.h"
#include "sdk/fbx/writer/records/FbxGeomRecords.h"

namespace Tessarine::fbx {

// Writes FBX 7 geometry and deformer records by building a new FbxGeomRecordWriter for each body,
// set up with the file version worked out here. Geometry methods write just the fields, whereas
// deformer methods also open and close the object record around them through a pair of helpers.
// WriteGeometryBody chooses the geometry method from the attribute's type code. The version number
// matters beyond the header, because it decides whether blend-shape targets are written in nested
// form. A null trimmed surface, boundary or shape is reported as a failure, while a null mesh,
// curve or deformer is skipped with success.
int32_t FbxFileWriter7Impl::GeomFileVersion() const
{
    // The version text wins if it gives at least 200000. A smaller result, including the 0 used
    // when there is no writer, falls back to the numeric version: 0 with 7300 gives 201300.
    const int32_t fromText = writer != nullptr ? FbxGeomVersionNumber(writer->FileVersion().GetChars()) : 0;
    if (fromText >= 200000) return fromText;
    switch (FileVersion()) {
    case 7100:
        return 201100;
    case 7200:
        return 201200;
    case 7300:
        return 201300;
    case 7400:
        return 201400;
    // Any number not listed, older or newer, is treated as 201600.
    default:
        return 201600;
    }
}

FbxGeomRecordWriter FbxFileWriter7Impl::GeomRecords()
{
    // The false selects the FBX 7 form, so the version number is what decides about nested shapes.
    // No model is set here, unlike in the FBX 6 writer.
    return FbxGeomRecordWriter(*fieldFile, manager, false, GeomFileVersion(),
                               writer != nullptr ? writer->FileVersion().GetChars() : "");
}

// ---- geometry ----

bool FbxFileWriter7Impl::WriteMesh(FbxMesh* mesh) { return mesh == nullptr || GeomRecords().Mesh(*mesh); }
bool FbxFileWriter7Impl::WriteNurbs(FbxNurbs* nurbs) { return nurbs == nullptr || GeomRecords().Nurbs(*nurbs); }

bool FbxFileWriter7Impl::WriteNurbsSurface(FbxNurbsSurface* surface)
{
    return surface == nullptr || GeomRecords().NurbsSurface(*surface);
}

bool FbxFileWriter7Impl::WriteNurbsCurve(FbxNurbsCurve* curve)
{
    return curve == nullptr || GeomRecords().NurbsCurve(*curve);
}

bool FbxFileWriter7Impl::WriteTrimNurbsSurface(FbxTrimNurbsSurface* trim)
{
    // Null is a failure here, as it is for boundaries and shapes, so a failed cast in
    // WriteGeometryBody reaches the caller as false.
    return trim != nullptr && GeomRecords().TrimNurbsSurface(*trim);
}

bool FbxFileWriter7Impl::WriteBoundary(FbxBoundary* boundary)
{
    return boundary != nullptr && GeomRecords().Boundary(*boundary);
}

bool FbxFileWriter7Impl::WriteLine(FbxLine* line) { return line == nullptr || GeomRecords().Line(*line); }
bool FbxFileWriter7Impl::WritePatch(FbxPatch* patch) { return patch == nullptr || GeomRecords().Patch(*patch); }

bool FbxFileWriter7Impl::WriteGeometryCommon(FbxGeometryBase* geometry)
{
    if (geometry != nullptr) GeomRecords().GeometryCommon(*geometry);
    return true;
}

bool FbxFileWriter7Impl::WriteGeometryBody(FbxNodeAttribute* attribute, int32_t type)
{
    // Type 19, the FBX 6 subdivision object, has no case here and ends in the default, which
    // writes nothing and succeeds.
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
    case 17:
        return WriteShape(FbxDeformCast<FbxShape>(attribute));
    case 21:
        return WriteLine(FbxDeformCast<FbxLine>(attribute));
    default:
        return true;
    }
}

// ---- deformers ----

namespace {

// Header, block, "Version", progress step and property block of a "Deformer" record; the caller writes the rest
// and closes it with CloseDeformerRecord.
void OpenDeformerRecord(FbxFileWriter7Impl& impl, FbxObject* object, int32_t version)
{
    // Leaves the record's block open on return. Each call needs exactly one CloseDeformerRecord
    // after it, with no return in between, or later records would end up inside this one.
    impl.WriteObjectHeader(object, "Deformer", object->GetTypeName());
    impl.fieldFile->FieldWriteBlockBegin();
    impl.fieldFile->FieldWriteIntField("Version", version);
    impl.AdvanceProgress(object);
    impl.WritePropertyBlock(object);
}

void CloseDeformerRecord(FbxFileWriter7Impl& impl)
{
    impl.fieldFile->FieldWriteBlockEnd();
    impl.fieldFile->FieldWriteEnd();
}

} // namespace

bool FbxFileWriter7Impl::WriteSkin(FbxSkin* skin)
{
    if (skin == nullptr) return true;
    // Skins carry version 101, while the other deformer records here carry 100.
    OpenDeformerRecord(*this, skin, 101);
    GeomRecords().SkinBody(*skin);
    CloseDeformerRecord(*this);
    return true;
}

bool FbxFileWriter7Impl::WriteCluster(FbxCluster* cluster)
{
    if (cluster == nullptr) return true;
    OpenDeformerRecord(*this, cluster, 100);
    GeomRecords().ClusterBody(*cluster);
    CloseDeformerRecord(*this);
    return true;
}

bool FbxFileWriter7Impl::WriteVertexCacheDeformer(FbxVertexCacheDeformer* deformer)
{
    if (deformer == nullptr) return true;
    // There is no body to add: what this record holds beyond its version comes from the property
    // block, so it closes at once.
    OpenDeformerRecord(*this, deformer, 100);
    CloseDeformerRecord(*this);
    return true;
}

bool FbxFileWriter7Impl::WriteBlendShape(FbxBlendShape* blendShape)
{
    if (blendShape == nullptr) return true;
    // Channels are not written inside this record; WriteBlendShapeChannel gives each its own
    // "Deformer" record.
    OpenDeformerRecord(*this, blendShape, 100);
    CloseDeformerRecord(*this);
    return true;
}

bool FbxFileWriter7Impl::WriteBlendShapeChannel(FbxBlendShapeChannel* channel)
{
    if (channel == nullptr) return true;
    OpenDeformerRecord(*this, channel, 100);
    GeomRecords().BlendShapeChannelBody(*channel);
    CloseDeformerRecord(*this);
    return true;
}

bool FbxFileWriter7Impl::WriteShape(FbxShape* shape)
{
    if (shape == nullptr) return false;
    // This is the same version test that GeometryCommon uses for targets inside a geometry record,
    // so the two must change together. With no usable version text, 7100 maps to 201100 and gives
    // the nested form, and 7200 maps to 201200 and does not.
    const bool nested = GeomFileVersion() == 201100;
    return GeomRecords().ShapeBody(*shape, shape->GetName(), shape->GetBaseGeometry(), nested);
}

// ---- geometry weighted maps ----

bool FbxFileWriter7Impl::WriteGeometryWeightedMaps(FbxDocument* written)
{
    if (written == nullptr) return true;
    std::vector<FbxObject*> maps;
    // The maps are gathered into a list first, and the records are then written from that list.
    CollectObjectsOfClass(written, FbxGeometryWeightedMap::StaticClassId(), maps);
    for (FbxObject* object : maps) {
        // Cancelling is checked between maps, so a record that was begun is still closed properly.
        // The method returns true even then, and a caller that needs to know has to look at the
        // flag.
        if (cancelled) break;
        auto* map = static_cast<FbxGeometryWeightedMap*>(object);
        if (!object->Is(FbxGeometryWeightedMap::StaticClassId())) continue;
        WriteObjectHeader(map, "GeometryWeightedMap", map->GetTypeName());
        fieldFile->FieldWriteBlockBegin();
        WriteGeometryWeightedMapBody(map);
        fieldFile->FieldWriteBlockEnd();
        fieldFile->FieldWriteEnd();
    }
    return true;
}

bool FbxFileWriter7Impl::WriteGeometryWeightedMapBody(FbxGeometryWeightedMap* map)
{
    if (map != nullptr) GeomRecords().GeometryWeightedMapBody(*map);
    return true;
}

} // namespace Tessarine::fbx
