// FBX 6 records of materials, textures, media clips, containers and the remaining bookkeeping objects (thumbnails,
// caches, binding tables and operators, implementations, collections, sub-documents), and the "TimeWarps" block of
// the FBX 6 takes.
#include "sdk/fbx/writer/fbx6/FbxFileWriter6.h"

#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/animation/FbxChannelNode.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/core/FbxPathLists.h"
#include "sdk/fbx/core/FbxXRefResolver.h"
#include "sdk/fbx/scene/FbxCollection.h"
#include "sdk/fbx/scene/FbxContainer.h"
#include "sdk/fbx/scene/FbxDocument.h"
#include "sdk/fbx/scene/FbxGenericNode.h"
#include "sdk/fbx/scene/FbxMediaClip.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxThumbnail.h"
#include "sdk/fbx/shading/FbxBindingOperator.h"
#include "sdk/fbx/shading/FbxBindingTable.h"
#include "sdk/fbx/shading/FbxFileTexture.h"
#include "sdk/fbx/shading/FbxImplementation.h"
#include "sdk/fbx/shading/FbxLayeredTexture.h"
#include "sdk/fbx/shading/FbxSurfaceMaterial.h"
#include "sdk/fbx/writer/records/FbxWriteShadingShared.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::fbx {

namespace {

// The sources of the document's root property of the class (or derived), in source order.
std::vector<FbxObject*> SourcesOfClass(const FbxObject* document, const FbxClassHandle& classId)
{
    std::vector<FbxObject*> out;
    // An invalid class handle gives an empty list, so a caller may pass the result of a class
    // lookup by name without checking it first.
    if (document == nullptr || !classId.IsValid()) return out;
    const FbxObjectProperty& root = document->RootProperty();
    for (int32_t i = 0; i < root.GetSrcObjectCount(); ++i) {
        FbxObject* object = root.GetSrcObject(i);
        // Null sources are dropped here, which lets the callers use the entries without a null
        // check, and the class test is what makes their static_casts to that class valid.
        if (object != nullptr && object->Is(classId)) out.push_back(object);
    }
    return out;
}

// The same, ordered by ascending instance depth (a source before its instances), source order kept among equals.
std::vector<FbxObject*> SourcesOfClassByDepth(const FbxObject* document, const FbxClassHandle& classId)
{
    std::vector<FbxObject*> objects = SourcesOfClass(document, classId);
    FbxPairArray collected;
    collected.Reserve(static_cast<int32_t>(objects.size()));
    // One depth cache serves the whole list, so the objects share it instead of each starting with
    // an empty one.
    FbxInstanceDepthCache depths;
    for (FbxObject* object : objects) FbxCollectByInstanceDepth(collected, object, &depths);
    FbxFileWriter6::SortByInstanceDepth(collected);
    // The vector is refilled from the sorted pairs. With the sources B, A, C, where B is an
    // instance of A and the other two are no instances, the result is A, C, B: A and C keep their
    // order and B moves behind its source.
    objects.clear();
    for (const FbxPairArrayItem& item : collected) objects.push_back(item.object);
    return objects;
}

} // namespace

// ---- Materials ----

bool FbxFileWriter6::WriteMaterials(FbxDocument* document)
{
    // The loop owns the record's frame: it opens the header and block and closes both, while
    // WriteMaterial writes just the fields between them. Going by instance depth puts a source
    // material ahead of the instances that leave out what they share with it.
    for (FbxObject* object : SourcesOfClassByDepth(document, FbxSurfaceMaterial::StaticClassId())) {
        WriteObjectHeader(object, "Material");
        Container()->FieldWriteBlockBegin();
        WriteMaterial(static_cast<FbxSurfaceMaterial*>(object));
        Container()->FieldWriteBlockEnd();
        Container()->FieldWriteEnd();
    }
    return true;
}

