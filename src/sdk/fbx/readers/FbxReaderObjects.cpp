// The objects section of FBX 7, 6 and 5 files: the walk over the record types, the decoding of each record's
// header, the dispatch by type and subtype to the creation and content readers, and the records that carry
// nothing but properties.
#include "sdk/fbx/readers/FbxReaderObjects.h"

#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/animation/FbxConstraint.h"
#include "sdk/fbx/animation/FbxConstraintKinds.h"
#include "sdk/fbx/character/FbxCharacter.h"
#include "sdk/fbx/character/FbxCharacterPose.h"
#include "sdk/fbx/character/FbxControlSetPlug.h"
#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxFile.h"
#include "sdk/fbx/core/FbxPathTools.h"
#include "sdk/fbx/geometry/FbxBlendShape.h"
#include "sdk/fbx/geometry/FbxCluster.h"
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
#include "sdk/fbx/geometry/FbxCache.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/io/FbxProgressTracker.h"
#include "sdk/fbx/readers/FbxFileReader7.h"
#include "sdk/fbx/readers/FbxObjectCreation.h"
#include "sdk/fbx/readers/FbxReaderDefinitions.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxCollection.h"
#include "sdk/fbx/scene/FbxDisplayLayer.h"
#include "sdk/fbx/scene/FbxDocument.h"
#include "sdk/fbx/scene/FbxDocumentInfo.h"
#include "sdk/fbx/scene/FbxGenericNode.h"
#include "sdk/fbx/scene/FbxGlobalSettings.h"
#include "sdk/fbx/scene/FbxLine.h"
#include "sdk/fbx/scene/FbxMediaClip.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxPose.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxSelectionSet.h"
#include "sdk/fbx/scene/FbxThumbnail.h"
#include "sdk/fbx/shading/FbxFileTexture.h"
#include "sdk/fbx/shading/FbxLayeredTexture.h"
#include "sdk/fbx/shading/FbxProceduralTexture.h"
#include "sdk/fbx/shading/FbxSurfaceMaterial.h"
#include "sdk/fbx/shading/FbxSurfacePhong.h"

#include <cstring>

