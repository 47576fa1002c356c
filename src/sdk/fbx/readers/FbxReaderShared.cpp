/*
 * Fills import options, take records and object counts from a file's header, and after a read
 * repairs names, connections, camera translations and layer alphas in the scene. ScanHeaderOptions
 * drives the header half: it writes its findings under paths built by FbxReaderOptionPath, then
 * passes the same file and take list to ReadHeaderTakeList. The field file works as a cursor, so a
 * FieldReadBegin or FieldReadBlockBegin that succeeds is paired with its End call, on early exits
 * too. Settings may be null, and the takes are still read then. The scene steps don't call one
 * another; they work on the objects already connected to the document or scene they are given.
 */
#include "sdk/fbx/readers/FbxReaderShared.h"

#include "sdk/fbx/animation/FbxConstraint.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/core/FbxTakeRecord.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/io/FbxObjectStatistics.h"
#include "sdk/fbx/readers/FbxFileReader7.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxDocument.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxSceneSettings.h"
#include "sdk/fbx/shading/FbxLayeredTexture.h"
#include "sdk/fbx/shading/FbxTexture.h"

#include <cstring>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Tessarine::fbx {

namespace {

// The document's objects whose name starts with the document's own name and "::" lose that prefix.
void StripNamePrefixOfDocument(FbxDocument& document)
{
    // A document that belongs to no other document, such as the outermost one, keeps its objects'
    // names as they are.
    if (document.GetDocument() == nullptr) return;
    FbxText prefix = document.GetLocalName();
    prefix += "::";
    const size_t length = prefix.GetLength();
    const FbxObjectProperty& root = document.RootProperty();
    const int32_t count = root.GetSrcObjectCount();
    for (int32_t i = 0; i < count; ++i) {
        FbxObject* object = root.GetSrcObject(i);
        if (object == nullptr) continue;
        const FbxText local = object->GetLocalName();
        if (std::strncmp(local.GetChars(), prefix.GetChars(), length) != 0) continue;
        // The length counts the "::", so in document "A" the name "A::Cube" loses 3 characters and
        // becomes "Cube". Just one prefix goes per call: "A::A::Cube" would become "A::Cube".
        const FbxText rest(local.GetChars() + length);
        object->SetInitialName(rest.GetChars());
        object->SetName(rest.GetChars());
    }
}

} // namespace

FbxText FbxReaderOptionPath(const char* name)
{
    // The text is returned by value, so a caller that takes GetChars() from the result directly
    // may use the pointer only within that same full expression.
    FbxText path("Import|AdvOptGrp|FileFormat|Fbx|");
    path += name;
    return path;
}

void ScanHeaderOptions(FbxFieldFile& file, FbxFileReader* reader, FbxDynArray<FbxTakeRecord*>& takes,
                       FbxIOSettings* settings)
{
    file.FieldReadRewindBlock();
    if (settings != nullptr) {
        settings->SetBoolOption(FbxReaderOptionPath("Password_Enable").GetChars(), file.IsPasswordProtected());
        const int models = file.FieldInstanceCount("Model");
        settings->SetIntOption(FbxReaderOptionPath("Model_Count").GetChars(), models);
        for (int i = 0; i < models; ++i) {
            if (!file.FieldReadBeginAt("Model", i)) continue;
            const char* name = file.FieldReadText();
            // Only the part after the last ':' counts: "Model::~fbxexport~" and a bare
            // "~fbxexport~" both match.
            const char* colon = std::strrchr(name, ':');
            const bool isTemplate = std::strcmp(colon ? colon + 1 : name, "~fbxexport~") == 0;
            // The model is closed before the test so that the break below can't leave the cursor
            // inside it.
            file.FieldReadEnd();
            if (isTemplate) {
                // The flag is only ever raised here; without a template model the option keeps the
                // value it had before the scan.
                settings->SetBoolOption(FbxReaderOptionPath("Template").GetChars(), true);
                break;
            }
        }
        settings->SetIntOption(FbxReaderOptionPath("Device_Count").GetChars(), file.FieldInstanceCount("Device"));
    }
    // The counting above moved through the block, so the take list starts again from the block's
    // beginning.
    file.FieldReadRewindBlock();
    ReadHeaderTakeList(file, reader, takes, settings);
    file.FieldReadRewindBlock();
}

