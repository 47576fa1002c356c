// FBX 7 records of materials, textures, media clips, containers and the remaining bookkeeping objects (thumbnails,
// caches, binding tables and operators, implementations, collections, generic nodes, scene references), and the
// externals gathering of the externals collapse.
#include "sdk/fbx/writer/fbx7/FbxFileWriter7.h"

#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/core/FbxValueType.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/scene/FbxCollection.h"
#include "sdk/fbx/scene/FbxContainer.h"
#include "sdk/fbx/scene/FbxDocument.h"
#include "sdk/fbx/scene/FbxDocumentInfo.h"
#include "sdk/fbx/scene/FbxMediaClip.h"
#include "sdk/fbx/scene/FbxDisplayLayer.h"
#include "sdk/fbx/scene/FbxGenericNode.h"
#include "sdk/fbx/scene/FbxSceneReference.h"
#include "sdk/fbx/scene/FbxThumbnail.h"
#include "sdk/fbx/shading/FbxBindingOperator.h"
#include "sdk/fbx/shading/FbxBindingTable.h"
#include "sdk/fbx/shading/FbxFileTexture.h"
#include "sdk/fbx/shading/FbxImplementation.h"
#include "sdk/fbx/shading/FbxLayeredTexture.h"
#include "sdk/fbx/shading/FbxProceduralTexture.h"
#include "sdk/fbx/shading/FbxSurfaceMaterial.h"
#include "sdk/fbx/writer/records/FbxWriteShadingShared.h"
#include "sdk/fbx/writer/support/FbxWriterTables.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Tessarine::fbx {

// ---- Materials ----

bool FbxFileWriter7Impl::WriteMaterial(FbxSurfaceMaterial* material)
{
    // Most record methods here treat a null object this way: true, with nothing written.
    if (material == nullptr) return true;
    FbxFieldFile& file = *fieldFile;
    WriteObjectHeader(material, "Material", material->GetTypeName());
    file.FieldWriteBlockBegin();
    file.FieldWriteIntField("Version", 102);

    const FbxObject* source = material->GetInstanceSource();
    // An instance of another material is compared with it field by field, and ShadingModel or
    // MultiLayer is left out when the value is the same. An instance whose shading model matches
    // but whose MultiLayer differs writes just MultiLayer.
    const FbxObject* templ = source != nullptr && source->Is(FbxSurfaceMaterial::StaticClassId()) ? source : nullptr;
    const FbxObjectProperty shading = material->FindProperty(FbxSurfaceMaterial::sShadingModel);
    if (templ == nullptr || !shading.ValueEquals(templ->FindProperty(FbxSurfaceMaterial::sShadingModel)))
        file.FieldWriteStringField("ShadingModel", shading.GetString().ToLower().GetChars());
    const FbxObjectProperty multiLayer = material->FindProperty(FbxSurfaceMaterial::sMultiLayer);
    if (templ == nullptr || !multiLayer.ValueEquals(templ->FindProperty(FbxSurfaceMaterial::sMultiLayer)))
        file.FieldWriteIntField("MultiLayer", multiLayer.GetBool() ? 1 : 0);

    // The legacy values live on the material only while its property block is written.
    FbxShadePropertyOverrides overrides;
    FbxShadeSetLegacyMaterialValues(*material, overrides);
    AdvanceProgress(material);
    WritePropertyBlock(material);
    overrides.Restore();

    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    return true;
}

// ---- Textures ----

bool FbxFileWriter7Impl::WriteFileTexture(FbxFileTexture* texture)
{
    if (texture == nullptr) return true;
    FbxFieldFile& file = *fieldFile;
    WriteObjectHeader(texture, "Texture", texture->GetTypeName());
    file.FieldWriteBlockBegin();
    // Head fields, property block and tail fields follow each other in this order, as in the FBX 6
    // record.
    FbxShadeWriteTextureHead(file, *texture);
    AdvanceProgress(texture);
    WritePropertyBlock(texture);
    FbxShadeWriteTextureTail(file, *texture);
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    return true;
}

