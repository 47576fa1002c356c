/*
 * Builds one fixed scene through the library's own classes, so that tests can compare it with an
 * expected text and with saved bytes. FillWholeScene adds the layers first, then changes the
 * render settings, then adds the material, the objects and the document's own values. AddTag
 * attaches each tag to the cube before its contents are filled in. What is made here goes into a
 * list or under a parent and is not freed here.
 */
#pragma once
// Test helper: the whole scene of the peer tests, a null holding a polygon
// cube with its data tags, a camera, a material, two layers (one nested),
// render settings with a video post and a multipass, and the view panel.

#include "DocumentFiles.h"

#include "sdk/c4dfile/BaseObject.h"
#include "sdk/c4dfile/ElementTypes.h"
#include "sdk/c4dfile/Layer.h"
#include "sdk/c4dfile/RenderData.h"
#include "sdk/c4dfile/SceneElements.h"
#include "sdk/c4dfile/Tags.h"
#include "sdk/c4dfile/VideoPost.h"

namespace C4DDocumentTest
{

inline GeString Named(const char* text) { return GeString(text, EncodingCodePage); }

// A new tag of the tag factory, appended to the object's tags.
inline BaseTag* AddTag(BaseObject* object, int32_t type)
{
    // Tags keep the order of the calls: the peer test's summary lists the cube's point tag first
    // and its selection last.
    BaseTag* tag = AllocTag(type);
    if (tag != nullptr) {
        object->GetTags().InsertLast(tag);
        tag->SetObject(object);
    }
    return tag;
}

inline void FillWholeScene(BaseDocument& document)
{
    auto* top = new LayerObject;
    top->SetName(Named("Geometry"));
    top->SetColor(GeVector(1.0, 0.5, 0.25));
    auto* nested = new LayerObject;
    nested->SetName(Named("Hidden"));
    nested->SetFlag(1001, 0);
    // The nested layer goes into its parent's child list, so the document's own list ends up with
    // two layers, not three.
    top->GetChildLayers()->InsertLast(nested);
    document.GetLayers()->InsertLast(top);
    auto* second = new LayerObject;
    second->SetName(Named("Lights"));
    second->SetFlag(1000, 1);
    document.GetLayers()->InsertLast(second);

    // Relies on a new document already holding one entry of render settings, which is changed here
    // instead of adding another.
    RenderData* settings = static_cast<RenderData*>(document.GetRenderDataList()->GetFirst());
    settings->SetName(Named("My Render Settings"));
    settings->GetDataContainer().SetFloat(5008, 1280);
    BaseVideoPost* post = NewBaseVideoPost(1036);
    post->SetName(Named("Glow"));
    post->GetSettings().SetFloat(10, 0.75);
    settings->GetVideoPosts().InsertLast(post);
    MultipassObject* pass = NewMultipassObject();
    pass->GetSettings().SetInt32(1003, 5);
    settings->GetMultipasses().InsertLast(pass);

    auto* material = new Material;
    material->SetName(Named("Mat"));
    document.GetMaterials()->InsertLast(material);

    BaseObject* null = AllocObject(5140);
    null->SetName(Named("Group"));
    BaseObject* cube = AllocObject(5100);
    cube->SetName(Named("Cube"));
    auto* points = static_cast<PointTag*>(AddTag(cube, kTagPoint));
    points->Resize(8);
    // Bits 0, 1 and 2 of the index choose the sign of x, y and z: point 5 is binary 101 and
    // becomes (100, -100, 100).
    for (int32_t i = 0; i < 8; ++i)
        points->GetPoints()[i] = GeVector(i & 1 ? 100 : -100, i & 2 ? 100 : -100, i & 4 ? 100 : -100);
    auto* polygons = static_cast<PolygonTag*>(AddTag(cube, kTagPolygon));
    polygons->Resize(6);
    // Each row walks round one side of the cube, so neighbouring indices differ in one bit; {0, 1,
    // 3, 2} is the side at z = -100.
    const int32_t faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (int32_t f = 0; f < 6; ++f)
        polygons->GetPolygons()[f] = CPolygon{faces[f][0], faces[f][1], faces[f][2], faces[f][3]};
    auto* uvw = static_cast<UVWTag*>(AddTag(cube, kTagUVW));
    uvw->SetName(Named("Map")); // an unnamed UVW tag is named when read
    uvw->Resize(6);
    for (int32_t f = 0; f < 6; ++f)
        for (int32_t c = 0; c < 4; ++c) uvw->SetCorner(f, c, GeVector(c & 1 ? 1.0 : 0.0, c & 2 ? 1.0 : 0.0, 0.0));
    auto* normals = static_cast<NormalTag*>(AddTag(cube, kTagNormal));
    normals->ResizeElements(6);
    // Twelve values for each of six polygons make 72; every third one is set, which leaves each
    // normal along z.
    for (int32_t i = 0; i < 6 * 12; ++i) normals->GetNormals()[i] = int16_t(i % 3 == 2 ? 32000 : 0);
    auto* weights = static_cast<VertexMapTag*>(AddTag(cube, kTagVertexMap));
    weights->ResizeElements(8);
    // Eighths are exact in a float, so point 4 gets exactly 0.5 and can be compared without a
    // tolerance.
    for (int32_t i = 0; i < 8; ++i) weights->GetWeights()[i] = float(i) / 8.0f;
    auto* selection = static_cast<SelectionTag*>(AddTag(cube, kTagPolygonSelection));
    selection->SetName(Named("Top"));
    selection->GetSelection().Select(1);
    selection->GetSelection().Select(3);
    // The cube hangs below the null, so the document's object list holds just the null and the
    // camera.
    null->InsertChildLast(cube);
    document.GetObjects()->InsertLast(null);
    BaseObject* camera = AllocObject(5103);
    camera->SetName(Named("Camera"));
    document.GetObjects()->InsertLast(camera);

    document.GetPrefs().SetFrameRate(25);
    document.GetPrefs().SetMaxTime(BaseTime(10.0, 1.0));
    document.GetDataContainer().SetString(kDocAuthor, Named("Ada"));
}

} // namespace C4DDocumentTest