void ReadHeaderTakeList(FbxFieldFile& file, FbxFileReader* reader, FbxDynArray<FbxTakeRecord*>& takes,
                        FbxIOSettings* settings)
{
    takes.DeleteAll();
    FbxText current;
    if (file.FieldReadBegin("Takes")) {
        if (file.FieldReadBlockBegin()) {
            current = file.FieldReadTextField("Current", "");
            while (file.FieldReadBegin("Take")) {
                FbxTakeRecord* take = takes.AddNew();
                // Without a new record the open "Take" is closed and the loop left; the takes read
                // so far stay in the list, and the enclosing block and field are still closed
                // below.
                if (take == nullptr) {
                    file.FieldReadEnd();
                    break;
                }
                take->name = file.FieldReadText();
                if (file.FieldReadBlockBegin()) {
                    // Decides where the comments and spans come from. With no "FileName" they come
                    // from this block; with one that opens, from that file; with one that fails to
                    // open, from this block only if the file is version 2000 or later, else the
                    // record's fields are left untouched.
                    bool fromBlock = true;
                    if (file.FieldReadBegin("FileName")) {
                        const FbxText takeFile = file.FieldReadText();
                        file.FieldReadEnd();
                        const FbxText path = file.BuildMediaFolderPath(takeFile.GetChars());
                        // The take file reports into an error state of its own, declared first so
                        // that it outlives the file object using it. OpenProject is called only
                        // when opening left no current project.
                        FbxErrorState takeStatus;
                        FbxFieldFile secondary(0, &takeStatus);
                        // The take file's top level holds the summary: its project is opened to read it.
                        if (secondary.OpenSecondaryFile(path.GetChars(), reader)
                            && (secondary.CurrentProjectIndex() >= 0 || secondary.OpenProject())) {
                            take->description = secondary.FieldReadTextField("Comments", "");
                            secondary.FieldReadTimeSpanField(take->localTimeSpan, "LocalTime");
                            secondary.FieldReadTimeSpanField(take->referenceTimeSpan, "ReferenceTime");
                            secondary.Close();
                            fromBlock = false;
                        } else {
                            fromBlock = file.IsVersion2000OrLater();
                        }
                    }
                    if (fromBlock) {
                        take->description = file.FieldReadTextField("Comments", "");
                        file.FieldReadTimeSpanField(take->localTimeSpan, "LocalTime");
                        file.FieldReadTimeSpanField(take->referenceTimeSpan, "ReferenceTime");
                    }
                    file.FieldReadBlockEnd();
                }
                take->importName = take->name;
                file.FieldReadEnd();
            }
            file.FieldReadBlockEnd();
        }
        file.FieldReadEnd();
    }
    // With "Current" naming "Walk" but takes "Idle" and "Run", nothing matches and "Idle" becomes
    // the current take.
    bool found = false;
    for (int32_t i = 0; i < takes.GetCount() && !found; ++i) found = takes[i]->name == current;
    if (!found) current = takes.GetCount() > 0 ? takes[0]->name : FbxText();
    if (settings != nullptr)
        settings->SetTextOption(FbxReaderOptionPath("Current_Take_Name").GetChars(), current.GetChars());
}

void ReadDefinitionCounts(FbxFieldFile& file, FbxObjectStatistics& statistics)
{
    if (!file.FieldReadBegin("Definitions")) return;
    if (file.FieldReadBlockBegin()) {
        (void)file.FieldReadIntField("Version", 0);
        while (file.FieldReadBegin("ObjectType")) {
            const FbxText typeName = file.FieldReadText();
            if (file.FieldReadBlockBegin()) {
                // A type whose block lacks "Count" is recorded with 0; a type without a block is
                // not recorded.
                statistics.AddItem(typeName.GetChars(), file.FieldReadIntField("Count", 0));
                file.FieldReadBlockEnd();
            }
            file.FieldReadEnd();
        }
        file.FieldReadBlockEnd();
    }
    file.FieldReadEnd();
}

