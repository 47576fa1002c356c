// The COLLADA writer's frame: creation, the output file, the options, the Write flow on a clone of the caller's
// scene, the "asset" element, the library order and the checked save.

#include "sdk/fbx/collada/FbxFileWriterCollada.h"

#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/animation/FbxCloneManager.h"
#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxFileAccess.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxPathTools.h"
#include "sdk/fbx/writer/FbxExporter.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxAxisConvention.h"
#include "sdk/fbx/scene/FbxDocumentInfo.h"
#include "sdk/fbx/scene/FbxGlobalSettings.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/shading/FbxMaterialRemapper.h"

#include <libxml/tree.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace Tessarine::fbx {

namespace {

const xmlChar* X(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

// The name COLLADA readers show for a unit of that many centimetres; "" when it has no common name.
const char* UnitName(double centimetres)
{
    struct Unit {
        double centimetres;
        const char* name;
    };
    static const Unit units[] = {{0.1, "millimeter"}, {1.0, "centimeter"}, {2.54, "inch"},      {30.48, "foot"},
                                 {91.44, "yard"},     {100.0, "meter"},    {100000.0, "kilometer"}, {160934.4, "mile"}};
    for (const Unit& unit : units) {
        if (std::fabs(centimetres - unit.centimetres) <= 1e-9 * unit.centimetres) return unit.name;
    }
    return "";
}

// What a node's copy does not take over of its pivot sets: the rotation order, the limits-only flag and the
// pivot state of both sets. The written transforms depend on them.
void CopyPivotSettings(const FbxNode& source, FbxNode& target)
{
    for (int set = 0; set < 2; ++set) {
        int32_t order = 0, state = 0;
        source.PivotRotationOrder(set, order);
        target.AssignPivotRotationOrder(set, order);
        target.SetRotationSpaceForLimitOnly(set, source.GetRotationSpaceForLimitOnly(set));
        source.GetPivotState(set, state);
        target.SetPivotState(set, state);
    }
}

} // namespace

FbxFileWriterCollada::FbxFileWriterCollada(FbxManager& manager, int writerId, FbxErrorState* status)
    : FbxFileWriter(manager, writerId, status),
      m_file(std::make_unique<FbxFileAccess>()),
      m_pendingGeometries(std::make_unique<FbxStringList>())
{
    m_samplingPeriod.SetSecondsDouble(1.0 / 30.0);
}

FbxFileWriterCollada::~FbxFileWriterCollada()
{
    if (m_file && m_file->IsOpen()) m_file->Close();
    m_fileName = "";
    ResetWriteState();
}

bool FbxFileWriterCollada::OpenFile(const char* fileName)
{
    if (m_file->IsOpen()) CloseFile();
    // A disk path ("/tmp/x.dae") stays as given; Clean would take it for a relative one.
    m_fileName = FbxPathTools::CleanFileName(fileName ? fileName : "");
    const FbxText folder = FbxPathTools::GetFolderName(m_fileName.GetChars());
    if (!folder.IsEmpty()) FbxPathTools::CreateFolder(folder.GetChars());
    if (m_fileName.IsEmpty() || !m_file->OpenPath(m_fileName.GetChars(), FbxFileAccess::ModeWrite, false)) {
        GetStatus().SetError(1, "File not opened");
        m_fileName = "";
        return false;
    }
    return true;
}

bool FbxFileWriterCollada::CloseFile()
{
    if (m_file->IsOpen()) m_file->Close();
    m_fileName = "";
    return true;
}

// The save closes the file object to learn whether the bytes reached the disk; the file stays this writer's (a
// later write re-creates it) until CloseFile.
bool FbxFileWriterCollada::HasOpenFile() const { return m_file->IsOpen() || !m_fileName.IsEmpty(); }

void FbxFileWriterCollada::ReleaseLibraries()
{
    // Libraries never attached to the document (a write that stopped early) are freed here; the attached ones go
    // with the document.
    for (ColladaXmlNode** library :
         {&m_libraryAnimations, &m_libraryCameras, &m_libraryControllers, &m_libraryGeometries, &m_libraryImages,
          &m_libraryLights, &m_libraryMaterials, &m_libraryEffects, &m_libraryVisualScenes}) {
        if (*library != nullptr && (*library)->parent == nullptr) xmlFreeNode(*library);
        *library = nullptr;
    }
}

void FbxFileWriterCollada::ResetWriteState()
{
    ReleaseLibraries();
    if (m_pendingGeometries) m_pendingGeometries->Clear();
    m_objectIds.clear();
    m_derivedIds.clear();
    m_usedIds.clear();
    m_scene = nullptr;
    m_exportStack = nullptr;
    m_exportLayer = nullptr;
}

bool FbxFileWriterCollada::WriteDocument(FbxObject* document)
{
    if (document == nullptr) {
        GetStatus().SetError(1, "Invalid document handle");
        return false;
    }
    if (!document->Is(FbxScene::StaticClassId())) {
        GetStatus().SetError(1, "Document not supported");
        return false;
    }
    ResetWriteState();
    const FbxIOSettings* options = OptionsObject();
    m_triangulate = options ? options->GetBoolOption(kOptionTriangulate, true) : true;
    m_singleMatrix = options ? options->GetBoolOption(kOptionSingleMatrix, true) : true;
    double frameRate = options ? options->GetDoubleOption(kOptionFrameRate, 30.0) : 30.0;
    // A rate of 0, below 0, not a number or absurdly high would make the sampled animation endless.
    if (!(frameRate > 0.0) || !std::isfinite(frameRate) || frameRate > 1000.0) frameRate = 30.0;
    m_samplingPeriod.SetSecondsDouble(1.0 / frameRate);

    // The export changes what it writes (names, pivots, orientation, materials, a stand-in stack): it works on a
    // clone, so the caller's scene is the same after the write.
    auto* original = static_cast<FbxScene*>(document);
    FbxCloneManager::CloneSet cloneSet;
    FbxObject* cloned = original->Clone(0, nullptr, &cloneSet);
    if (cloned == nullptr || !cloned->Is(FbxScene::StaticClassId())) {
        if (cloned != nullptr) cloned->Destroy(true);
        GetStatus().SetError(1, "Could not prepare the scene for writing");
        return false;
    }
    auto* scene = static_cast<FbxScene*>(cloned);
    for (const auto& [object, entry] : cloneSet) {
        if (object->Is(FbxNode::StaticClassId()) && entry.clone != nullptr && entry.clone->Is(FbxNode::StaticClassId()))
            CopyPivotSettings(*static_cast<const FbxNode*>(object), *static_cast<FbxNode*>(entry.clone));
    }

    bool result = false;
    m_status = PrepareScene(scene);
    if (m_status) {
        m_scene = scene;
        ColladaXmlNode* root = xmlNewNode(nullptr, X("COLLADA"));
        if (root == nullptr) {
            m_status = false;
        } else {
            xmlNewProp(root, X("xmlns"), X(kColladaNamespace));
            xmlNewProp(root, X("version"), X("1.4.1"));
            ColladaXmlNode* asset = WriteAssetElement(root, scene->GetDocumentInfo());
            m_status = asset != nullptr;
            if (m_status) {
                ColladaXmlNode* sceneElement = WriteVisualScene(scene);
                if (sceneElement == nullptr) {
                    m_status = false;
                } else {
                    xmlAddChild(root, sceneElement);
                }
            }
            if (m_status) m_status = WriteAnimations(scene->GetRootNode());
            if (m_status) m_status = ArrangeLibraries(asset);
            // The document is freed below (saved or not): the library pointers must not outlive it.
            ReleaseLibraries();
            if (m_status) {
                m_status = SaveDocument(root);
            } else {
                xmlFreeNode(root);
            }
            result = m_status;
        }
    }
    ResetWriteState();
    scene->Destroy(true);
    return result;
}

bool FbxFileWriterCollada::SaveDocument(ColladaXmlNode* root)
{
    xmlDocPtr doc = xmlNewDoc(X("1.0"));
    if (doc == nullptr) {
        xmlFreeNode(root);
        GetStatus().SetError(1, "Could not write file");
        return false;
    }
    xmlDocSetRootElement(doc, root);
    xmlChar* text = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(doc, &text, &size, "utf-8", 1);
    xmlFreeDoc(doc);
    // The bytes go through the file object, which knows the engine's path forms. Every step's result counts, the
    // closing flush included: a full disk or a vanished folder is a failed write, not a silent success.
    bool saved = text != nullptr && size > 0;
    if (saved && !m_file->IsOpen()) saved = m_file->OpenPath(m_fileName.GetChars(), FbxFileAccess::ModeWrite, false);
    if (saved) saved = m_file->Write(text, static_cast<size_t>(size)) == static_cast<size_t>(size);
    if (saved) saved = m_file->GetError() == 0;
    if (m_file->IsOpen() && !m_file->Close()) saved = false;
    xmlFree(text);
    if (!saved) {
        GetStatus().SetError(1, "Could not write file");
        return false;
    }
    return true;
}

bool FbxFileWriterCollada::PrepareScene(FbxObject* sceneObject)
{
    if (sceneObject == nullptr || !sceneObject->Is(FbxScene::StaticClassId())) return false;
    auto* scene = static_cast<FbxScene*>(sceneObject);
    // Names are not converted here: equal names stay equal (ids tell the objects apart) and each "name" attribute is
    // put in the file's name form as it is written (NameText).
    AdjustCameraAndLightOrientation(scene->GetRootNode());
    if (m_singleMatrix && scene->GetRootNode() != nullptr) {
        scene->GetRootNode()->ResetPivotsAndBakeAnimation(1.0 / m_samplingPeriod.GetSecondsDouble(), false, true,
                                                          false);
    }
    {
        FbxMaterialRemapper remapper(scene->GetManager());
        remapper.ConvertNodeTree(scene);
    }

    // The stack named active, else the first; a scene without any gets a stand-in (in this clone only).
    m_exportStack = nullptr;
    const FbxText active = scene->ActiveAnimStackName.GetText();
    FbxAnimStack* first = nullptr;
    const FbxObjectProperty& rootProperty = scene->RootProperty();
    for (int32_t i = 0; i < rootProperty.GetSrcObjectCount(); ++i) {
        FbxObject* object = rootProperty.GetSrcObject(i);
        if (object == nullptr || !object->Is(FbxAnimStack::StaticClassId())) continue;
        auto* stack = static_cast<FbxAnimStack*>(object);
        if (first == nullptr) first = stack;
        if (!active.IsEmpty() && active == stack->GetNameText()) {
            m_exportStack = stack;
            break;
        }
    }
    if (m_exportStack == nullptr) m_exportStack = first;
    if (m_exportStack == nullptr) {
        m_exportStack = FbxAnimStack::CreateIn(scene, "dummy");
        if (m_exportStack != nullptr) {
            if (FbxAnimLayer* layer = FbxAnimLayer::CreateIn(scene, "dummyL")) m_exportStack->AddMember(layer);
        }
    }
    m_exportLayer = m_exportStack != nullptr ? m_exportStack->GetLayer(0) : nullptr;

    if (scene->GetNameText().IsEmpty()) {
        FbxText name;
        if (FbxDocumentInfo* info = scene->GetDocumentInfo()) {
            const FbxText original = info->OriginalFileName.GetText();
            if (!original.IsEmpty()) name = FbxPathTools::GetFileName(original.GetChars(), false);
        }
        scene->SetName(name.IsEmpty() ? "dummy" : name.GetChars());
    }
    return true;
}

bool FbxFileWriterCollada::RestoreScene(FbxObject*) { return false; }

void FbxFileWriterCollada::SetOptionsObject(FbxIOSettings* settings)
{
    if (settings != nullptr) FillColladaWriterSettings(*settings);
    FbxFileWriter::SetOptionsObject(settings);
}

FbxText FbxFileWriterCollada::TimeStampText() const
{
    if (!m_timeStamp.IsEmpty()) return m_timeStamp;
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%d-%02d-%02dT%02d:%02d:%02dZ", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                  utc.tm_hour, utc.tm_min, utc.tm_sec);
    return FbxText(text);
}

ColladaXmlNode* FbxFileWriterCollada::WriteAssetElement(ColladaXmlNode* root, FbxDocumentInfo* info)
{
    ColladaXmlNode* asset = xmlNewChild(root, nullptr, X("asset"), nullptr);
    if (asset == nullptr) return nullptr;
    ColladaXmlNode* contributor = AddEmptyElement(asset, "contributor");
    if (info != nullptr) {
        if (!info->mAuthor.IsEmpty()) AddTextElement(contributor, "author", info->mAuthor);
        AddTextElement(contributor, "authoring_tool", "FBX COLLADA exporter");
        if (!info->mComment.IsEmpty()) AddTextElement(contributor, "comments", info->mComment);
    }
    const FbxText stamp = TimeStampText();
    AddTextElement(asset, "created", stamp);
    if (info != nullptr && !info->mKeywords.IsEmpty()) AddTextElement(asset, "keywords", info->mKeywords);
    AddTextElement(asset, "modified", stamp);
    if (info != nullptr) {
        if (!info->mRevision.IsEmpty()) AddTextElement(asset, "revision", info->mRevision);
        if (!info->mSubject.IsEmpty()) AddTextElement(asset, "subject", info->mSubject);
        if (!info->mTitle.IsEmpty()) AddTextElement(asset, "title", info->mTitle);
    }

    FbxGlobalSettings* settings = m_scene != nullptr ? m_scene->GetGlobalSettings() : nullptr;
    const double centimetres = settings != nullptr ? settings->GetSystemUnit() : 1.0;
    ColladaXmlNode* unit = AddEmptyElement(asset, "unit");
    SetAttributeText(unit, "meter", ToText(centimetres / 100.0));
    // The name says what the scale says: a scene in metres is not labelled "centimeter".
    const char* unitName = UnitName(centimetres);
    SetAttributeText(unit, "name", *unitName ? unitName : "unit");

    FbxAxisConvention axes;
    if (settings != nullptr) axes = FbxAxisConvention(settings->GetAxisSystem());
    int32_t sign = 1;
    const int32_t up = axes.GetUpVector(sign);
    const char* upText = "Y_UP";
    switch (up) {
    case 1: upText = "X_UP"; break;
    case 2: upText = "Y_UP"; break;
    case 3: upText = "Z_UP"; break;
    default: ReportWarning("Invalid up-axis: default Y up is used"); break;
    }
    if (sign < 0) ReportWarning("Invalid direction for up-axis: exporter should convert scene.");
    if (axes.GetCoordSystem() == 1) ReportWarning("Axis system is Left Handed: exporter should convert scene.");
    AddTextElement(asset, "up_axis", upText);
    return asset;
}

ColladaXmlNode* FbxFileWriterCollada::GetLibrary(const char* libraryName)
{
    struct Slot {
        const char* name;
        ColladaXmlNode** element;
    };
    const Slot slots[] = {{"library_animations", &m_libraryAnimations}, {"library_cameras", &m_libraryCameras},
                          {"library_controllers", &m_libraryControllers},
                          {"library_geometries", &m_libraryGeometries}, {"library_images", &m_libraryImages},
                          {"library_lights", &m_libraryLights},         {"library_materials", &m_libraryMaterials},
                          {"library_effects", &m_libraryEffects},
                          {"library_visual_scenes", &m_libraryVisualScenes}};
    for (const Slot& slot : slots) {
        if (std::strcmp(slot.name, libraryName) != 0) continue;
        if (*slot.element == nullptr) *slot.element = xmlNewNode(nullptr, X(slot.name));
        return *slot.element;
    }
    return nullptr;
}

bool FbxFileWriterCollada::ArrangeLibraries(ColladaXmlNode* assetElement)
{
    ColladaXmlNode* previous = assetElement;
    for (ColladaXmlNode* library : {m_libraryImages, m_libraryMaterials, m_libraryEffects, m_libraryGeometries,
                                    m_libraryControllers, m_libraryAnimations, m_libraryLights, m_libraryCameras,
                                    m_libraryVisualScenes}) {
        if (library == nullptr) continue;
        // COLLADA requires libraries to hold at least one element: an empty one is left out.
        if (library->children == nullptr) continue;
        xmlAddNextSibling(previous, library);
        previous = library;
    }
    return true;
}

void FillColladaWriterSettings(FbxIOSettings& settings)
{
    const FbxObjectProperty advanced = settings.FindOption("Export|AdvOptGrp");
    if (!advanced.IsValid()) return;
    FbxObjectProperty group = settings.FindOption("Export|AdvOptGrp|Collada");
    if (!group.IsValid()) group = settings.AddGroup(advanced, "Collada", FbxDataTypeHandle(FbxDataTypeIndex::KString), "Collada");
    if (!group.IsValid()) return;
    const bool on = true;
    const double rate = 30.0;
    if (!settings.FindOption(FbxFileWriterCollada::kOptionTriangulate).IsValid()) {
        settings.AddOption(group, "Triangulate", FbxDataTypeHandle(FbxDataTypeIndex::Bool), "Triangulate", &on);
    }
    if (!settings.FindOption(FbxFileWriterCollada::kOptionSingleMatrix).IsValid()) {
        settings.AddOption(group, "SingleMatrix", FbxDataTypeHandle(FbxDataTypeIndex::Bool), "Single Matrix", &on);
    }
    if (!settings.FindOption(FbxFileWriterCollada::kOptionFrameRate).IsValid()) {
        settings.AddOption(group, "FrameRate", FbxDataTypeHandle(FbxDataTypeIndex::Number), "Frame Rate", &rate);
    }
}

FbxFileWriter* CreateColladaWriter(FbxManager* manager, FbxExporter* exporter, int, int formatIndex)
{
    if (manager == nullptr) return nullptr;
    return new FbxFileWriterCollada(*manager, formatIndex, exporter ? &exporter->GetStatus() : nullptr);
}

} // namespace Tessarine::fbx