bool FbxFileWriter7Impl::WriteLayeredTexture(FbxLayeredTexture* texture)
{
    if (texture == nullptr) return true;
    FbxFieldFile& file = *fieldFile;
    // Layer alphas are written from FBX 2012 on.
    const bool alphas = FileVersionStrToInt(writer->FileVersion().GetChars()) > 201100;
    WriteObjectHeader(texture, "LayeredTexture", texture->GetTypeName());
    file.FieldWriteBlockBegin();
    file.FieldWriteIntField("LayeredTexture", alphas ? 101 : 100);
    AdvanceProgress(texture);
    WritePropertyBlock(texture);
    FbxShadeWriteLayerModes(file, *texture, alphas);
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    return true;
}

bool FbxFileWriter7Impl::WriteProceduralTexture(FbxProceduralTexture* texture)
{
    if (texture == nullptr) return true;
    FbxFieldFile& file = *fieldFile;
    WriteObjectHeader(texture, "ProceduralTexture", texture->GetTypeName());
    file.FieldWriteBlockBegin();
    // The version stands under the record's own name instead of "Version". Beyond it, the record
    // holds just the property block.
    file.FieldWriteIntField("ProceduralTexture", 100);
    AdvanceProgress(texture);
    WritePropertyBlock(texture);
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    return true;
}

// ---- Videos, audio and containers ----

bool FbxFileWriter7Impl::WriteVideos(FbxDocument* doc)
{
    std::vector<FbxObject*> list;
    CollectObjectsOfClass(doc, FbxVideo::StaticClassId(), list);
    if (list.empty()) return true;
    // Unlike the FBX 6 pass, this one goes by the option alone and does not ask whether the
    // container is binary.
    const bool embed = BoolOption(kShadeEmbeddedOption, false);
    for (FbxObject* object : list) {
        // Cancelling is checked between records, so the record in progress is still closed
        // properly. The method returns true then as well, so a caller has to look at the flag
        // itself to notice it.
        if (cancelled) break;
        if (object == nullptr || !object->Is(FbxVideo::StaticClassId())) continue;
        auto* video = static_cast<FbxVideo*>(object);
        WriteObjectHeader(video, "Video", video->GetTypeName());
        fieldFile->FieldWriteBlockBegin();
        const FbxText fileName = video->GetFileName();
        // An image sequence is written with its names but never with its content, whatever the
        // option says. The other clips in the same file can still be embedded.
        WriteVideoBody(video, fileName.GetChars(), embed && !video->GetImageSequence());
        fieldFile->FieldWriteBlockEnd();
        fieldFile->FieldWriteEnd();
    }
    return true;
}

bool FbxFileWriter7Impl::WriteVideoBody(FbxVideo* video, const char* fileName, bool embed)
{
    FbxFieldFile& file = *fieldFile;
    // An instance gets its property block and nothing else: no Type, no file names and no content,
    // even when embedding is on.
    if (video->GetInstanceSource() != nullptr) {
        AdvanceProgress(video);
        return WritePropertyBlock(video);
    }
    file.FieldWriteStringField("Type", video->GetTypeName());
    FbxShadePropertyOverrides names;
    FbxShadeOverrideClipNames(file, *video, fileName, true, names);
    AdvanceProgress(video);
    WritePropertyBlock(video);
    file.FieldWriteIntField("UseMipMap", video->GetUseMipMap() ? 1 : 0);
    // The names are read between the override and Restore so that these fields match the property
    // block just written. The locals are used again for the content after Restore.
    const FbxText written = video->GetFileName();
    const FbxText relative = video->GetRelativeFileName();
    file.FieldWriteStringField("Filename", written.GetChars());
    file.FieldWriteStringField("RelativeFilename", relative.GetChars());
    names.Restore();
    if (!embed) return true;
    // The result of embedding is handed up, but WriteVideos closes the block whatever it is and
    // goes on with the next video.
    return FbxShadeWriteClipContent(file, manager, written.GetChars(), relative.GetChars());
}