namespace Tessarine::fbx {

namespace {

// Read with a default of true, so shapes load unless the setting turns them off. The FBX 7
// dispatch consults it in two places with different outcomes: a shape geometry falls back to a
// properties-only object, while a blend shape deformer or channel is not made at all.
const char* const kObjectsShapeOption = "Import|AdvOptGrp|FileFormat|Fbx|Shape";
const char* const kObjectsExtractOption = "Import|AdvOptGrp|FileFormat|Fbx|ExtractEmbeddedData";
// An empty folder means no preference: the audio reader then passes null to the container's media
// folder lookup instead of an empty path.
const char* const kObjectsExtractFolderOption = "Import|IncludeGrp|EmbedTexture|ExtractFolder";

// Exact, case-sensitive comparison. Neither argument may be null, so a record's type and subtype
// have to be real strings, empty at the least; the section readers take both from texts they hold.
bool ObjectsSame(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

using ObjectsReader7 = bool (*)(FbxFileReader7Private&, FbxObject&, const FbxObjectRecord&);
using ObjectsReader6 = bool (*)(FbxReaderContext6&, FbxObject&, const FbxObjectRecord&);

// How a typed row ends.
enum class ObjectsAfter { RegisterConnect, Register, ConnectThenMap, Map };

// A row of the typed creations: record type, subtype (null: any), class, class-name override, content readers.
struct ObjectsTypedRow {
    const char* type;
    // Null matches whatever subtype the record has, while an empty string would match only a
    // record with an empty subtype.
    const char* subtype;
    // A function rather than a handle: the tables are built during static initialization, and the
    // class is asked for only when a row is used.
    FbxClassHandle (*classId)();
    // Passed on to the creation as it stands; the rows that need no override hold an empty string,
    // not null.
    const char* className;
    // May be null only while the matching version flag below is false. The dispatchers call the
    // reader of a found row without testing it, so a row with a null reader and a true flag would
    // crash on its first record.
    ObjectsReader7 read7;
    ObjectsReader6 read6;
    // A false flag hides the row from that version. "Geometry"/"Subdiv" in FBX 7 therefore finds
    // no row here and ends on the generic path, which reads its properties only.
    bool fbx7;
    bool fbx6;
    // Used by the FBX 6 dispatch alone. FBX 7 rows end in Objects7Typed, which registers by id and
    // connects whatever is set here.
    ObjectsAfter after6;
};

FbxClassHandle ObjectsRowClass(FbxClassRow row) { return FbxRegisteredClassId(row); }
// Gives a class known only by its registry row the same function shape as a StaticClassId, so that
// both kinds fit the classId column. The row is a template argument because a plain function
// pointer cannot carry a value along.
template <FbxClassRow Row>
FbxClassHandle ObjectsClassOfRow()
{
    return ObjectsRowClass(Row);
}

// Adapts the properties-only reader to the column's signature; the record has nothing more to
// offer such an object.
bool ObjectsPlainReader7(FbxFileReader7Private& reader, FbxObject& object, const FbxObjectRecord&)
{
    return ReadPlainProperties7(reader, object);
}
bool ObjectsPlainReader6(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord&)
{
    return ReadPlainProperties6(reader, object);
}

// The ending shared by the rows below: the object enters the name map first and is then connected
// to its container.
constexpr ObjectsAfter kMapConnect = ObjectsAfter::RegisterConnect;

// The rows whose object is a plain typed creation, in dispatch order. Rows that need more (models, attributes,
// materials, poses, constraints, documents-only rows) are handled before this table.
const ObjectsTypedRow kObjectsTypedRows[] = {
        {"Geometry", "Mesh", &FbxMesh::StaticClassId, "", &ReadMesh7, &ReadMesh6, true, true, kMapConnect},
        {"Geometry", "Subdiv", &FbxSubDiv::StaticClassId, "", nullptr, &ReadSubDiv6, false, true, kMapConnect},
        {"Geometry", "Nurb", &FbxNurbs::StaticClassId, "", &ReadGeometrySurface7, &ReadGeometrySurface6, true, true,
         kMapConnect},
        {"Geometry", "NurbsSurface", &FbxNurbsSurface::StaticClassId, "", &ReadGeometrySurface7, &ReadGeometrySurface6,
         true, true, kMapConnect},
        {"Geometry", "Patch", &FbxPatch::StaticClassId, "", &ReadGeometrySurface7, &ReadGeometrySurface6, true, true,
         kMapConnect},
        {"Geometry", "NurbsCurve", &FbxNurbsCurve::StaticClassId, "", &ReadGeometrySurface7, &ReadGeometrySurface6,
         true, true, kMapConnect},
        {"Geometry", "TrimNurbsSurface", &FbxTrimNurbsSurface::StaticClassId, "", &ReadGeometrySurface7,
         &ReadGeometrySurface6, true, true, kMapConnect},
        {"Geometry", "Boundary", &FbxBoundary::StaticClassId, "", &ReadGeometrySurface7, &ReadGeometrySurface6, true,
         true, kMapConnect},
        {"Geometry", "Line", &FbxLine::StaticClassId, "", &ReadGeometrySurface7, nullptr, true, false, kMapConnect},
        {"Texture", nullptr, &FbxFileTexture::StaticClassId, "ADSKTextureDefinition", &ReadTexture7, &ReadTexture6,
         true, true, kMapConnect},
        {"Thumbnail", nullptr, &FbxThumbnail::StaticClassId, "", &ReadThumbnail7, &ReadThumbnail6, true, true,
         kMapConnect},
        {"Video", nullptr, &FbxVideo::StaticClassId, "", &ReadVideo7, &ReadVideo6, true, true, kMapConnect},
};

// Point caches, in scenes only.
const ObjectsTypedRow kObjectsCacheRow = {
        "Cache", nullptr, &FbxCache::StaticClassId, "", &ReadCache7, &ReadCache6, true, true, kMapConnect};

// Rows after the deformers, poses, generic nodes, constraints and scene-only rows.
const ObjectsTypedRow kObjectsLateRows[] = {
        {"Implementation", nullptr, &ObjectsClassOfRow<FbxClassRow::Implementation>, "", &ReadImplementation7,
         &ReadImplementation6, true, true, kMapConnect},
        {"BindingTable", nullptr, &ObjectsClassOfRow<FbxClassRow::BindingTable>, "", &ReadImplementation7,
         &ReadImplementation6, true, true, kMapConnect},
        {"BindingOperator", nullptr, &ObjectsClassOfRow<FbxClassRow::BindingOperator>, "", &ReadImplementation7,
         &ReadImplementation6, true, true, kMapConnect},
        {"SelectionNode", nullptr, &FbxSelectionNode::StaticClassId, "", &ReadSmallRecord7, &ReadSmallRecord6, true,
         true, kMapConnect},
        {"Collection", "SelectionSet", &FbxSelectionSet::StaticClassId, "", &ReadSmallRecord7, &ReadSmallRecord6, true,
         true, kMapConnect},
        {"Collection", nullptr, &FbxCollection::StaticClassId, "", &ReadSmallRecord7, &ReadSmallRecord6, true, true,
         kMapConnect},
        {"Document", nullptr, &FbxDocument::StaticClassId, "", &ReadSmallRecord7, &ReadSmallRecord6, true, true,
         kMapConnect},
        {"LayeredTexture", nullptr, &FbxLayeredTexture::StaticClassId, "", &ReadTexture7, &ReadTexture6, true, true,
         kMapConnect},
        {"ProceduralTexture", nullptr, &FbxProceduralTexture::StaticClassId, "", &ReadTexture7, nullptr, true, false,
         kMapConnect},
        {"ObjectMetaData", nullptr, &ObjectsClassOfRow<FbxClassRow::ObjectMetaData>, "", &ObjectsPlainReader7,
         &ObjectsPlainReader6, true, true, kMapConnect},
        {"AnimationStack", nullptr, &FbxAnimStack::StaticClassId, "", &ReadAnimationStack7, nullptr, true, false,
         kMapConnect},
        {"AnimationLayer", nullptr, &FbxAnimLayer::StaticClassId, "", &ReadAnimationLayer7, nullptr, true, false,
         kMapConnect},
        {"AnimationCurveNode", nullptr, &FbxAnimCurveNode::StaticClassId, "", &ReadAnimationCurveNode7, nullptr, true,
         false, kMapConnect},
        // The curve class is abstract: its objects are of the key-curve class.
        {"AnimationCurve", nullptr, &FbxAnimCurveKFCurve::StaticClassId, "", &ReadAnimationCurve7, nullptr, true, false,
         kMapConnect},
        {"AudioLayer", nullptr, &FbxAudioLayer::StaticClassId, "", &ReadAudioLayer7, nullptr, true, false, kMapConnect},
        {"Audio", nullptr, &FbxAudio::StaticClassId, "", &ReadAudio7, nullptr, true, false, kMapConnect},
};

// The first match wins, so a row with a subtype has to stand before a row of the same type that
// takes any: "Collection"/"SelectionSet" placed after the open "Collection" row would never be
// reached. Null means no row, and the caller goes on with its later branches.
const ObjectsTypedRow* ObjectsFindRow(const ObjectsTypedRow* rows, size_t count, const char* type, const char* subtype,
                                      int version)
{
    for (size_t i = 0; i < count; ++i) {
        const ObjectsTypedRow& row = rows[i];
        // Any version other than 7 is looked up by the FBX 6 flag, so the record's version must be
        // set before the lookup.
        if (version == 7 ? !row.fbx7 : !row.fbx6) continue;
        if (!ObjectsSame(row.type, type)) continue;
        if (row.subtype != nullptr && !ObjectsSame(row.subtype, subtype)) continue;
        return &row;
    }
    return nullptr;
}

// Takes the row count from the array type, so a row added to a table is searched without a count
// to keep in step.
template <size_t N>
const ObjectsTypedRow* ObjectsFindRow(const ObjectsTypedRow (&rows)[N], const FbxObjectRecord& record)
{
    return ObjectsFindRow(rows, N, record.type, record.subtype, record.version);
}

// The constraint class registered for the subtype; null (nothing made) unless it makes an FbxConstraint.
FbxObject* ObjectsAllocateConstraint(FbxManager* manager, const FbxObjectRecord& record)
{
    const FbxClassHandle classId = manager->FindClassByFbxType("Constraint", record.subtype);
    if (!classId.IsValid()) return nullptr;
    // Made by the manager, which destroys it with the scene's other objects.
    FbxObject* object = manager->CreateObject(classId, record.name);
    // The registered class may make something that is no constraint. The constraint readers must
    // not get such an object, so it is destroyed here and the null answer sends the record to the
    // generic path.
    if (object != nullptr && !object->Is(FbxConstraint::StaticClassId())) {
        object->Destroy();
        return nullptr;
    }
    return object;
}

// The object of a record that no row handles: the class found or registered for its type and subtype, a fresh
// object with its template, or a clone of the reference object.
FbxObject* ObjectsCreateGeneric(FbxManager* manager, const FbxPropertyTemplateMap* templates,
                                const FbxObjectRecord& record)
{
    // The class may still be invalid after this. Without a reference object that gives null, and
    // the callers then skip the record.
    const FbxClassHandle classId = FindOrRegisterObjectClass(record.type, record.subtype, manager);
    if (record.reference != nullptr)
        return CreateObjectOfClass(manager, record.name, record.reference, classId, templates);
    FbxObject* object = classId.IsValid() ? manager->CreateObject(classId, record.name) : nullptr;
    // The template goes on before the caller reads the property block, so values from the record
    // replace template values and not the other way round. An object made from a reference gets
    // the templates through its own creation call above.
    if (object && templates) templates->ApplyTemplate(object);
    return object;
}

// ---- FBX 7 ----

void Objects7Finish(FbxFileReader7Private& reader, const FbxObjectRecord& record, FbxObject* object, bool connect)
{
    // With connect false the object is entered under its id only. The callers that pass false made
    // their object with CreateIn, which was already given the scene or container.
    if (connect) RegisterAndConnectObject(reader, record.id, object, record.container);
    else RegisterObject(reader, record.id, object);
}

// The generic path: the class found or registered for the type and subtype, the property block.
void Objects7Generic(FbxFileReader7Private& reader, const FbxObjectRecord& record)
{
    // Creation, then properties, then registration. The result of the property read is ignored: an
    // object whose block is missing or unreadable still takes its id, so that later lookups of
    // that id find it.
    FbxObject* object = ObjectsCreateGeneric(reader.manager, reader.templates, record);
    if (object == nullptr) return;
    ReadPlainProperties7(reader, *object);
    Objects7Finish(reader, record, object, true);
}

// The reader's answer is not used, so an object whose content reader fails stays registered and
// connected. Records that must vanish on failure go through Objects7Checked instead.
void Objects7Typed(FbxFileReader7Private& reader, const FbxObjectRecord& record, const ObjectsTypedRow& row)
{
    FbxObject* object = CreateOrCloneObjectOfClass(reader.manager, row.classId(), record.name, record.reference,
                                                   reader.templates, row.className);
    if (object == nullptr) return;
    row.read7(reader, *object, record);
    Objects7Finish(reader, record, object, true);
}

// A pose or constraint: destroyed when its reader fails.
void Objects7Checked(FbxFileReader7Private& reader, const FbxObjectRecord& record, FbxObject* object,
                     ObjectsReader7 read, bool connect)
{
    if (object == nullptr) return;
    // The object is read before it is registered. A failed one can therefore be destroyed without
    // leaving a dead pointer under its id.
    if (!read(reader, *object, record)) {
        object->Destroy();
        return;
    }
    Objects7Finish(reader, record, object, connect);
}

// The tests run from the most specific to the most general and each handled type returns, so their
// order is part of the behaviour. Some branches also require a scene: where that is tested
// together with the type, a record outside a scene falls through to the generic path; where it is
// tested inside the branch, the record is dropped.
void Objects7Dispatch(FbxFileReader7Private& reader, const FbxObjectRecord& record)
{
    const char* type = record.type;
    const char* subtype = record.subtype;
    const bool scene = record.scene != nullptr;
    FbxManager* manager = reader.manager;

    if (ObjectsSame(type, "PluginParameters") && reader.reader)
        reader.reader->ReadPluginParameters(record.name, subtype);

    // Makes no object in FBX 7. The FBX 6 and 5 dispatches do read this record and put the result
    // in place of the document's info.
    if (ObjectsSame(type, "SceneInfo")) return;
    if (ObjectsSame(type, "Model")) {
        auto* node = static_cast<FbxNode*>(
                CreateOrCloneObject<FbxNode>(manager, record.name, record.reference, reader.templates));
        if (node == nullptr) return;
        ReadNode7(reader, *node, record);
        // Models are entered twice: by name in the model table here, and by id in the step below.
        // The name is taken after the read, so it is the one the node ends up with.
        reader.modelTable.Add(node->GetName(), node);
        Objects7Finish(reader, record, node, true);
        return;
    }
    if (ObjectsSame(type, "NodeAttribute")) {
        // The class depends on the subtype, so the creation has its own function; null means no
        // attribute is made and the record is skipped.
        FbxObject* attribute = CreateNodeAttribute7(reader, record);
        if (attribute == nullptr) return;
        ReadNodeAttribute7(reader, *attribute, record);
        Objects7Finish(reader, record, attribute, true);
        return;
    }
    if (ObjectsSame(type, "Geometry") && ObjectsSame(subtype, "Shape")) {
        // With shapes switched off the record still becomes an object, through the generic path
        // below, so its id stays known although the shape data is not read.
        if (reader.BoolOption(kObjectsShapeOption, true)) {
            FbxObject* shape = CreateOrCloneObject<FbxShape>(manager, record.name, record.reference, reader.templates);
            if (shape == nullptr) return;
            ReadShape7(reader, *shape, record);
            Objects7Finish(reader, record, shape, true);
            return;
        }
        Objects7Generic(reader, record);
        return;
    }
    if (ObjectsSame(type, "Material")) {
        // A second material under an id already read is not made at all.
        if (reader.idToObject.Find(record.id) != nullptr) return;
        FbxObject* material = CreateMaterial7(reader, record);
        if (material == nullptr) return;
        ReadMaterial7(reader, *material, record);
        Objects7Finish(reader, record, material, true);
        return;
    }
    // Tested after models, attributes, shapes and materials, which need more than create, read and
    // finish. "Geometry"/"Shape" has no row in the table for that reason.
    if (const ObjectsTypedRow* row = ObjectsFindRow(kObjectsTypedRows, record)) {
        Objects7Typed(reader, record, *row);
        return;
    }
    // Outside a scene this test fails and the record ends on the generic path as a properties-only
    // object.
    if (ObjectsSame(type, "Container") && scene) {
        // An FbxContainer (with its template object); a failed creation skips the record.
        FbxObject* object = CreateOrCloneObjectOfClass(manager, FbxRegisteredClassId(FbxClassRow::Container),
                                                       record.name, record.reference, reader.templates, "");
        if (object == nullptr) return;
        ReadContainer7(reader, *object, record);
        Objects7Finish(reader, record, object, true);
        return;
    }
    if (ObjectsSame(type, "Deformer")) {
        // Unlike containers and caches, a deformer outside a scene is dropped and gets no generic
        // object.
        if (!scene) return;
        // Starts invalid and stays so for a subtype not named below; that is how an unknown
        // deformer is told from a known one further down.
        FbxClassHandle classId;
        // Marks the two kinds that belong to shapes, so the shape option can hold them back while
        // skins, clusters and vertex caches load regardless of it.
        bool shapes = false;
        if (ObjectsSame(subtype, "Skin")) classId = FbxSkin::StaticClassId();
        else if (ObjectsSame(subtype, "Cluster")) classId = FbxCluster::StaticClassId();
        else if (ObjectsSame(subtype, "VertexCacheDeformer")) classId = FbxVertexCacheDeformer::StaticClassId();
        else if (ObjectsSame(subtype, "BlendShape")) classId = FbxBlendShape::StaticClassId(), shapes = true;
        else if (ObjectsSame(subtype, "BlendShapeChannel"))
            classId = FbxBlendShapeChannel::StaticClassId(), shapes = true;
        // Has to come before the option test: an unknown deformer kind keeps a generic object
        // whatever the shape option says.
        if (!classId.IsValid()) {
            Objects7Generic(reader, record);
            return;
        }
        if (shapes && !reader.BoolOption(kObjectsShapeOption, true)) return;
        FbxObject* object =
                CreateOrCloneObjectOfClass(manager, classId, record.name, record.reference, reader.templates, "");
        if (object == nullptr) return;
        ReadDeformer7(reader, *object, record);
        Objects7Finish(reader, record, object, true);
        return;
    }
    if (ObjectsSame(type, "Pose")) {
        // The branches below use the scene pointer directly, so a pose without one has to leave
        // here.
        if (!scene) return;
        if (ObjectsSame(subtype, "CharacterPose")) {
            // Made in the scene already, hence registered without a further connection. On failure
            // Objects7Checked destroys it.
            Objects7Checked(reader, record, FbxCharacterPose::CreateIn(record.scene, record.name), &ReadCharacterPose7,
                            false);
        } else if (ObjectsSame(subtype, "BindPose") || ObjectsSame(subtype, "RestPose")) {
            FbxPose* pose = FbxPose::Create(manager, record.name);
            // True makes a bind pose, false a rest pose; the test above lets only these two
            // subtypes through. The kind is set before the read, so the pose reader can rely on
            // it. A failed creation passes on as null, which Objects7Checked accepts.
            if (pose) pose->SetPoseKind(ObjectsSame(subtype, "BindPose"));
            Objects7Checked(reader, record, pose, &ReadPose7, true);
        }
        return;
    }
    if (ObjectsSame(type, "GenericNode")) {
        FbxObject* object = FbxGenericNode::Create(manager, record.name);
        if (object == nullptr) return;
        ReadGenericNode7(reader, *object, record);
        Objects7Finish(reader, record, object, true);
        return;
    }
    if (ObjectsSame(type, "Constraint")) {
        if (ObjectsSame(subtype, "Character")) {
            // A character is made in the record's container and needs no class lookup. It is
            // registered without connecting, and kept whatever its reader answers.
            FbxObject* character = FbxCharacter::CreateIn(record.container, record.name);
            if (character == nullptr) return;
            ReadCharacter7(reader, *character, record);
            Objects7Finish(reader, record, character, false);
            return;
        }
        // Null here covers both a subtype without a registered class and a class that makes no
        // constraint. Either way the generic path below still gives the record an object.
        if (FbxObject* constraint = ObjectsAllocateConstraint(manager, record)) {
            Objects7Checked(reader, record, constraint, &ReadConstraint7, true);
            return;
        }
        Objects7Generic(reader, record);
        return;
    }
    if (scene && ObjectsSame(type, "ControlSetPlug")) {
        // A plug record of another subtype is dropped; it does not go on to the generic path.
        if (!ObjectsSame(subtype, "ControlSetPlug")) return;
        FbxObject* plug = FbxControlSetPlug::CreateIn(record.container, record.name);
        if (plug == nullptr) return;
        reader.container->FieldReadIntField("Version", 100);
        ReadPlainProperties7(reader, *plug);
        Objects7Finish(reader, record, plug, false);
        return;
    }
    if (scene && ObjectsSame(type, "Cache")) {
        Objects7Typed(reader, record, kObjectsCacheRow);
        return;
    }
    if (scene && ObjectsSame(type, "GlobalSettings")) {
        // Reads into the settings object the scene already owns. Nothing is created, so nothing is
        // registered under the record's id.
        if (FbxGlobalSettings* settings = record.scene->GetGlobalSettings()) ReadGlobalSettings(reader, *settings);
        return;
    }
    // Reached only by types no branch above has claimed. The animation, audio and procedural
    // texture rows carry the FBX 7 flag alone.
    if (const ObjectsTypedRow* row = ObjectsFindRow(kObjectsLateRows, record)) {
        Objects7Typed(reader, record, *row);
        return;
    }
    if (ObjectsSame(type, "SceneReference")) {
        FbxObject* object = CreateOrCloneObjectOfClass(manager, FbxRegisteredClassId(FbxClassRow::SceneReference),
                                                       record.name, record.reference, reader.templates, "");
        if (object == nullptr) return;
        ReadSceneReference7(reader, *object, record);
        // Scene references are handed to the manager and are neither entered under their id nor
        // connected to the container, so a later lookup by id does not find them through this
        // branch.
        manager->AddSceneReference(object);
        return;
    }
    // The last resort for types without a branch or row: a class is found or registered for the
    // type, which keeps records of unknown kinds with their properties.
    Objects7Generic(reader, record);
}

} // namespace

// Remembers where the status lives and a copy of what it held. The status object must outlive this
// guard, which writes to it again at the end of the scope.
FbxKeptStatus::FbxKeptStatus(FbxErrorState& status) : mStatus(&status), mKept(status) {}

FbxKeptStatus::~FbxKeptStatus()
{
    // Brings an earlier error back only when the scope ended with a clear status. With code 7 on
    // entry and a reader that resets the status to 0, code 7 is restored; had the reader left
    // another error, the newer one would stay. A status that was clear on entry is left as it is.
    if (mStatus->GetCode() == 0 && mKept.GetCode() != 0) *mStatus = mKept;
}

// ---- FBX 7 ----

void OrderObjectTypes(FbxStringList& objectTypes)
{
    // Each name found is inserted at position 0, so the last name in this array ends up first:
    // node attributes come before models, then materials, procedural textures, textures and
    // videos. Adding a name at the end of the array puts it at the very front of the list.
    static constexpr const char* kFront[] = {"Video",    "Texture", "ProceduralTexture",
                                             "Material", "Model",   "NodeAttribute"};
    // These are moved to the end one after the other, so here the array order is the final order.
    // Constraints thus come after the types that are not named in either array.
    static constexpr const char* kBack[] = {"Constraint", "TimelineX", "TimelineXTrack", "Clip", "Folder"};
    // As an example, Geometry, Video, Constraint, Model, Pose becomes Video, Geometry, Constraint,
    // Model, Pose after the first name and Model, Video, Geometry, Constraint, Pose after "Model".
    // The second loop then gives Model, Video, Geometry, Pose, Constraint.
    for (const char* name : kFront) {
        const int index = objectTypes.FindString(name);
        // Only types already in the list are moved; a type the file does not announce is not
        // added.
        if (index < 0) continue;
        // The value attached to the entry has to be fetched before the removal, or it would be
        // lost with it.
        const intptr_t reference = objectTypes.GetReferenceAt(index);
        objectTypes.RemoveAt(index);
        objectTypes.InsertAt(0, name, reference);
    }
    for (const char* name : kBack) {
        const int index = objectTypes.FindString(name);
        if (index < 0) continue;
        const intptr_t reference = objectTypes.GetReferenceAt(index);
        objectTypes.RemoveAt(index);
        objectTypes.Add(name, reference);
    }
}

bool ReadObject7(FbxFileReader7Private& reader, const FbxObjectRecord& record)
{
    // One guard for each record: a reader that clears the status for its own use cannot wipe out
    // an error from an earlier record. The reader's status pointer must not be null.
    FbxKeptStatus kept(*reader.status);
    Objects7Dispatch(reader, record);
    // True whatever happened to the record. A skipped or failed object does not end the section;
    // errors travel in the status.
    return true;
}

bool ReadObjects(FbxFileReader7Private& reader, FbxDocument* document, FbxStringList& objectTypes,
                 FbxReferenceList& references)
{
    FbxFieldFile* file = reader.container;
    // A file without an objects section counts as read; only a cancelled read gives false.
    if (file == nullptr || !file->FieldReadBegin("Objects")) return !reader.cancelled;
    if (!file->FieldReadBlockBegin()) {
        // The field was begun even though it has no block, so it has to be ended before leaving,
        // to keep begin and end calls paired.
        file->FieldReadEnd();
        return !reader.cancelled;
    }
    // Changes the caller's list in place. The order matters because references and owning
    // documents are looked up among the objects registered so far.
    OrderObjectTypes(objectTypes);
    FbxScene* scene = document && document->Is(FbxScene::StaticClassId()) ? static_cast<FbxScene*>(document) : nullptr;
    for (int t = 0; t < objectTypes.GetCount() && !reader.cancelled; ++t) {
        const FbxText type(objectTypes.GetStringAt(t));
        // Records are taken type by type, in list order and not in file order: this asks for the
        // next field of the type until none is left. A type missing from the list is not read.
        while (!reader.cancelled && file->FieldReadBegin(type.GetChars())) {
            const int64_t id = file->FieldReadInt64();
            // These texts are copies held for the whole iteration. The record below only points
            // into them, so nothing may keep the record's pointers after its reader returns.
            const FbxText fullName(file->FieldReadText());
            const FbxText subtype(file->FieldReadText());
            FbxText value(file->FieldReadText());
            FbxObject* reference = nullptr;
            // After id, name and subtype come two optional pairs: a reference and an owner. For
            // the values "ReferenceTo", "Model::Base", "Doc", 42 the first value selects the
            // reference lookup, the next read turns value into "Doc", and the owner is then object
            // 42. With neither pair, value is empty and both steps are skipped.
            if (value == "ReferenceTo") {
                const FbxText referenceName(file->FieldReadText());
                // An external entry already holds its object. Any other is looked up by id among
                // the objects read so far; if it is not there, the reference stays null and a
                // fresh object is made instead of a clone.
                if (const FbxReferenceEntry* entry = references.Find(referenceName.GetChars()))
                    reference = entry->external ? entry->resolved : FindObjectById(reader, entry->objectId);
                value = file->FieldReadText();
            } else if (!value.IsEmpty() && !(value == "Doc")) {
                value = file->FieldReadText();
            }
            // The document being read is the default container. It stays so when the owner's id is
            // unknown or belongs to an object that is no document.
            FbxDocument* container = document;
            if (value == "Doc") {
                FbxObject* owner = FindObjectById(reader, file->FieldReadInt64());
                if (owner && owner->Is(FbxDocument::StaticClassId())) container = static_cast<FbxDocument*>(owner);
            }
            if (file->FieldReadBlockBegin()) {
                FbxObjectRecord record;
                record.type = type.GetChars();
                record.subtype = subtype.GetChars();
                record.fullName = fullName.GetChars();
                record.name = FbxObject::StripNamePrefix(fullName.GetChars());
                record.id = id;
                record.reference = reference;
                record.references = &references;
                record.container = container;
                // Taken from the record's own container, not from the outer document: an object
                // owned by a plain document inside a scene has no scene here, and the scene-only
                // branches of the dispatch treat it so.
                record.scene = container && container->Is(FbxScene::StaticClassId()) ? static_cast<FbxScene*>(container)
                                                                                     : nullptr;
                // Selects the FBX 7 flags in the row lookup.
                record.version = 7;
                ReadObject7(reader, record);
                // A cancel is noticed between records, not within one. The flag ends both loops,
                // and the open block and fields are still closed on the way out.
                if (reader.progress && reader.progress->IsCancelled()) reader.cancelled = true;
                file->FieldReadBlockEnd();
            } else if (reader.status->GetCode() == 7) {
                reader.cancelled = true;
            }
            file->FieldReadEnd();
        }
    }
    (void)scene;
    file->FieldReadBlockEnd();
    file->FieldReadEnd();
    return !reader.cancelled;
}

bool ReadPlainProperties7(FbxFileReader7Private& reader, FbxObject& object)
{
    // Progress advances once for each object before its properties are read, so an object without
    // a property block counts too.
    reader.AdvanceProgress(&object);
    return ReadProperties70(reader, &object);
}

bool ReadAnimationStack7(FbxFileReader7Private& reader, FbxObject& object, const FbxObjectRecord&)
{
    // The stack record holds properties only; its layers are records of their own.
    return ReadPlainProperties7(reader, object);
}

bool ReadAnimationLayer7(FbxFileReader7Private& reader, FbxObject& object, const FbxObjectRecord&)
{
    return ReadPlainProperties7(reader, object);
}

bool ReadAnimationCurveNode7(FbxFileReader7Private& reader, FbxObject& object, const FbxObjectRecord&)
{
    return ReadPlainProperties7(reader, object);
}

bool ReadAnimationCurve7(FbxFileReader7Private& reader, FbxObject& object, const FbxObjectRecord&)
{
    // The properties come first, and a failure there leaves the curve without keys. An object that
    // is no curve, or a reader without a container, still gives true with no keys read.
    if (!ReadPlainProperties7(reader, object)) return false;
    if (object.Is(FbxAnimCurve::StaticClassId()) && reader.container)
        static_cast<FbxAnimCurve&>(object).ReadKeys(*reader.container);
    return true;
}

bool ReadAudioLayer7(FbxFileReader7Private& reader, FbxObject& object, const FbxObjectRecord&)
{
    return ReadPlainProperties7(reader, object);
}

bool ReadSceneReference7(FbxFileReader7Private& reader, FbxObject& object, const FbxObjectRecord&)
{
    return ReadPlainProperties7(reader, object);
}

bool ReadAudio7(FbxFileReader7Private& reader, FbxObject& object, const FbxObjectRecord&)
{
    // A clone of another audio object takes its properties alone: the original names are not set
    // again, and the embedded content is not extracted a second time.
    FbxObject* source = object.GetInstanceSource();
    if (source != nullptr && source->Is(FbxAudio::StaticClassId())) return ReadPlainProperties7(reader, object);
    ReadPlainProperties7(reader, object);
    if (!object.Is(FbxAudio::StaticClassId())) return false;
    auto& clip = static_cast<FbxAudio&>(object);
    // Fetched after the property read, so these are the names the record gave. Working copies are
    // used because the extraction below is handed both names before they go back to the clip.
    FbxText fileName = clip.GetFileName();
    FbxText relativeName = clip.GetRelativeFileName();
    clip.SetOriginalFormat(true);
    // Keeps the name as the file had it. It must be set before the final names are stored, since
    // those may point into the media folder.
    clip.SetOriginalFilename(fileName.GetChars());
    FbxFieldFile* file = reader.container;
    const bool extract = reader.BoolOption(kObjectsExtractOption, true);
    if (extract && file && file->FieldReadBegin("Content")) {
        // The container writes the bytes only inside the media folder (names from the file are confined there).
        const FbxText preferred = reader.TextOption(kObjectsExtractFolderOption, "");
        const char* folder = file->GetMediaFolder(true, preferred.IsEmpty() ? nullptr : preferred.GetChars());
        file->FieldReadEmbeddedFile(fileName, relativeName, folder, nullptr);
        file->FieldReadEnd();
    }
    // Stored only after the extraction has had the two names, so the clip shows the result of that
    // step. Without extraction the same names are simply set again.
    clip.SetFileName(fileName.GetChars());
    clip.SetRelativeFileName(relativeName.GetChars());
    // When the stored path does not exist on this machine, the same relative name is tried inside
    // the media folder. The candidate replaces the name only if it exists; otherwise the clip
    // keeps the path from the file, even though nothing is there.
    if (extract && file && !FbxFileTools::Exists(clip.GetFileName().GetChars())) {
        const FbxText candidate = FbxPathTools::Clean(file->BuildMediaFolderPath(relativeName.GetChars()));
        if (FbxFileTools::Exists(candidate.GetChars())) clip.SetFileName(candidate.GetChars());
    }
    // False tells that the clip names no file. The typed path ignores this answer, so the clip
    // stays in the scene all the same.
    return !fileName.IsEmpty();
}

// ---- FBX 6 ----

bool ReadPlainProperties6(FbxReaderContext6& reader, FbxObject& object)
{
    // Counted before the read, as in FBX 7, so records without properties advance the progress as
    // well.
    reader.AdvanceProgress(&object);
    // A record without a property block keeps its object: the property reader's false only says there was none.
    ReadProperties6(reader, object);
    return true;
}

namespace {

// FBX 6 objects are known by their full name where FBX 7 uses ids. Connecting and mapping give the
// same end state in either order unless one step reacts to the other, so the order each caller
// asks for should be kept. A record without a container is mapped only.
void Objects6Finish(FbxReaderContext6& reader, const FbxObjectRecord& record, FbxObject* object, ObjectsAfter after)
{
    switch (after) {
    case ObjectsAfter::RegisterConnect:
        MapObject(reader, record.fullName, object);
        if (record.container) record.container->RootProperty().ConnectSrcObject(object, 0);
        break;
    case ObjectsAfter::ConnectThenMap:
        if (record.container) record.container->RootProperty().ConnectSrcObject(object, 0);
        MapObject(reader, record.fullName, object);
        break;
    case ObjectsAfter::Map:
    case ObjectsAfter::Register:
        MapObject(reader, record.fullName, object);
        break;
    }
}

void Objects6Generic(FbxReaderContext6& reader, const FbxObjectRecord& record)
{
    // Same creation as the generic path of FBX 7, but entered by full name and connected to the
    // document.
    FbxObject* object = ObjectsCreateGeneric(reader.manager, reader.templates, record);
    if (object == nullptr) return;
    ReadPlainProperties6(reader, *object);
    Objects6Finish(reader, record, object, ObjectsAfter::RegisterConnect);
}

void Objects6Dispatch(FbxReaderContext6& reader, const FbxObjectRecord& record)
{
    const char* type = record.type;
    const char* subtype = record.subtype;
    const bool scene = record.scene != nullptr;
    FbxManager* manager = reader.manager;

    // Ends here with or without an owning reader: plugin parameters make no object in FBX 6.
    if (ObjectsSame(type, "PluginParameters")) {
        if (reader.reader) reader.reader->ReadPluginParameters(record.name, subtype);
        return;
    }
    if (ObjectsSame(type, "SceneInfo")) {
        FbxObject* info = ReadSceneInfoRecord6(reader, record);
        // Null from the reader leaves the document's present info in place.
        if (info && record.container) record.container->ReplaceDocumentInfo(static_cast<FbxDocumentInfo*>(info));
        return;
    }
    if (ObjectsSame(type, "Model")) {
        // A copy, because the subtype may have to be replaced and the caller's record is const.
        FbxObjectRecord model = record;
        // Models may come without a subtype. One named "Camera Switcher" is then read as a
        // switcher and any other as a mesh: "Model::Box" with an empty subtype reaches the node
        // reader as "Mesh". A subtype given by the file is left alone.
        if (subtype[0] == 0) model.subtype = ObjectsSame(record.name, "Camera Switcher") ? "CameraSwitcher" : "Mesh";
        FbxNode* node = CreateOrCloneObject<FbxNode>(manager, record.name, record.reference, reader.templates);
        if (node == nullptr) return;
        ReadNode6(reader, *node, model);
        reader.modelTable.Add(node->GetName(), node);
        Objects6Finish(reader, record, node, ObjectsAfter::RegisterConnect);
        return;
    }
    if (ObjectsSame(type, "NodeAttribute")) {
        FbxObject* attribute = CreateNodeAttribute6(reader, record);
        if (attribute == nullptr) return;
        ReadNodeAttribute6(reader, *attribute, record);
        Objects6Finish(reader, record, attribute, ObjectsAfter::RegisterConnect);
        return;
    }
    if (ObjectsSame(type, "Material")) {
        // The first material of a full name wins; a later one is not made at all, as with repeated
        // ids in FBX 7.
        if (FindObjectByFullName(reader, record.fullName) != nullptr) return;
        FbxObject* material = CreateMaterial6(reader, record);
        if (material == nullptr) return;
        ReadMaterial6(reader, *material, record);
        Objects6Finish(reader, record, material, ObjectsAfter::RegisterConnect);
        return;
    }
    // The lookup passes over rows without the FBX 6 flag, which keeps read6 from being null here.
    // "Geometry"/"Line" is such a row and goes to the generic path.
    if (const ObjectsTypedRow* row = ObjectsFindRow(kObjectsTypedRows, record)) {
        FbxObject* object = CreateOrCloneObjectOfClass(manager, row->classId(), record.name, record.reference,
                                                       reader.templates, row->className);
        if (object == nullptr) return;
        row->read6(reader, *object, record);
        Objects6Finish(reader, record, object, row->after6);
        return;
    }
    if (ObjectsSame(type, "Deformer")) {
        if (!scene) return;
        FbxClassHandle classId;
        if (ObjectsSame(subtype, "Skin")) classId = FbxSkin::StaticClassId();
        else if (ObjectsSame(subtype, "Cluster")) classId = FbxCluster::StaticClassId();
        else if (ObjectsSame(subtype, "VertexCacheDeformer")) classId = FbxVertexCacheDeformer::StaticClassId();
        // Blend shapes and their channels have no class in this list, so in FBX 6 they arrive here
        // and keep their properties only. The shape option is not consulted.
        if (!classId.IsValid()) {
            Objects6Generic(reader, record);
            return;
        }
        FbxObject* object =
                CreateOrCloneObjectOfClass(manager, classId, record.name, record.reference, reader.templates, "");
        if (object == nullptr) return;
        ReadDeformer6(reader, *object, record);
        // Connected to the container before it gets its name entry, the reverse of the typed rows.
        Objects6Finish(reader, record, object, ObjectsAfter::ConnectThenMap);
        return;
    }
    if (ObjectsSame(type, "Pose")) {
        if (!scene) return;
        if (ObjectsSame(subtype, "CharacterPose")) {
            FbxObject* pose = FbxCharacterPose::CreateIn(record.scene, record.name);
            // A character pose is made directly in the scene, so a failed read has to destroy it
            // to take it out again. On success this branch has nothing left to do.
            if (pose && !ReadCharacterPose6(reader, *pose, record)) pose->Destroy();
        } else if (ObjectsSame(subtype, "BindPose") || ObjectsSame(subtype, "RestPose")) {
            FbxPose* pose = FbxPose::Create(manager, record.name);
            if (pose == nullptr) return;
            pose->SetPoseKind(ObjectsSame(subtype, "BindPose"));
            // The pose joins the scene only after a successful read, and this branch makes no
            // entry for it in the name map.
            if (ReadPose6(reader, *pose, record)) record.scene->RootProperty().ConnectSrcObject(pose, 0);
            else pose->Destroy();
        }
        return;
    }
    // Outside a scene the types in this group fall through to the generic path at the end. In FBX
    // 7 generic nodes and constraints are accepted without a scene.
    if (scene) {
        if (ObjectsSame(type, "Container")) {
            FbxObject* object = manager->CreateObject(FbxRegisteredClassId(FbxClassRow::Container), record.name);
            if (object == nullptr) return;
            ReadContainer6(reader, *object, record);
            Objects6Finish(reader, record, object, ObjectsAfter::RegisterConnect);
            return;
        }
        if (ObjectsSame(type, "GenericNode")) {
            FbxObject* object = FbxGenericNode::Create(manager, record.name);
            if (object == nullptr) return;
            ReadGenericNode6(reader, *object, record);
            Objects6Finish(reader, record, object, ObjectsAfter::ConnectThenMap);
            return;
        }
        if (ObjectsSame(type, "Constraint")) {
            if (ObjectsSame(subtype, "Character")) {
                FbxObject* character = FbxCharacter::CreateIn(record.scene, record.name);
                if (character == nullptr) return;
                ReadCharacter6(reader, *character, record);
                // Made in the scene above, so only the name entry is missing; connecting it
                // through Objects6Finish would repeat the link to the container.
                MapObject(reader, record.fullName, character);
                return;
            }
            if (FbxObject* constraint = ObjectsAllocateConstraint(manager, record)) {
                // Tested before the object is connected or mapped, so a failed constraint leaves
                // no trace in either place.
                if (!ReadConstraint6(reader, *constraint, record)) {
                    constraint->Destroy();
                    return;
                }
                Objects6Finish(reader, record, constraint, ObjectsAfter::ConnectThenMap);
                return;
            }
            Objects6Generic(reader, record);
            return;
        }
        if (ObjectsSame(type, "ControlSetPlug")) {
            if (!ObjectsSame(subtype, "ControlSetPlug")) return;
            FbxObject* plug = FbxControlSetPlug::CreateIn(record.scene, record.name);
            if (plug == nullptr) return;
            reader.container->FieldReadIntField("Version", 100);
            ReadPlainProperties6(reader, *plug);
            MapObject(reader, record.fullName, plug);
            return;
        }
        if (ObjectsSame(type, "Cache")) {
            FbxObject* cache = CreateOrCloneObjectOfClass(manager, FbxCache::StaticClassId(), record.name,
                                                          record.reference, reader.templates, "");
            if (cache == nullptr) return;
            ReadCache6(reader, *cache, record);
            Objects6Finish(reader, record, cache, kObjectsCacheRow.after6);
            return;
        }
        if (ObjectsSame(type, "GlobalSettings")) {
            if (FbxGlobalSettings* settings = record.scene->GetGlobalSettings())
                ReadGlobalSettings6(reader, *settings, record);
            return;
        }
    }
    // The table rows for stacks and layers are for FBX 7 only, so FBX 6 handles them here. They
    // are made in the record's container and then need just the name entry. Curve nodes and curves
    // have no such branch and take the generic path.
    if (ObjectsSame(type, "AnimationStack") || ObjectsSame(type, "AnimationLayer")) {
        FbxObject* object = ObjectsSame(type, "AnimationStack")
                                    ? static_cast<FbxObject*>(FbxAnimStack::CreateIn(record.container, record.name))
                                    : static_cast<FbxObject*>(FbxAnimLayer::CreateIn(record.container, record.name));
        if (object == nullptr) return;
        ReadPlainProperties6(reader, *object);
        MapObject(reader, record.fullName, object);
        return;
    }
    // Must stay behind the scene-only group and the animation branch; whatever finds no row here
    // becomes a generic object.
    if (const ObjectsTypedRow* row = ObjectsFindRow(kObjectsLateRows, record)) {
        FbxObject* object = CreateOrCloneObjectOfClass(manager, row->classId(), record.name, record.reference,
                                                       reader.templates, row->className);
        if (object == nullptr) return;
        row->read6(reader, *object, record);
        Objects6Finish(reader, record, object, row->after6);
        return;
    }
    Objects6Generic(reader, record);
}

// FBX 5 records: each class through its own creation, no templates, no reference objects, no generic path.
void Objects5Dispatch(FbxReaderContext6& reader, const FbxObjectRecord& record)
{
    const char* type = record.type;
    const char* subtype = record.subtype;
    FbxScene* scene = record.scene;
    FbxManager* manager = reader.manager;
    // FBX 5 objects are all created in or connected to a scene, so a record without one is
    // ignored.
    if (scene == nullptr) return;
    FbxObject* root = scene;

    if (ObjectsSame(type, "SceneInfo")) {
        scene->ReplaceDocumentInfo(static_cast<FbxDocumentInfo*>(ReadSceneInfoRecord6(reader, record)));
        return;
    }
    if (ObjectsSame(type, "Model")) {
        FbxNode* node = FbxNode::Create(manager, record.name);
        if (node == nullptr) return;
        // The node is connected and in the model table before its content is read, so code called
        // by ReadNode5 can already find it there. FBX 6 and 7 do both after the read. The full
        // name is entered last.
        root->RootProperty().ConnectSrcObject(node, 0);
        reader.modelTable.Add(node->GetName(), node);
        ReadNode5(reader, *node, record);
        MapObject(reader, record.fullName, node);
        return;
    }
    if (ObjectsSame(type, "Material") || ObjectsSame(type, "Texture") || ObjectsSame(type, "Video")) {
        // Object and reader are chosen together in the branches below, so a non-null object comes
        // with its reader. Materials are created as Phong whatever their subtype.
        FbxObject* object = nullptr;
        ObjectsReader6 read = nullptr;
        if (ObjectsSame(type, "Material"))
            object = FbxSurfacePhong::Create(manager, record.name), read = &ReadMaterial5;
        else if (ObjectsSame(type, "Texture"))
            object = FbxFileTexture::Create(manager, record.name), read = &ReadTexture5;
        else object = FbxVideo::Create(manager, record.name), read = &ReadVideo5;
        if (object == nullptr) return;
        read(reader, *object, record);
        MapObject(reader, record.fullName, object);
        root->RootProperty().ConnectSrcObject(object, 0);
        return;
    }
    if (ObjectsSame(type, "Deformer")) {
        FbxObject* object = nullptr;
        if (ObjectsSame(subtype, "Skin")) object = FbxSkin::Create(manager, record.name);
        else if (ObjectsSame(subtype, "Cluster")) object = FbxCluster::Create(manager, record.name);
        // Also the exit for other deformer subtypes: with no generic path in FBX 5 they are
        // dropped.
        if (object == nullptr) return;
        ReadDeformer5(reader, *object, record);
        root->RootProperty().ConnectSrcObject(object, 0);
        MapObject(reader, record.fullName, object);
        return;
    }
    if (ObjectsSame(type, "Pose")) {
        if (ObjectsSame(subtype, "CharacterPose")) {
            FbxObject* pose = FbxCharacterPose::CreateIn(scene, record.name);
            if (pose && !ReadCharacterPose5(reader, *pose, record)) pose->Destroy();
        } else if (ObjectsSame(subtype, "BindPose") || ObjectsSame(subtype, "RestPose")) {
            FbxPose* pose = FbxPose::Create(manager, record.name);
            if (pose == nullptr) return;
            pose->SetPoseKind(ObjectsSame(subtype, "BindPose"));
            // As in FBX 6, a pose reaches the scene only when its reader succeeds, and is
            // destroyed otherwise.
            if (ReadPose5(reader, *pose, record)) root->RootProperty().ConnectSrcObject(pose, 0);
            else pose->Destroy();
        }
        return;
    }
    if (ObjectsSame(type, "GenericNode")) {
        FbxObject* object = FbxGenericNode::Create(manager, record.name);
        if (object == nullptr) return;
        if (reader.container) reader.container->FieldReadIntField("Version", 100);
        root->RootProperty().ConnectSrcObject(object, 0);
        MapObject(reader, record.fullName, object);
        return;
    }
    if (ObjectsSame(type, "Constraint")) {
        FbxObject* object = nullptr;
        // The case numbers are the 1-based positions in the name list of ConstraintTypeFromName.
        // "Parent-Child" is fourth there and arrives as 4, so the two have to be changed together.
        switch (ConstraintTypeFromName(subtype)) {
        case 1:
            object = FbxConstraintPosition::Create(manager, record.name);
            break;
        case 2:
            object = FbxConstraintRotation::Create(manager, record.name);
            break;
        case 3:
            object = FbxConstraintScale::Create(manager, record.name);
            break;
        case 4:
            object = FbxConstraintParent::Create(manager, record.name);
            break;
        case 5:
            object = FbxConstraintSingleChainIK::Create(manager, record.name);
            break;
        case 6:
            object = FbxConstraintAim::Create(manager, record.name);
            break;
        // A character shares the record type but is no constraint object: it is made in the scene,
        // kept whatever its reader answers, and leaves before the shared ending, which would
        // connect it again.
        case 7: {
            FbxObject* character = FbxCharacter::CreateIn(scene, record.name);
            if (character == nullptr) return;
            ReadCharacter5(reader, *character, record);
            MapObject(reader, record.fullName, character);
            return;
        }
        // Takes the 0 of an unknown name; such a constraint is dropped.
        default:
            return;
        }
        if (object == nullptr) return;
        // Nothing is connected or mapped yet, so destroying the object is all a failed read needs.
        if (!ReadConstraint5(reader, *object, record)) {
            object->Destroy();
            return;
        }
        root->RootProperty().ConnectSrcObject(object, 0);
        MapObject(reader, record.fullName, object);
        return;
    }
    if (ObjectsSame(type, "ControlSetPlug") && ObjectsSame(subtype, "ControlSetPlug")) {
        FbxObject* plug = FbxControlSetPlug::CreateIn(scene, record.name);
        if (plug == nullptr) return;
        if (reader.container) reader.container->FieldReadIntField("Version", 100);
        // Calls the property reader directly, so unlike the FBX 6 plug this one does not advance
        // the progress.
        ReadProperties6(reader, *plug);
        MapObject(reader, record.fullName, plug);
    }
}

} // namespace

bool ReadObject6(FbxReaderContext6& reader, const FbxObjectRecord& record)
{
    // Keeps an earlier error across this record, as in ReadObject7, and needs a non-null status in
    // the same way.
    FbxKeptStatus kept(*reader.status);
    Objects6Dispatch(reader, record);
    return true;
}

bool ReadObjects6(FbxReaderContext6& reader, FbxDocument* document, FbxStringList& objectTypes,
                  FbxReferenceList* references)
{
    FbxFieldFile* file = reader.container;
    // The answer is true on every path of this function, so a caller has to look at the status to
    // learn that something went wrong.
    if (file == nullptr || !file->FieldReadBegin("Objects")) return true;
    if (!file->FieldReadBlockBegin()) {
        file->FieldReadEnd();
        return true;
    }
    // Found once for all records: the FBX 6 header names no owning document, so each object
    // belongs to the document passed in.
    FbxScene* scene = document && document->Is(FbxScene::StaticClassId()) ? static_cast<FbxScene*>(document) : nullptr;
    // Set by the first object of the wrong form, so the error is reported once however many such
    // objects follow.
    bool numbered = false;
    // The list is walked in the order given; it is not rearranged here as ReadObjects does for FBX
    // 7.
    for (int t = 0; t < objectTypes.GetCount(); ++t) {
        const FbxText type(objectTypes.GetStringAt(t));
        while (file->FieldReadBegin(type.GetChars())) {
            // An object of the FBX 7 form, its number before its name: the file is not the FBX 6 file its version
            // says it is. Such objects are not read, and the read fails (code 7, said once).
            const char first = file->FieldReadPeekType();
            // These are the numeric value kinds of a field: 64, 32 and 16 bit integers, double and
            // float. Peeking leaves the value in place, so a name found here is still unread for
            // the line that takes it.
            if (first == 'L' || first == 'I' || first == 'Y' || first == 'D' || first == 'F') {
                if (!numbered && reader.status != nullptr) {
                    reader.status->SetRefusal(
                            FbxErrorState::InvalidFile, "File is corrupted",
                            {reader.FileName(), std::string("record \"Objects\"/\"") + type.GetChars() + "\""},
                            "an object of the FBX 7 form (a number before its name) in a file read as FBX 6");
                }
                numbered = true;
                // The field is ended without reading its block, which lets the next search go on
                // behind it.
                file->FieldReadEnd();
                continue;
            }
            const FbxText fullName(file->FieldReadText());
            const FbxText subtype(file->FieldReadText());
            FbxObject* reference = nullptr;
            // This value is consumed whether or not it is the keyword. Only after "ReferenceTo"
            // does another text follow, the name of the reference.
            if (FbxText(file->FieldReadText()) == "ReferenceTo") {
                const FbxText referenceName(file->FieldReadText());
                // The list may be null, and the record is then read without a reference. An entry
                // that is not external is looked up by full name among the objects already mapped,
                // so it must have been read earlier.
                const FbxReferenceEntry* entry = references ? references->Find(referenceName.GetChars()) : nullptr;
                if (entry)
                    reference = entry->external ? entry->resolved
                                                : FindObjectByFullName(reader, entry->objectName.GetChars());
            }
            if (file->FieldReadBlockBegin()) {
                FbxObjectRecord record;
                record.type = type.GetChars();
                record.subtype = subtype.GetChars();
                record.fullName = fullName.GetChars();
                record.name = FbxObject::StripNamePrefix(fullName.GetChars());
                record.reference = reference;
                record.references = references;
                record.container = document;
                record.scene = scene;
                // Makes the row lookup use the FBX 6 flags. The id is not set, since the full name
                // is the key in this version.
                record.version = 6;
                ReadObject6(reader, record);
                file->FieldReadBlockEnd();
            }
            file->FieldReadEnd();
        }
    }
    file->FieldReadBlockEnd();
    file->FieldReadEnd();
    return true;
}

bool ReadObject5(FbxReaderContext6& reader, const FbxObjectRecord& record)
{
    // FBX 5 shares the FBX 6 context and the same protection of earlier errors; only the dispatch
    // differs.
    FbxKeptStatus kept(*reader.status);
    Objects5Dispatch(reader, record);
    return true;
}

// Gives the 1-based place of the subtype in the list, or 0 for null and unknown names. "Aim" is
// found at index 5 and gives 6. The match is exact, including case, spaces and the hyphen.
int ConstraintTypeFromName(const char* subtype)
{
    static constexpr const char* kNames[] = {"Position From Positions",
                                             "Rotation From Rotations",
                                             "Scale From Scales",
                                             "Parent-Child",
                                             "Single Chain IK",
                                             "Aim",
                                             "Character"};
    if (subtype == nullptr) return 0;
    // The bound is written out and must equal the number of names above; a new name also needs its
    // case in Objects5Dispatch.
    for (int i = 0; i < 7; ++i)
        if (ObjectsSame(subtype, kNames[i])) return i + 1;
    return 0;
}

} // namespace Tessarine::fbx