bool FbxFileWriter6::WriteMaterial(FbxSurfaceMaterial* material)
{
    if (material == nullptr) return true;
    FbxFieldFile& file = *Container();
    file.FieldWriteIntField("Version", 102);
    const FbxObject* source = material->GetInstanceSource();
    // Only a source that is itself a material serves as template. Without one, both fields below
    // are written; with one, a field is left out when its value equals the template's.
    const FbxObject* templ = source != nullptr && source->Is(FbxSurfaceMaterial::StaticClassId()) ? source : nullptr;
    const FbxObjectProperty shading = material->FindProperty(FbxSurfaceMaterial::sShadingModel);
    // The shading model is written in lower case, so "Phong" becomes "phong". The comparison uses
    // the property values as they are, before the case is changed.
    if (templ == nullptr || !shading.ValueEquals(templ->FindProperty(FbxSurfaceMaterial::sShadingModel)))
        file.FieldWriteStringField("ShadingModel", shading.GetString().ToLower().GetChars());
    const FbxObjectProperty multiLayer = material->FindProperty(FbxSurfaceMaterial::sMultiLayer);
    if (templ == nullptr || !multiLayer.ValueEquals(templ->FindProperty(FbxSurfaceMaterial::sMultiLayer)))
        file.FieldWriteIntField("MultiLayer", multiLayer.GetBool() ? 1 : 0);
    FbxShadePropertyOverrides overrides;
    // This puts temporary values on the material itself, so WriteObjectProperties has to run
    // between this call and Restore. Restoring earlier would lose the values from the file; not
    // restoring would leave them on the scene's material.
    FbxShadeSetLegacyMaterialValues(*material, overrides);
    WriteObjectProperties(material);
    overrides.Restore();
    return true;
}

// ---- Textures ----

bool FbxFileWriter6::WriteTextures(FbxDocument* document)
{
    // The list starts empty for each texture pass, WriteLayeredTexture adds to it, and
    // WriteLayeredTextures reads it. This pass therefore has to come before WriteLayeredTextures
    // for the same document.
    m_shadeLayeredWritten.clear();
    for (FbxObject* object : SourcesOfClassByDepth(document, FbxTexture::StaticClassId())) {
        // A texture that is neither layered nor a file texture matches neither branch and gets no
        // record from this pass.
        if (object->Is(FbxLayeredTexture::StaticClassId())) WriteLayeredTexture(static_cast<FbxLayeredTexture*>(object));
        else if (object->Is(FbxFileTexture::StaticClassId())) WriteFileTexture(static_cast<FbxFileTexture*>(object));
    }
    return true;
}

bool FbxFileWriter6::WriteLayeredTextures(FbxDocument* document)
{
    // The texture pass has written the layered textures it met: each is written once.
    for (FbxObject* object : SourcesOfClass(document, FbxLayeredTexture::StaticClassId())) {
        // Objects are compared by address. Since WriteLayeredTexture adds its texture to the list,
        // a texture that turns up twice among the sources is also found the second time and
        // skipped.
        if (std::find(m_shadeLayeredWritten.begin(), m_shadeLayeredWritten.end(), object) == m_shadeLayeredWritten.end()) WriteLayeredTexture(static_cast<FbxLayeredTexture*>(object));
    }
    return true;
}

bool FbxFileWriter6::WriteFileTexture(FbxFileTexture* texture)
{
    if (texture == nullptr) return true;
    FbxFieldFile& file = *Container();
    WriteObjectHeader(texture, "Texture");
    file.FieldWriteBlockBegin();
    // The order of the record is fixed: the head fields, then the properties, then the tail
    // fields.
    FbxShadeWriteTextureHead(file, *texture);
    WriteObjectProperties(texture);
    FbxShadeWriteTextureTail(file, *texture);
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    return true;
}

bool FbxFileWriter6::WriteLayeredTexture(FbxLayeredTexture* texture)
{
    if (texture == nullptr) return true;
    // The texture is noted here rather than by the callers, so both texture passes feed the same
    // list. A null texture has already returned and is never noted.
    m_shadeLayeredWritten.push_back(texture);
    FbxFieldFile& file = *Container();
    WriteObjectHeader(texture, "LayeredTexture");
    file.FieldWriteBlockBegin();
    file.FieldWriteIntField("LayeredTexture", 100);
    WriteObjectProperties(texture);
    // The false leaves out the layer alphas, which goes with the record version 100 above. The FBX
    // 7 writer raises that version to 101 when it passes true.
    FbxShadeWriteLayerModes(file, *texture, false);
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    return true;
}

// ---- Videos and containers ----

bool FbxFileWriter6::WriteVideos(FbxDocument* document)
{
    const std::vector<FbxObject*> videos = SourcesOfClassByDepth(document, FbxVideo::StaticClassId());
    // With no videos the method ends before it looks at the options or the container.
    if (videos.empty()) return true;
    const FbxIOSettings* options = OptionsObject();
    // FBX 6 files embed media in binary files only.
    const bool embed = options != nullptr && options->GetBoolOption(kShadeEmbeddedOption, false)
                       && Container()->IsBinary();
    for (FbxObject* object : videos) {
        auto* video = static_cast<FbxVideo*>(object);
        WriteObjectHeader(video, "Video");
        Container()->FieldWriteBlockBegin();
        // A clip without a file name gets one built from the media folder and its relative name.
        // The local keeps the text alive while WriteVideoBody works with the bare character
        // pointer.
        FbxText fileName = video->GetFileName();
        if (fileName.IsEmpty())
            fileName = FbxText(Container()->BuildMediaFolderPath(video->GetRelativeFileName().GetChars()));
        WriteVideoBody(video, fileName.GetChars(), embed);
        Container()->FieldWriteBlockEnd();
        Container()->FieldWriteEnd();
    }
    return true;
}