bool FbxFileWriter7Impl::WriteAudio(FbxAudio* audio)
{
    if (audio == nullptr) return true;
    FbxFieldFile& file = *fieldFile;
    // A refused header ends the method before a block is opened, so there is nothing to close on
    // this path.
    if (!WriteObjectHeader(audio, "Audio", audio->GetTypeName())) return false;
    const bool embed = BoolOption(kShadeEmbeddedOption, false);
    file.FieldWriteBlockBegin();
    // The file name is taken before the overrides and the relative name while they are active.
    // Both are held in locals because the content is written after Restore.
    const FbxText fileName = audio->GetFileName();
    FbxShadePropertyOverrides names;
    FbxShadeOverrideClipNames(file, *audio, fileName.GetChars(), false, names);
    const FbxText relative = audio->GetRelativeFileName();
    AdvanceProgress(audio);
    WritePropertyBlock(audio);
    names.Restore();
    bool ok = true;
    // A failed embedding is remembered rather than returned at once, since the block and the
    // record still have to be closed.
    if (embed) ok = FbxShadeWriteClipContent(file, manager, fileName.GetChars(), relative.GetChars());
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    return ok;
}

bool FbxFileWriter7Impl::WriteAudioLayer(FbxAudioLayer* layer)
{
    if (layer == nullptr) return true;
    FbxFieldFile& file = *fieldFile;
    WriteObjectHeader(layer, "AudioLayer", layer->GetTypeName());
    // This record has no version field; the property block is all its body holds.
    file.FieldWriteBlockBegin();
    AdvanceProgress(layer);
    WritePropertyBlock(layer);
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    return true;
}

bool FbxFileWriter7Impl::WriteContainer(FbxContainer* containerObject)
{
    if (containerObject == nullptr) return true;
    FbxFieldFile& file = *fieldFile;
    if (!WriteObjectHeader(containerObject, "Container", containerObject->GetTypeName())) return false;
    const bool embed = BoolOption(kShadeEmbeddedOption, false);
    file.FieldWriteBlockBegin();
    file.FieldWriteIntField("Version", 100);
    AdvanceProgress(containerObject);
    WritePropertyBlock(containerObject);
    // The content follows the property block and depends on the option alone. Its outcome does not
    // affect the result, which is true once the header was accepted.
    if (embed) FbxShadeWriteContainerContent(file, *containerObject);
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    return true;
}

// ---- Externals gathering ----

namespace {

// Whether the object's document, that document's document, and so on, include the document.
bool DocumentChainReaches(const FbxObject* object, const FbxObject* document)
{
    FbxTreeSet<const FbxObject*> seen;
    // The walk starts at the object's document, not at the object. For an object in a sub-document
    // S of D it visits S and then D, so it reaches both. A null object, or one in no document,
    // reaches nothing.
    for (const FbxObject* at = object != nullptr ? object->GetDocument() : nullptr; at != nullptr;
         at = at->GetDocument()) {
        if (at == document) return true;
        if (!seen.Insert(at).second) break; // a loop of documents
    }
    return false;
}

} // namespace

bool FbxFileWriter7Impl::GatherExternals(FbxDocument* doc)
{
    if (doc == nullptr) return false;
    // The visited set is shared by both passes below, so an object that the first one has walked
    // is not walked or moved again by the second. Clearing it here makes each gathering start
    // afresh.
    gatherVisited.Clear();
    FbxTreeMap<const FbxDocument*> documents;
    // The sources have to be gathered first, because the second pass goes through externalsOrder,
    // which the moves of the first one fill.
    if (!GatherExternalSources(doc, documents)) return false;
    // Implementations are gathered once, against the written document: one of its own sub-documents would
    // otherwise count the written document's implementations as external.
    return GatherExternalImplementations(doc);
}

bool FbxFileWriter7Impl::GatherExternalSources(FbxDocument* doc, FbxTreeMap<const FbxDocument*>& documents)
{
    if (doc == nullptr) return false;
    if (!documents.Insert(doc).second) return true; // a document reached twice is gathered once
    // Moves change the document's source list: its length is read again after every object.
    for (int32_t i = 0; i < doc->RootProperty().GetSrcObjectCount(); ++i) {
        FbxObject* object = doc->RootProperty().GetSrcObject(i);
        if (object == nullptr) continue;
        if (FbxObject* source = object->GetInstanceSource()) {
            // A source is external when its chain of documents does not lead to the document being
            // walked. One with no document at all is external too, but has no counterpart, and so
            // ends the gathering with false.
            if (!DocumentChainReaches(source, doc)) {
                FbxDocument* counterpart = ExternalsCounterpart(static_cast<FbxDocument*>(source->GetDocument()));
                if (counterpart == nullptr) return false;
                // This moves more than the source: what the source reaches through connections
                // goes to the same counterpart.
                MoveIntoDocument(source, counterpart);
            }
        }
        // Sub-documents are walked the same way. The externals document is left out because it is
        // where the gathered objects are put, so walking it would gather from the result.
        if (object->Is(FbxDocument::StaticClassId()) && object != externalsDocument) {
            if (!GatherExternalSources(static_cast<FbxDocument*>(object), documents)) return false;
        }
    }
    return true;
}

