/*
 * Turns a Cinema 4D or FBX scene file into a resource whose object and textures hang below it as
 * sub-resources. The importer collects options, creates the resource of its kind and hands it path
 * and options; the resource parses the file with the parser registered for that kind, lets the
 * result build through the loader handler, then builds its sub-resources. Kind-dependent texts,
 * parsers and remembered scales sit in file-level arrays indexed alike, 0 for Cinema 4D and 1 for
 * FBX. A failure reason travels back from the parsed file through the resource to the importer,
 * which logs it.
 */
#include "fwdfx/resources/FwdSceneFileResource.h"

#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"
#include "core/system/StringUtils.h"
#include "fbx/FBXFile.h"
#include "fwdfx/resources/FwdObjectResource.h"
#include "fwdfx/resources/ResourceReference.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/Node.h"
#include "fxbase/application/ResourceHelpers.h"
#include "fxbase/property/PropertyGroup.h"

#include <cstdio>
#include <cstring>

namespace Tessarine::FwdFX {

namespace {

// What tells the two kinds apart.
struct KindTable {
    const char* m_extension;
    const char* m_filter; // description and pattern pairs, each ending in a zero
    size_t m_filterSize;
    const char* m_title;
    const char* m_failure;
    const char* m_logSource;
    const char* m_typeId;
    const char* m_typeName;
    const char* m_formatName;
    const char* m_defaultScale;
};

// The zeros inside are part of the data, so the length is taken with sizeof less one, which drops
// just the terminator the language adds; strlen would stop after the description.
const char kC4DFilter[] = ".Cinema 4D Files (*.c4d)\0*.c4d\0";
const char kFbxFilter[] = ".FBX Files (*.fbx)\0*.fbx\0";

const KindTable kKinds[] = {
    {".c4d", kC4DFilter, sizeof(kC4DFilter) - 1, "Load .c4d File", "unable to load c4d file: ", "LoadFwdC4DResource",
     "A32FB26E-BD3D-4D7C-B2C3-9E85B2C8F91B", "Cinema 4D Scene", "Cinema 4D", "0.01"},
    {".fbx", kFbxFilter, sizeof(kFbxFilter) - 1, "Load FBX File", "unable to load FBX file: ", "LoadFwdFBXResource",
     "15FC53CD-F9BD-4953-9DCC-F343AB046BE9", "FBX Scene", "FBX", "1"},
};

const KindTable& Table(SceneFileKind kind)
{
    // The row order of kKinds must match this choice, as must g_parsers and g_rememberedScale,
    // which repeat the same test.
    return kKinds[kind == SceneFileKind::Fbx ? 1 : 0];
}

SceneFileParser g_parsers[2] = {&MakeCinema4DSceneFile, &MakeFbxSceneFile};
// Kept for the process only and apart from the "Scene Scale" default of the table: FBX has the
// property default "1", yet its first open dialog proposes 0.01.
float g_rememberedScale[2] = {0.01f, 0.01f};

FileResourceImporter::Kind ImporterKind(SceneFileKind kind)
{
    const KindTable& table = Table(kind);
    FileResourceImporter::Kind out;
    out.m_extensions = Extensions({table.m_extension});
    out.m_failureText = table.m_failure;
    // Built with an explicit size, because construction from a bare pointer would end at the first
    // inner zero and lose the pattern.
    out.m_dialogFilter = std::string(table.m_filter, table.m_filterSize);
    out.m_dialogTitle = table.m_title;
    return out;
}

} // namespace

// The handle is the address of the entry's m_resource slot, not the object pointer itself, so an
// object can only be turned into its handle by searching the entries. The search is linear and the
// first match wins; null entries are skipped.
Fwd::ObjectLoaderHandler::ObjectHandle FindRegisteredObjectHandle(TessarineResource::BaseObjectLoaderHandler* handler,
                                                                  const TessarineResource::Object* object)
{
    auto* loader = dynamic_cast<Fwd::ObjectLoaderHandler*>(handler);
    if (!loader || !object) return nullptr;
    for (uint32_t i = 0; i < loader->GetObjectEntryCount(); ++i)
        if (const Fwd::ObjectLoaderHandler::ObjectEntry* entry = loader->GetObjectEntry(i);
            entry && entry->m_resource == object)
            return &entry->m_resource;
    return nullptr;
}

// Load reads the array on each call, so a change affects the next load and leaves files already
// parsed as they are.
void SetSceneFileParser(SceneFileKind kind, SceneFileParser parser)
{
    g_parsers[kind == SceneFileKind::Fbx ? 1 : 0] = parser;
}

SceneFileParser GetDefaultSceneFileParser(SceneFileKind kind)
{
    // Answers from the functions themselves and not from g_parsers, so it still gives the bridge
    // after another parser was registered and can be used to put it back.
    return kind == SceneFileKind::Cinema4D ? &MakeCinema4DSceneFile : &MakeFbxSceneFile;
}

float SceneFileImporter::GetRememberedSceneScale(SceneFileKind kind)
{
    return g_rememberedScale[kind == SceneFileKind::Fbx ? 1 : 0];
}

void SceneFileImporter::SetRememberedSceneScale(SceneFileKind kind, float scale)
{
    g_rememberedScale[kind == SceneFileKind::Fbx ? 1 : 0] = scale;
}

// ---- importer ----------------------------------------------------------------

SceneFileImporter::SceneFileImporter(SceneFileKind kind) : FileResourceImporter(ImporterKind(kind)), m_sceneKind(kind)
{
    AddOption("Tangent Uv Channel", "0", FXBase::IMPORTER_INTEGER);
    AddOption("Compress Textures", "0", FXBase::IMPORTER_INTEGER);
    AddOption("Fix Up Rotation Keys", "0", FXBase::IMPORTER_INTEGER);
    AddOption("Retain Vertex Data", "0", FXBase::IMPORTER_INTEGER);
    // Only the order of the two properties depends on the kind; the defaults do not: "Triangulate"
    // starts at "1" and "Flip UVs" at "0" in both.
    for (const char* name : kind == SceneFileKind::Cinema4D ? std::vector<const char*>{"Triangulate", "Flip UVs"}
                                                             : std::vector<const char*>{"Flip UVs", "Triangulate"})
        AddOption(name, std::strcmp(name, "Triangulate") == 0 ? "1" : "0", FXBase::IMPORTER_INTEGER);
    AddFloatProperty("", "Scene Scale", Table(kind).m_defaultScale, nullptr);
    FinishProperties();
}

SceneFileImporter::~SceneFileImporter() = default;

bool SceneFileImporter::ShowOpenDialog(void* ownerWindow, FXBase::Resource* currentResource, void* optionsCallback)
{
    // The base gets null in place of the callback, since the options are asked for below, once the
    // proposed values are in m_options.
    if (!FileResourceImporter::ShowOpenDialog(ownerWindow, currentResource, nullptr)) return false;
    m_options.m_sceneScale = GetRememberedSceneScale(m_sceneKind);
    // FBX pictures show upright as they are; the Cinema 4D road's
    // coordinates are still turned by "Flip UVs".
    if (m_sceneKind == SceneFileKind::Cinema4D) m_options.m_flipUVs = 1;
    int32_t answer = 0;
    // Without a callback the answer stays 0, so the method returns false even though a file was
    // chosen.
    if (auto* callback = static_cast<FXBase::ObjectImportOptionsCallback*>(optionsCallback))
        answer = callback->OnImportOptions(this, &m_options, 0);
    // Scale and properties are stored before the answer is looked at, so values edited in a dialog
    // that does not answer 1 are kept too.
    SetRememberedSceneScale(m_sceneKind, m_options.m_sceneScale);
    FXBase::WriteImportOptions(*this,
                               {"Tangent Uv Channel", "Compress Textures", "Fix Up Rotation Keys", "Retain Vertex Data",
                                "Scene Scale", "Flip UVs", "Triangulate"},
                               m_options);
    return answer == 1;
}

void SceneFileImporter::ReadOptions()
{
    FXBase::ReadImportOptions(*this,
                              {"Tangent Uv Channel", "Compress Textures", "Retain Vertex Data", "Fix Up Rotation Keys",
                               "Scene Scale", "Flip UVs", "Triangulate"},
                              m_options);
}

FXBase::Resource* SceneFileImporter::NewResource()
{
    if (m_sceneKind == SceneFileKind::Fbx) return new FwdFBXResource(this);
    return new FwdC4DResource(this);
}

bool SceneFileImporter::LoadResource(FXBase::Resource* resource, const std::string& path)
{
    auto* scene = dynamic_cast<SceneFileResource*>(resource);
    if (!scene) return false;
    if (scene->Load(path, &m_options)) return true;
    // The reason is handed to the importer because LogLoadFailure reads it from there, not from
    // the resource.
    SetLoadFailure(scene->GetLoadFailure());
    return false;
}

void SceneFileImporter::LogLoadFailure(const std::string& path) const
{
    // Lower case makes "scene.FBX" count as FBX and take the base message. An extension such as
    // ".dae" goes on to the message below, which names that format, then the path, and adds ": "
    // with the reason only when there is one.
    const std::string extension = Core::ToLower(Core::GetExtension(path));
    if (m_sceneKind != SceneFileKind::Fbx || extension == ".fbx") return FileResourceImporter::LogLoadFailure(path);
    const std::string& reason = GetLoadFailure();
    TESS_LOG(2, "Resource\\ResourceImporter", "false")
            << "unable to load " << TessarineFBX::FBXFile::FormatNameOf(extension) << " file: " << path
            << (reason.empty() ? "" : ": ") << reason;
}

void SceneFileImporter::GetFiles(std::vector<std::string>& files)
{
    FileResourceImporter::GetFiles(files);
    const auto* resource = dynamic_cast<const SceneFileResource*>(GetCurrentResource());
    if (resource && resource->GetParsedFile()) resource->GetParsedFile()->GetTextureNames(files);
}

// ---- resource ----------------------------------------------------------------

const char* const SceneFileResource::kImportedSceneClassId = "323A7C44-458B-45A9-B568-61458E37AA3D";

SceneFileResource::SceneFileResource(SceneFileKind kind, FXBase::ResourceImporter* importer)
    : FXBase::Resource(importer), m_kind(kind)
{
}

SceneFileResource::~SceneFileResource()
{
    // The object sub-resource holds the file's use of the object: it goes
    // before the parsed file and the handler.
    ReplaceSubResources({});
    m_parsedFile.reset();
    if (m_loaderHandler) m_loaderHandler->Release();
    m_loaderHandler = nullptr;
}

std::string SceneFileResource::GetTypeId() const
{
    return Table(m_kind).m_typeId;
}

std::string SceneFileResource::GetName() const
{
    return Core::GetPathWithoutDrive(m_fileName);
}

std::string SceneFileResource::GetTypeName() const
{
    return Table(m_kind).m_typeName;
}

void SceneFileResource::ConfigureNode(FXBase::Node* node)
{
    // Instances and nodes of other classes are left alone; for the rest, a property the node lacks
    // is skipped by the lambda below.
    if (!node || node->IsInstance() || node->GetClassId() != kImportedSceneClassId) return;
    auto set = [&](const char* name, const std::string& text) {
        if (node->FindProperty("Attributes", name)) FXBase::SetNodePropertyText(node, "Attributes", name, text);
    };
    set("Lightwave Scene", std::to_string(GetId()));
    if (!m_parsedFile) return;
    char text[64];
    float end = float(m_parsedFile->GetEndTime());
    // Not greater than 0.1 (a NaN included) gives 0.1.
    if (!(end > 0.1f)) end = 0.1f;
    std::snprintf(text, sizeof(text), "%f", double(end));
    set("Loop End", text);
    if (m_kind == SceneFileKind::Fbx) {
        // Adding 0.5 before the cut to an integer rounds positive rates: 29.97 gives 30.47 and so
        // "30", 23.976 gives "24".
        std::snprintf(text, sizeof(text), "%d", int32_t(m_parsedFile->GetFrameRate() + 0.5));
        set("Locked Frame Rate", text);
    }
}

bool SceneFileResource::Load(const std::string& path, TessarineResource::ObjectImportProperties* options)
{
    // Set before anything can fail, so GetName names the requested file even when the load returns
    // false.
    m_fileName = path;
    Core::FileStream file;
    if (!file.Open(path, true, false)) return false;
    const KindTable& table = Table(m_kind);
    const SceneFileParser parser = g_parsers[m_kind == SceneFileKind::Fbx ? 1 : 0];
    // Null can come from an unregistered kind or from the parser function itself; both end in the
    // same log entry.
    std::unique_ptr<ParsedSceneFile> parsed = parser ? parser() : nullptr;
    if (!parsed) {
        TESS_LOG(1, table.m_logSource, "parser") << "no reader of " << table.m_formatName << " scenes: " << path;
        return false;
    }
    // Without options the file is triangulated, which agrees with the "1" default of the property.
    const bool triangulate = options ? options->m_triangulate != 0 : true;
    const bool ok = parsed->Parse(path, file, triangulate);
    file.Close();
    // Taken while the parsed file still exists: after a failed parse it is destroyed on return,
    // and its reason with it.
    m_loadFailure = ok ? std::string() : parsed->GetFailure();
    if (!ok) return false;
    // Reached only after a successful parse, so a failed one leaves the earlier m_parsedFile in
    // place.
    m_parsedFile = std::move(parsed);

    // Acquired on the first load that parses and kept for later ones; the destructor gives back
    // this one reference.
    if (!m_loaderHandler) m_loaderHandler = Fwd::ObjectLoaderHandler::Acquire();
    // Must precede Build, which reads the options from the handler and is not given them directly.
    m_loaderHandler->SetImportProperties(options);
    m_parsedFile->Build(m_loaderHandler);
    // The importer's record is taken back: the handler is shared by every
    // load of the process and must not point into an importer that may die.
    m_loaderHandler->SetImportProperties(nullptr);
    BuildSubResources();
    return true;
}

// Needs m_parsedFile and m_loaderHandler set, so Load calls it last. A file without an object
// handle gets texture sub-resources only.
void SceneFileResource::BuildSubResources()
{
    SubResourceRebuild rebuild(this);
    if (Fwd::ObjectLoaderHandler::ObjectHandle handle = m_parsedFile->GetObjectHandle()) {
        auto* importer = new LoadFwdObject();
        importer->SetDescriptor(FXBase::BaseLoadObject::kClassId, "3D Object", "Loads a Lightwave LWO Object", "3D");
        FXBase::SetPropertyText(*importer, "", "Filename", m_fileName);
        FXBase::BaseObjectResource* object = importer->CreateResourceObject();
        importer->Release(); // the object resource holds it
        // The object sub-resource gets a handler reference of its own, so it does not depend on
        // the one this resource releases.
        m_loaderHandler->AddRef();
        object->Attach(m_fileName, handle, m_loaderHandler);
        // Follows Attach because the one use of the handle changes hands here: the sub-resource
        // answers for it from now on, and the parsed file must not give it back as well.
        m_parsedFile->GiveUpObjectHandle();
        rebuild.Add(object, m_fileName);
    }
    std::vector<std::string> names;
    m_parsedFile->GetTextureNames(names);
    AddTextureSubResources(rebuild, m_loaderHandler, names);
    rebuild.Finish();
}

} // namespace Tessarine::FwdFX