bool FbxFileWriter6::WriteVideoBody(FbxVideo* video, const char* fileName, bool embed)
{
    FbxFieldFile& file = *Container();
    // An instance carries just its properties. Type, file names and content stand in the record of
    // its source, which the depth order of WriteVideos places first.
    if (video->GetInstanceSource() != nullptr) return WriteObjectProperties(video);
    file.FieldWriteStringField("Type", video->GetTypeName());
    FbxShadePropertyOverrides names;
    // The clip's names are overridden on the object so that the property block carries the names
    // meant for the file.
    FbxShadeOverrideClipNames(file, *video, fileName, true, names);
    WriteObjectProperties(video);
    file.FieldWriteIntField("UseMipMap", video->GetUseMipMap() ? 1 : 0);
    // Both names are read while the overrides are still in place, so the Filename fields agree
    // with the property block. Reading them after Restore would bring back the clip's own names.
    const FbxText written = video->GetFileName();
    const FbxText relative = video->GetRelativeFileName();
    if (embed) {
        file.FieldWriteIntField("Version", 101);
        file.FieldWriteIntField("OriginalFormat", 1);
        file.FieldWriteStringField("OriginalFilename", written.GetChars());
    }
    file.FieldWriteStringField("Filename", written.GetChars());
    file.FieldWriteStringField("RelativeFilename", relative.GetChars());
    names.Restore();
    if (!embed) return true;
    // The content goes last in the block, after the clip has its own names again, and uses the
    // names taken before Restore. Its result becomes the result of the method, while a clip that
    // is not embedded gives true.
    return FbxShadeWriteClipContent(file, &GetManager(), written.GetChars(), relative.GetChars());
}

bool FbxFileWriter6::WriteContainers(FbxDocument* document)
{
    const FbxIOSettings* options = OptionsObject();
    // Embedding needs three things together: an options object, the option switched on (it counts
    // as off when absent) and a binary container. If one is missing, the containers are still
    // written, with their properties but without content.
    const bool embed = options != nullptr && options->GetBoolOption(kShadeEmbeddedOption, false)
                       && Container()->IsBinary();
    for (FbxObject* object : SourcesOfClass(document, FbxContainer::StaticClassId())) {
        FbxFieldFile& file = *Container();
        WriteObjectHeader(object, "Container");
        file.FieldWriteBlockBegin();
        file.FieldWriteIntField("Version", 100);
        WriteObjectProperties(object);
        if (embed) FbxShadeWriteContainerContent(file, *static_cast<FbxContainer*>(object));
        file.FieldWriteBlockEnd();
        file.FieldWriteEnd();
    }
    return true;
}

// ---- Thumbnails, caches, shading and bookkeeping objects ----

bool FbxFileWriter6::WriteSimpleRecord6(FbxObject* object, const char* record)
{
    // There is no null check here: the callers pass objects from SourcesOfClass or its
    // depth-ordered form, and both leave nulls out. A new caller has to keep to that.
    FbxFieldFile& file = *Container();
    WriteObjectHeader(object, record);
    file.FieldWriteBlockBegin();
    file.FieldWriteIntField("Version", 100);
    WriteObjectProperties(object);
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    return true;
}

bool FbxFileWriter6::WriteThumbnails(FbxDocument* document)
{
    for (FbxObject* object : SourcesOfClassByDepth(document, FbxThumbnail::StaticClassId()))
        WriteThumbnail(static_cast<FbxThumbnail*>(object));
    return true;
}

bool FbxFileWriter6::WriteThumbnail(FbxThumbnail* thumbnail)
{
    // False means that no record was opened. WriteThumbnails does not stop on it and goes on with
    // the next thumbnail.
    if (thumbnail == nullptr || thumbnail->GetSize() == FbxThumbnail::eNotSet) return false;
    FbxFieldFile& file = *Container();
    WriteObjectHeader(thumbnail, "Thumbnail");
    file.FieldWriteBlockBegin();
    // The image is written just when this test says the thumbnail differs; the version and the
    // properties are written either way.
    const bool differs = FbxShadeThumbnailDiffers(*thumbnail);
    file.FieldWriteIntField("Version", 100);
    if (differs) FbxShadeWriteThumbnailImage(file, *thumbnail, false);
    WriteObjectProperties(thumbnail);
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    return true;
}