void StripDocumentNamePrefixes(FbxDocument* document)
{
    // Nested documents first, deepest first, walked without recursion.
    const FbxObjectQuery documents = FbxObjectQuery::ObjectType(FbxDocument::StaticClassId());
    // Children must come before parents because a nested document is itself renamed by its parent.
    // If "A" holds document "A::B" with object "A::B::x", stripping B first gives "x", then A
    // turns "A::B" into "B". The other way round, B's prefix would already be "B::" and no longer
    // match "A::B::x".
    std::vector<FbxDocument*> order;
    std::unordered_set<FbxDocument*> seen;
    std::vector<std::pair<FbxDocument*, int32_t>> stack;
    if (document != nullptr && seen.insert(document).second) stack.emplace_back(document, 0);
    while (!stack.empty()) {
        // These are references into the stack's last entry, which emplace_back may invalidate. The
        // index is therefore advanced before the push, and the loop fetches both again on its next
        // round.
        auto& [current, next] = stack.back();
        const FbxObjectProperty& root = current->RootProperty();
        if (next < root.GetSrcObjectCountMatching(documents)) {
            auto* nested = static_cast<FbxDocument*>(root.GetSrcObjectMatching(documents, next++));
            if (nested != nullptr && seen.insert(nested).second) stack.emplace_back(nested, 0);
            continue;
        }
        order.push_back(current);
        stack.pop_back();
    }
    for (FbxDocument* each : order) StripNamePrefixOfDocument(*each);
}

void TurnConstraintConnections(FbxScene& scene)
{
    // Properties are gathered first and rewired afterwards, so no connection changes while the
    // constraints are being looked up.
    std::vector<FbxObjectProperty> properties;
    for (FbxConstraint* constraint : ReaderSourcesOf<FbxConstraint>(scene)) {
        const char* names[2] = {nullptr, nullptr};
        switch (constraint->GetConstraintType()) {
        case 1:
        case 2:
        case 3:
        case 6:
            names[0] = "Constrained Object";
            break;
        case 4:
            names[0] = "Constrained object (Child)";
            break;
        case 5:
            names[0] = "First Joint";
            names[1] = "End Joint";
            break;
        default:
            break;
        }
        for (const char* name : names) {
            if (name == nullptr) continue;
            const FbxObjectProperty property = constraint->FindProperty(name);
            if (property.IsValid()) properties.push_back(property);
        }
    }
    for (FbxObjectProperty& property : properties) {
        // An object found as destination marks the old direction; a property without one is left
        // alone.
        FbxObject* object = property.GetDstObject(0);
        if (object == nullptr) continue;
        property.DisconnectDstObject(object);
        if (!property.NotifySetRequest()) continue;
        // Earlier sources are dropped so that the object ends up as the property's only source.
        property.DisconnectAllSrcObject();
        if (property.ConnectSrcObject(object, 0)) {
            property.SetValueInheritance(0);
            property.NotifySet();
        }
    }
}

void BindProducerCameraNodes(FbxScene& scene)
{
    FbxSceneCameraSettings* cameras = scene.GetCameraSettings();
    if (cameras == nullptr) return;
    FbxCamera* const producers[] = {cameras->ProducerPerspective(), cameras->ProducerBack(), cameras->ProducerBottom(),
                                    cameras->ProducerFront(),       cameras->ProducerLeft(), cameras->ProducerRight(),
                                    cameras->ProducerTop()};
    for (FbxCamera* camera : producers) {
        FbxNode* node = camera != nullptr ? camera->GetNode() : nullptr;
        // The translation is left alone when it already has a curve node, as binding it to the
        // camera would replace the animated property.
        if (node == nullptr || node->LclTranslation.GetCurveNode(false) != nullptr) continue;
        const FbxObjectProperty position = camera->FindProperty("Position");
        if (position.IsValid()) node->LclTranslation = decltype(node->LclTranslation)(position);
    }
}

void CopyLayeredTextureAlphas(FbxScene& scene)
{
    for (FbxLayeredTexture* layered : ReaderSourcesOf<FbxLayeredTexture>(scene)) {
        // The position in this list serves as the layer index, so the first texture's alpha goes
        // to layer 0, the second's to layer 1.
        const std::vector<FbxTexture*> textures = ReaderSourcesOf<FbxTexture>(*layered);
        for (size_t i = 0; i < textures.size(); ++i)
            layered->SetTextureAlpha(static_cast<int32_t>(i), textures[i]->GetDefaultAlpha());
    }
}

} // namespace Tessarine::fbx