FbxDocument* FbxFileWriter7Impl::ExternalsCounterpart(FbxDocument* doc)
{
    if (externalsDocument == nullptr || externalsDocument->GetDocument() == nullptr || doc == nullptr)
        return nullptr;
    // Each document gets one counterpart, which is reused on later calls, so objects from the same
    // document end up together again.
    if (const auto* found = externalsDocumentsMap.Find(doc)) return found->value;

    FbxDocument* parent = externalsDocument;
    // The nesting of the outside documents is rebuilt under the externals document. For B inside
    // A, where A is in no document, the counterpart of A is created in the externals document and
    // that of B in the counterpart of A. The recursion creates missing parents on the way.
    if (FbxObject* above = doc->GetDocument()) {
        // A document that is its own document would make the recursion below endless, so it gets
        // no counterpart.
        if (above == doc) return nullptr;
        parent = ExternalsCounterpart(static_cast<FbxDocument*>(above));
        if (parent == nullptr) return nullptr;
    }
    FbxDocument* counterpart = FbxDocument::CreateIn(parent, doc->GetName());
    if (counterpart == nullptr) return nullptr;
    // The counterpart is registered before its information is filled in, so the early return below
    // still leaves it to be found by the next call.
    externalsDocumentsMap.Insert(doc, counterpart);

    FbxDocumentInfo* info = counterpart->GetDocumentInfo();
    const auto* written = static_cast<const FbxDocument*>(externalsDocument->GetDocument());
    const FbxDocumentInfo* writtenInfo = written->Is(FbxDocument::StaticClassId()) ? written->GetDocumentInfo() : nullptr;
    // Without document information on either side the addresses are left alone, and the
    // counterpart is still usable.
    if (info == nullptr || writtenInfo == nullptr) return counterpart;
    // The counterpart remembers where its objects came from and points to the written file.
    for (const char* name : {"SrcDocumentUrl", "DocumentUrl"}) {
        // The present value is kept under a second name before the lines after the loop overwrite
        // it: "SrcDocumentUrl" is saved as "Original_SrcDocumentUrl", with the same data type.
        // Doing it after them would save the written file's values instead.
        FbxObjectProperty current = info->FindProperty(name);
        FbxValueType dataType;
        current.GetDataType(dataType);
        const FbxText originalName = FbxText("Original_") + name;
        FbxObjectProperty original = FbxObjectProperty::Create(info, dataType, originalName.GetChars(), "", true);
        original.SetText(current.GetText().GetChars());
    }
    info->FindProperty("SrcDocumentUrl").SetText(writtenInfo->FindProperty("SrcDocumentUrl").GetText().GetChars());
    info->FindProperty("DocumentUrl").SetText(writtenInfo->FindProperty("DocumentUrl").GetText().GetChars());
    return counterpart;
}