bool FbxFileWriter6::WriteCaches(FbxDocument* document)
{
    // Caches are written when the library has the class.
    const FbxClassHandle cacheClass = GetManager().FindClassByName("FbxCache");
    // If the class is not found, the handle is invalid, SourcesOfClass returns an empty list and
    // the loop does nothing.
    for (FbxObject* object : SourcesOfClass(document, cacheClass)) {
        // Being in the document is not enough for a cache: an object without the savable flag is
        // passed over.
        if (object->GetObjectFlags(FbxObject::FlagSavable)) WriteSimpleRecord6(object, "Cache");
    }
    return true;
}

bool FbxFileWriter6::WriteImplementations(FbxDocument* document)
{
    // Depth order again, so that an implementation comes before its instances.
    for (FbxObject* object : SourcesOfClassByDepth(document, FbxImplementation::StaticClassId()))
        WriteSimpleRecord6(object, "Implementation");
    return true;
}

bool FbxFileWriter6::WriteCollections(FbxDocument* document)
{
    const FbxClassHandle collectionClass = FbxCollection::StaticClassId();
    for (FbxObject* object : SourcesOfClass(document, collectionClass)) {
        // Exactly the collection class: selection sets and other derived classes have records of their own.
        if (object->GetRuntimeClassId() == collectionClass) WriteSimpleRecord6(object, "Collection");
    }
    return true;
}

bool FbxFileWriter6::WriteGenericNodes(FbxDocument* document)
{
    for (FbxObject* object : SourcesOfClass(document, FbxGenericNode::StaticClassId()))
        WriteSimpleRecord6(object, "GenericNode");
    return true;
}

bool FbxFileWriter6::WriteDocuments(FbxDocument* document)
{
    // A sub-document gets a record of its own properties; its contents are not walked here.
    for (FbxObject* object : SourcesOfClass(document, FbxDocument::StaticClassId()))
        WriteSimpleRecord6(object, "Document");
    return true;
}

bool FbxFileWriter6::WriteBindingTables(FbxDocument* document)
{
    for (FbxObject* object : SourcesOfClass(document, FbxBindingTable::StaticClassId()))
        WriteBindingTable(static_cast<FbxBindingTable*>(object));
    return true;
}

bool FbxFileWriter6::WriteBindingOperators(FbxDocument* document)
{
    for (FbxObject* object : SourcesOfClass(document, FbxBindingOperator::StaticClassId()))
        WriteBindingOperator(static_cast<FbxBindingOperator*>(object));
    return true;
}

bool FbxFileWriter6::WriteBindingOperator(FbxBindingOperator* op)
{
    if (op == nullptr) return true;
    FbxFieldFile& file = *Container();
    WriteObjectHeader(op, "BindingOperator");
    file.FieldWriteBlockBegin();
    file.FieldWriteIntField("Version", 100);
    WriteObjectProperties(op);
    // The entries follow the property block and are the one thing this record has beyond
    // WriteSimpleRecord6.
    FbxShadeWriteBindingEntries(file, *op);
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    return true;
}

