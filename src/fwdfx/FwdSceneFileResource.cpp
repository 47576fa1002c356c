/*
 * Loads Cinema 4D and FBX scene files as document resources; one importer class and one resource
 * class serve both kinds and take most of their differences from a table row. CreateResource reads
 * the options from the importer's properties, makes the resource and calls its Load. Load obtains
 * a parser from the factory function registered for the kind, parses the file, builds the result
 * through the shared loader handler and then makes the object and texture sub-resources. A parser
 * must be registered before the first load, otherwise Load logs a message and fails. The importer
 * keeps a plain pointer to the last resource it loaded, which that resource clears when it is
 * destroyed.
 */
#include "fwdfx/FwdSceneFileResource.h"

#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"
#include "core/system/StringUtils.h"
#include "fwdfx/FwdObjectResource.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/Node.h"
#include "fxbase/application/ResourceHelpers.h"
#include "fxbase/property/PropertyGroup.h"

#include <cstdio>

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

// The zeros inside these texts separate the pairs, so a plain C string read would stop after the
// first description. The size minus one leaves out only the terminator the language adds and keeps
// the written zero after the last pattern.
const char kC4DFilter[] = ".Cinema 4D Files (*.c4d)\0*.c4d\0All Files (*.*)\0*.*\0";
const char kFbxFilter[] = ".FBX Files (*.fbx)\0*.fbx\0All Files (*.*)\0*.*\0";

// The row order is fixed by Table: row 0 is Cinema 4D, row 1 is FBX. The parser and scale arrays
// below use the same two indices.
const KindTable kKinds[] = {
    {".c4d", kC4DFilter, sizeof(kC4DFilter) - 1, "Load .c4d File", "unable to load c4d file: ", "LoadFwdC4DResource",
     "A32FB26E-BD3D-4D7C-B2C3-9E85B2C8F91B", "Cinema 4D Scene", "Cinema 4D", "0.01"},
    {".fbx", kFbxFilter, sizeof(kFbxFilter) - 1, "Load FBX File", "unable to load FBX file: ", "LoadFwdFBXResource",
     "15FC53CD-F9BD-4953-9DCC-F343AB046BE9", "FBX Scene", "FBX", "1"},
};

const KindTable& Table(SceneFileKind kind)
{
    return kKinds[kind == SceneFileKind::Fbx ? 1 : 0];
}

// An empty entry makes Load of that kind fail with a "not available yet" message.
SceneFileParser g_parsers[2] = {nullptr, nullptr};
// The scale last used in the open dialog, per kind, kept for the life of the process.
// CreateResource does not look at it; it reads the "Scene Scale" property instead.
float g_rememberedScale[2] = {0.01f, 0.01f};

// The options these importers read, by name.
const char* const kReadOptions[] = {"Tangent Uv Channel", "Compress Textures", "Retain Vertex Data",
                                    "Fix Up Rotation Keys", "Scene Scale", "Flip UVs", "Triangulate"};
const char* const kWrittenOptions[] = {"Tangent Uv Channel", "Compress Textures", "Fix Up Rotation Keys",
                                       "Retain Vertex Data", "Scene Scale", "Flip UVs", "Triangulate"};
// Takes the length from the array type, so a name added to a list is counted without a second
// edit.
template <size_t N> constexpr int32_t Count(const char* const (&)[N])
{
    return int32_t(N);
}

} // namespace