void FbxFileWriter7Impl::MoveIntoDocument(FbxObject* object, FbxDocument* target)
{
    if (object == nullptr || target == nullptr) return;
    // Everything reachable through instance sources and source connections, each object once (source connections
    // may form cycles), depth first, with the documents the objects are in before anything moves: moving an
    // object also takes along its sources that have no document, and those must come back too.
    std::vector<std::pair<FbxObject*, FbxObject*>> reached;
    std::vector<FbxObject*> stack{object};
    while (!stack.empty()) {
        FbxObject* at = stack.back();
        stack.pop_back();
        // An object is marked when it is taken from the stack, not when it is pushed, so it may
        // lie there several times and is handled once. As the set lasts for a whole gathering, an
        // object stays with the first target that reached it.
        if (at == nullptr || !gatherVisited.Insert(at).second) continue;
        reached.emplace_back(at, at->GetDocument());
        std::vector<FbxObject*> next;
        // The instance source comes first, then the sources of the root property, then those of
        // the other properties in their order.
        if (FbxObject* source = at->GetInstanceSource()) next.push_back(source);
        const int32_t count = at->RootProperty().GetSrcObjectCount();
        for (int32_t i = 0; i < count; ++i) next.push_back(at->RootProperty().GetSrcObject(i));
        for (FbxObjectProperty property = at->GetFirstProperty(); property.IsValid();
             property = at->GetNextProperty(property)) {
            const int32_t sources = property.GetSrcObjectCount();
            for (int32_t i = 0; i < sources; ++i) next.push_back(property.GetSrcObject(i));
        }
        // Reversed onto the stack, so that the first source is moved first.
        stack.insert(stack.end(), next.rbegin(), next.rend());
    }
    for (const auto& [moved, from] : reached) {
        // Objects already in the target when the walk began are neither moved nor recorded.
        if (from == target) continue;
        // The map keeps the document an object was in before its first move, which is null for one
        // that had none. Only a new entry is added to externalsOrder, so that list holds an object
        // once and in the order of moving.
        if (externalsMap.Insert(moved, static_cast<FbxDocument*>(from)).second) externalsOrder.Add(moved);
        moved->SetDocument(nullptr);
        moved->SetDocument(target);
    }
}

bool FbxFileWriter7Impl::GatherExternalImplementations(FbxDocument* doc)
{
    if (doc == nullptr) return false;
    // Implementations used by the gathered objects that lie outside the written document, grouped by their
    // document. The documents are handled in the order they are first met and each document's implementations in
    // the order of its sources (implementations of no document in the order met), so that every write gathers alike
    // whatever the objects' addresses.
    FbxNestedTreeMap<FbxObject*, FbxObject*> groups;
    std::vector<FbxObject*> owners;
    std::vector<FbxObject*> unowned;
    auto consider = [&](FbxObject* implementation) {
        // Implementations inside the written document stay where they are, so they never form a
        // group.
        if (implementation == nullptr || DocumentChainReaches(implementation, doc)) return;
        FbxObject* owner = implementation->GetDocument();
        // The lookup has to come before ValueFor brings the owner's group into being; that way an
        // owner is listed once, when it is first met.
        if (groups.Find(owner) == nullptr) owners.push_back(owner);
        if (groups.ValueFor(owner).Insert(implementation).second && owner == nullptr) unowned.push_back(implementation);
    };
    // Collecting is finished before anything is moved, because MoveIntoDocument adds to the very
    // list this loop goes through.
    for (FbxObject* object : externalsOrder) {
        consider(object->GetDefaultImplementation());
        for (int32_t i = 0; i < object->GetImplementationCount(); ++i) consider(object->GetImplementation(i));
    }
    for (FbxObject* owner : owners) {
        // Implementations of no document have no source list to take an order from, and
        // ExternalsCounterpart would return null for them. They go straight into the externals
        // document in the order they were met.
        if (owner == nullptr) {
            for (FbxObject* implementation : unowned) MoveIntoDocument(implementation, externalsDocument);
            continue;
        }
        FbxDocument* counterpart = ExternalsCounterpart(static_cast<FbxDocument*>(owner));
        if (counterpart == nullptr) return false;
        const FbxTreeSet<FbxObject*>& implementations = groups.Find(owner)->value;
        // The implementations are listed first and moved afterwards, since a move takes them out
        // of the source list being read. If I2 was met before I1 but the owner's sources are I1,
        // X, I2, the moves are I1 and then I2.
        std::vector<FbxObject*> listed;
        const FbxObjectProperty& root = owner->RootProperty();
        for (int32_t i = 0; i < root.GetSrcObjectCount(); ++i) {
            FbxObject* source = root.GetSrcObject(i);
            if (source != nullptr && source->Is(FbxImplementation::StaticClassId()) && implementations.Find(source))
                listed.push_back(source);
        }
        for (FbxObject* implementation : listed) MoveIntoDocument(implementation, counterpart);
    }
    return true;
}

// ---- Thumbnails, caches, shading and bookkeeping objects ----

bool FbxFileWriter7Impl::WriteSimpleRecord(FbxObject* object, const char* record, const char* subType, bool version)
{
    if (object == nullptr) return true;
    FbxFieldFile& file = *fieldFile;
    WriteObjectHeader(object, record, subType);
    file.FieldWriteBlockBegin();
    // The flag lets a caller leave out the version field; the wrappers below all pass true.
    if (version) file.FieldWriteIntField("Version", 100);
    AdvanceProgress(object);
    WritePropertyBlock(object);
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    return true;
}