bool FbxFileWriter6::WriteBindingTable(FbxBindingTable* table)
{
    if (table == nullptr) return true;
    FbxFieldFile& file = *Container();
    WriteObjectHeader(table, "BindingTable");
    file.FieldWriteBlockBegin();
    file.FieldWriteIntField("Version", 100);

    // A table with an absolute shader description but no relative one gets the relative one for the file.
    FbxShadePropertyOverrides overrides;
    const FbxText relativeUrl = table->FindProperty("DescRelativeURL").GetText();
    const FbxText absoluteUrl = table->FindProperty("DescAbsoluteURL").GetText();
    // The override is made in one case only: no relative text but an absolute one. If both are
    // set, the table's own relative text is written, and if both are empty there is nothing to
    // derive it from. The override lasts until Restore near the end, after the embedding step has
    // read the path lists.
    if (relativeUrl.IsEmpty() && !absoluteUrl.IsEmpty())
        overrides.SetText(*table, "DescRelativeURL", Container()->MakeRelativePath(absoluteUrl.GetChars()));
    WriteObjectProperties(table);
    FbxShadeWriteBindingEntries(file, *table);

    bool ok = true;
    const FbxIOSettings* options = OptionsObject();
    const bool embed = options != nullptr && options->GetBoolOption(kShadeEmbeddedOption, false)
                       && Container()->IsBinary();
    // Either of the two descriptions being marked as skipped is enough to leave out embedding
    // altogether, even if the other one is not marked.
    if (embed && !FbxShadeEmbeddingSkipped(options, "DescRelativeURL")
        && !FbxShadeEmbeddingSkipped(options, "DescAbsoluteURL")) {
        FbxObjectProperty list = table->FindProperty("DescAbsoluteURL");
        // The absolute paths are preferred; the relative list is used when the absolute one has no
        // entries.
        if (GetPathListCount(list) <= 0) list = table->FindProperty("DescRelativeURL");
        file.FieldWriteIntField("Version", 100);
        const FbxXRefResolver* resolver = GetManager().GetXRefResolver();
        const int count = GetPathListCount(list);
        for (int i = 0; i < count; ++i) {
            file.FieldWriteBegin("File");
            file.FieldWriteBlockBegin();
            FbxText path;
            // The File block is opened before the path is resolved, so each list entry gives one
            // block. With three entries of which the second cannot be resolved, the file holds
            // three File blocks and the middle one is empty. Without a resolver they are all
            // empty.
            if (resolver != nullptr && resolver->ResolvePathEntry(list, i, path)) {
                file.FieldWriteStringField("Filename", path.GetChars());
                file.FieldWriteStringField("RelativeFilename", Container()->MakeRelativePath(path.GetChars()));
                file.FieldWriteBegin("Content");
                // The call stands on the left of the && so that each file is still written after
                // an earlier one failed. With ok first, one failure would skip the calls that
                // follow and leave their Content fields empty.
                ok = file.FieldWriteEmbeddedFile(path.GetChars(), path.GetChars()) && ok;
                file.FieldWriteEnd();
            }
            file.FieldWriteBlockEnd();
            file.FieldWriteEnd();
        }
    }
    overrides.Restore();
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    // A file that could not be embedded makes the result false, but the record has been closed and
    // the table restored by then.
    return ok;
}

// ---- Time warps ----

FbxFileWriter6::ShadeTimeWarps::ShadeTimeWarps() : table(std::make_unique<FbxTimeWarpTable>()) {}

// The nodes are destroyed explicitly while the table still exists; the unique_ptr frees the table
// itself after this body has run.
FbxFileWriter6::ShadeTimeWarps::~ShadeTimeWarps() { table->DestroyNodes(); }

bool FbxFileWriter6::WriteTimeWarps(FbxDocument* document, FbxAnimStack* stack)
{
    // The current table is withdrawn first and set again only at the very end. After a failed
    // check, or for a take without time warps, the pointer stays null and does not offer the warps
    // of an earlier take.
    m_shadeCurrentTimeWarps = nullptr;
    if (document == nullptr || !document->Is(FbxScene::StaticClassId()) || stack == nullptr) return false;
    const FbxScene::TimeWarpSet* set = static_cast<FbxScene*>(document)->FindTimeWarpSet(stack->GetName());
    // A take without time warps is a success and writes no empty "TimeWarps" block, whereas a
    // document that is not a scene, or a missing take, gives false.
    if (set == nullptr || set->empty()) return true;
    FbxFieldFile& file = *Container();
    file.FieldWriteBegin("TimeWarps");
    file.FieldWriteBlockBegin();
    file.FieldWriteIntField("Version", 100);
    int32_t position = 0;
    for (const auto& [id, curve] : *set) {
        // The number counts the entries visited, not the ones written. If the second of three
        // curves gives no node, the names offered are still TimeWarp0, TimeWarp1 and TimeWarp2,
        // and the third does not move up.
        const std::string fallback = "TimeWarp" + std::to_string(position++);
        FbxChannelNodeRef node = FbxChannelNodeRef::BuildTimeWarp(curve, fallback.c_str());
        if (node.IsNull()) continue;
        // The table keeps the channel for the channels of the take that link to it (a repeated id replaces it).
        if (FbxChannelNode* former = m_shadeTimeWarps.table->Find(id)) FbxChannelNodeRef(former).DestroyNode();
        // The node is not destroyed at the end of the loop body. It stays in the table, and is
        // destroyed when its id is added again or when ShadeTimeWarps goes away.
        m_shadeTimeWarps.table->Add(id, node.Get(), curve);
        file.FieldWriteBegin("TW");
        file.FieldWriteInt(id);
        file.FieldWriteBlockBegin();
        node.StoreAsChannel(file, nullptr);
        file.FieldWriteBlockEnd();
        file.FieldWriteEnd();
    }
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    // The table is published after the whole block has been written, so it already holds the nodes
    // of this take when the pointer becomes visible.
    m_shadeCurrentTimeWarps = m_shadeTimeWarps.table.get();
    return true;
}

} // namespace Tessarine::fbx