void SetSceneFileParser(SceneFileKind kind, SceneFileParser parser)
{
    g_parsers[kind == SceneFileKind::Fbx ? 1 : 0] = parser;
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

SceneFileImporter::SceneFileImporter(SceneFileKind kind) : m_kind(kind)
{
    AddStringProperty("", "Filename", "", nullptr);
    AddIntProperty("", "Tangent Uv Channel", "0", nullptr);
    AddIntProperty("", "Compress Textures", "0", nullptr);
    AddIntProperty("", "Fix Up Rotation Keys", "0", nullptr);
    AddIntProperty("", "Retain Vertex Data", "0", nullptr);
    // Both kinds have the same two options with the same defaults; only the order in which they
    // are registered differs.
    if (kind == SceneFileKind::Cinema4D) {
        AddIntProperty("", "Triangulate", "1", nullptr);
        AddIntProperty("", "Flip UVs", "0", nullptr);
    } else {
        AddIntProperty("", "Flip UVs", "0", nullptr);
        AddIntProperty("", "Triangulate", "1", nullptr);
    }
    AddFloatProperty("", "Scene Scale", Table(kind).m_defaultScale, nullptr);
}

SceneFileImporter::~SceneFileImporter() = default;

void SceneFileImporter::ForgetResource(const SceneFileResource* resource)
{
    // Clears the pointer only on a match, so destroying an older resource leaves the pointer to a
    // newer one in place.
    if (m_currentResource == resource) m_currentResource = nullptr;
}

bool SceneFileImporter::ShowOpenDialog(void* ownerWindow, FXBase::Resource* currentResource, void* optionsCallback)
{
    const KindTable& table = Table(m_kind);
    // The filter is passed with its explicit size, because a string made from the bare pointer
    // would end at the first embedded zero.
    if (!ShowFileOpenDialog(ownerWindow, currentResource, std::string(table.m_filter, table.m_filterSize),
                            table.m_title, true))
        return false;
    // These two options are preset before the callback runs, so it starts from the remembered
    // scale and from flipped UVs rather than from the property defaults.
    m_options.m_sceneScale = GetRememberedSceneScale(m_kind);
    m_options.m_flipUVs = 1;
    int32_t answer = 0;
    if (auto* callback = static_cast<FXBase::ObjectImportOptionsCallback*>(optionsCallback))
        answer = callback->OnImportOptions(this, &m_options, 0);
    // The scale and the options are stored whatever the answer was; only an answer of 1 returns
    // true. Without a callback the answer stays 0.
    SetRememberedSceneScale(m_kind, m_options.m_sceneScale);
    FXBase::WriteImportOptions(*this, kWrittenOptions, Count(kWrittenOptions), m_options);
    return answer == 1;
}

bool SceneFileImporter::CreateResource(FXBase::Resource** resource)
{
    if (!resource) return false;
    *resource = nullptr;
    const KindTable& table = Table(m_kind);
    if (!FXBase::Document::GetCurrentDocument()) TESS_LOG(2, table.m_logSource, "doc != 0") << "invalid doc";
    FXBase::ReadImportOptions(*this, kReadOptions, Count(kReadOptions), m_options);
    SceneFileResource* created = m_kind == SceneFileKind::Fbx ? static_cast<SceneFileResource*>(new FwdFBXResource(this))
                                                                : new FwdC4DResource(this);
    *resource = created;
    const std::string path = GetFilenameProperty();
    // With no file name the caller still gets a resource, just an empty one, and the call
    // succeeds. The current resource is not changed in that case.
    if (path.empty()) return true;
    if (created->Load(path, &m_options)) {
        m_currentResource = created;
        return true;
    }
    TESS_LOG(2, table.m_logSource, "false") << table.m_failure << path;
    // A failed load gives back the new resource and resets the output, so the caller never
    // receives a pointer to it.
    created->Release();
    *resource = nullptr;
    return false;
}

void SceneFileImporter::GetFiles(std::vector<std::string>& files)
{
    const std::string path = GetFilenameProperty();
    if (!path.empty()) files.push_back(path);
    // Texture names come from the last resource loaded successfully; before such a load only the
    // scene file's own path is listed.
    if (m_currentResource && m_currentResource->GetParsedFile())
        m_currentResource->GetParsedFile()->GetTextureNames(files);
}

bool SceneFileImporter::AcceptsExtension(const std::string& extension)
{
    // The table's extension includes the dot: ".FBX" is lowered to ".fbx" and matches, while "fbx"
    // does not.
    return Core::ToLower(extension) == Table(m_kind).m_extension;
}

// ---- resource ----------------------------------------------------------------

const char* const SceneFileResource::kImportedSceneClassId = "323A7C44-458B-45A9-B568-61458E37AA3D";

SceneFileResource::SceneFileResource(SceneFileKind kind, FXBase::ResourceImporter* importer)
    : FXBase::Resource(importer), m_kind(kind)
{
}

SceneFileResource::~SceneFileResource()
{
    // The cast gives null when there is no importer or it is of another class, and then there is
    // no pointer to clear.
    if (auto* importer = dynamic_cast<SceneFileImporter*>(GetImporter())) importer->ForgetResource(this);
    // The object sub-resource holds the file's use of the object: it goes
    // before the parsed file and the handler.
    ReleaseSubResources();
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
    // Instances and nodes of any class other than the imported scene are left untouched.
    if (!node || node->IsInstance() || node->GetClassId() != kImportedSceneClassId) return;
    // Writes only attributes the node already has, so a node lacking one of them is skipped
    // without an error.
    auto set = [&](const char* name, const std::string& text) {
        if (node->FindProperty("Attributes", name)) FXBase::SetNodePropertyText(node, "Attributes", name, text);
    };
    set("Lightwave Scene", std::to_string(GetId()));
    // Before a successful load only the resource id can be written, since the end time and frame
    // rate come from the parsed file.
    if (!m_parsedFile) return;
    char text[64];
    float end = float(m_parsedFile->GetEndTime());
    // Not greater than 0.1 (a NaN included) gives 0.1.
    if (!(end > 0.1f)) end = 0.1f;
    std::snprintf(text, sizeof(text), "%f", double(end));
    set("Loop End", text);
    if (m_kind == SceneFileKind::Fbx) {
        // Adding 0.5 before the cut to an integer rounds to the nearest whole rate: 29.97 becomes
        // 30.47 and gives 30, 23.976 becomes 24.476 and gives 24.
        std::snprintf(text, sizeof(text), "%d", int32_t(m_parsedFile->GetFrameRate() + 0.5));
        set("Locked Frame Rate", text);
    }
}

bool SceneFileResource::Load(const std::string& path, TessarineResource::ObjectImportProperties* options)
{
    // Stored before the file is opened, so GetName answers with the path even after a failed load.
    m_fileName = path;
    Core::FileStream file;
    if (!file.Open(path, true, false)) return false;
    const KindTable& table = Table(m_kind);
    const SceneFileParser parser = g_parsers[m_kind == SceneFileKind::Fbx ? 1 : 0];
    // Covers both a kind with no registered parser and a parser function that returns nothing;
    // each ends in the message below.
    std::unique_ptr<ParsedSceneFile> parsed = parser ? parser() : nullptr;
    if (!parsed) {
        TESS_LOG(1, table.m_logSource, "false") << table.m_formatName << " scenes are not available yet: " << path;
        return false;
    }
    // Without an options record the meshes are triangulated, which agrees with the importer's
    // default of 1.
    const bool triangulate = options ? options->m_triangulate != 0 : true;
    const bool ok = parsed->Parse(path, file, triangulate);
    file.Close();
    if (!ok) return false;
    // Replaced only once parsing has succeeded, so a failed load keeps whatever was parsed before.
    m_parsedFile = std::move(parsed);

    // Acquired at most once per resource and kept for later loads; the destructor releases it.
    if (!m_loaderHandler) m_loaderHandler = Fwd::ObjectLoaderHandler::Acquire();
    m_loaderHandler->SetImportProperties(options);
    m_parsedFile->Build(m_loaderHandler);
    // The importer's record is taken back: the handler is shared by every
    // load of the process and must not point into an importer that may die.
    m_loaderHandler->SetImportProperties(nullptr);
    BuildSubResources();
    return true;
}

void SceneFileResource::BuildSubResources()
{
    // Load calls this after the parsed file and the handler are set; both are used here without a
    // check.
    std::vector<FXBase::Resource*> leading;
    int32_t nextId = NextSubResourceId(this);
    if (Fwd::ObjectLoaderHandler::ObjectHandle handle = m_parsedFile->GetObjectHandle()) {
        auto* importer = new LoadFwdObject();
        FXBase::SetPropertyText(*importer, "", "Filename", m_fileName);
        auto* object = static_cast<FwdObjectResource*>(importer->CreateResourceObject());
        importer->Release();
        // The handler gains a reference before it is passed on with the handle, apart from the one
        // this resource holds and releases itself.
        m_loaderHandler->AddRef();
        object->Attach(m_fileName, handle, m_loaderHandler);
        // The object resource carries the handle from here on, so the parsed file has to let go of
        // it.
        m_parsedFile->GiveUpObjectHandle();
        object->SetId(TakeSubResourceId(this, m_fileName, nextId));
        object->SetParent(this);
        leading.push_back(object);
    }
    // Textures are gathered even when the file gave no object; the leading list is then simply
    // empty.
    std::vector<std::string> names;
    m_parsedFile->GetTextureNames(names);
    BuildTextureSubResources(this, m_loaderHandler, names, std::move(leading), nextId);
}

} // namespace Tessarine::FwdFX