bool FbxFileWriter7Impl::WriteThumbnail(FbxThumbnail* thumbnail)
{
    // Here a null thumbnail gives false, as does one without a size, while WriteThumbnailRecord
    // returns true for both. Nothing has been written in either case.
    if (thumbnail == nullptr || thumbnail->GetSize() == FbxThumbnail::eNotSet) return false;
    FbxFieldFile& file = *fieldFile;
    WriteObjectHeader(thumbnail, "Thumbnail", thumbnail->GetTypeName());
    file.FieldWriteBlockBegin();
    const bool differs = FbxShadeThumbnailDiffers(*thumbnail);
    file.FieldWriteIntField("Version", 100);
    // The image comes between the version and the property block, and only when the thumbnail
    // differs.
    if (differs) FbxShadeWriteThumbnailImage(file, *thumbnail, true);
    AdvanceProgress(thumbnail);
    WritePropertyBlock(thumbnail);
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    return true;
}

bool FbxFileWriter7Impl::WriteCache(FbxObject* cache)
{
    // WriteSimpleRecord accepts null, but its arguments are worked out before it runs, so the type
    // name needs a check of its own. The empty text is not used in that case.
    return WriteSimpleRecord(cache, "Cache", cache != nullptr ? cache->GetTypeName() : "", true);
}

bool FbxFileWriter7Impl::WriteImplementation(FbxImplementation* implementation)
{
    return WriteSimpleRecord(implementation, "Implementation",
                             implementation != nullptr ? implementation->GetTypeName() : "", true);
}

bool FbxFileWriter7Impl::WriteCollection(FbxObject* collection)
{
    return WriteSimpleRecord(collection, "Collection", collection != nullptr ? collection->GetTypeName() : "", true);
}

bool FbxFileWriter7Impl::WriteCollections(FbxDocument* doc)
{
    if (doc == nullptr) return true;
    const FbxClassHandle collectionClass = FbxCollection::StaticClassId();
    for (int32_t i = 0; i < doc->RootProperty().GetSrcObjectCount(); ++i) {
        FbxObject* object = doc->RootProperty().GetSrcObject(i);
        // Exactly the collection class: selection sets and other derived classes have records of their own.
        if (object != nullptr && object->GetRuntimeClassId() == collectionClass) WriteCollection(object);
    }
    return true;
}

bool FbxFileWriter7Impl::WriteGenericNode(FbxGenericNode* node)
{
    return WriteSimpleRecord(node, "GenericNode", "GenericNode", true);
}

bool FbxFileWriter7Impl::WriteSceneReference(FbxSceneReference* reference)
{
    if (reference == nullptr) return true;
    // The header is tried before the block is opened, so a refusal can return false without
    // leaving a block open.
    if (!WriteObjectHeader(reference, "SceneReference", "SceneReference")) return false;
    FbxFieldFile& file = *fieldFile;
    file.FieldWriteBlockBegin();
    file.FieldWriteIntField("Version", 100);
    AdvanceProgress(reference);
    WritePropertyBlock(reference);
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    return true;
}

bool FbxFileWriter7Impl::WriteBindingTable(FbxBindingTable* table)
{
    // Tables and operators share one body and differ just in the record name.
    return WriteBindingRecord(table, "BindingTable");
}

bool FbxFileWriter7Impl::WriteBindingOperator(FbxBindingOperator* op)
{
    return WriteBindingRecord(op, "BindingOperator");
}

bool FbxFileWriter7Impl::WriteBindingRecord(FbxBindingTableBase* table, const char* record)
{
    if (table == nullptr) return true;
    FbxFieldFile& file = *fieldFile;
    WriteObjectHeader(table, record, table->GetTypeName());
    file.FieldWriteBlockBegin();
    file.FieldWriteIntField("Version", 100);
    AdvanceProgress(table);
    WritePropertyBlock(table);
    // The entries come after the property block. Unlike the FBX 6 table record, this one neither
    // fills in a relative address nor adds File blocks.
    FbxShadeWriteBindingEntries(file, *table);
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    return true;
}

} // namespace Tessarine::fbx
