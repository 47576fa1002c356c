/*
 * Imports 3D models and keeps them as shared objects for object nodes, with image sub-resources
 * for their textures. The importer turns its text properties into an options record; LoadResource
 * hands it to the resource's Load, which lends a copy to the loader handler, takes an object
 * handle and calls OnLoaded, where the derived resource builds its images. The open dialog goes
 * the other way, changing the record and writing it back to the properties. Options are matched by
 * name, so the name lists, the field table and the constructor's properties depend on each other's
 * spelling. The loaded object also feeds the C header and ".dob" exports.
 */
#include "fwdfx/resources/FwdObjectResource.h"

#include "core/renderer/BaseTexture.h"
#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"
#include "core/system/StringUtils.h"
#include "fxbase/application/Document.h"
#include "fwdfx/resources/LoadImageA.h"
#include "fwdfx/resources/ResourceReference.h"
#include "fxbase/application/FileDialog.h"
#include "fxbase/application/Image.h"
#include "fxbase/application/Node.h"
#include "fxbase/application/ResourceHelpers.h"
#include "fxbase/application/ResourceManager.h"
#include "fxbase/property/Property.h"
#include "resource/BaseObjectLoaderHandler.h"
#include "resource/Object.h"
#include "resource/ObjectLayer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Tessarine::FXBase {

namespace {

const char* const kLoadSource = "Resource\\BaseLoadObject";
const char* const kResourceSource = "Resource\\BaseObjectResource";

// The object importer's options, in the order its properties are added.
const std::vector<const char*> kObjectOptionNames = {
    "Tangent Uv Channel", "Compress Textures", "Retain Vertex Data", "Unweld Vertices", "Convert Edges To Quads",
    "Flip UVs",           "Triangulate",       "Scene Scale",        "Flip Z Axis",
};

FwdFX::FileResourceImporter::Kind ObjectKind()
{
    static const char kFilter[] = "3D Object Files (*.lwo;*.obj;*.c4d;*.fbx;*.svg)\0*.lwo;*.obj;*.c4d;*.fbx;*.svg\0";
    FwdFX::FileResourceImporter::Kind kind;
    kind.m_extensions = FwdFX::Extensions({".lwo", ".obj", ".svg"});
    // The record naming the reader comes from LoadResource; this one closes
    // the failed load for any format.
    kind.m_failureText = "unable to load 3D object: ";
    // Taking 1 off sizeof drops only the NUL that the language adds. The written one stays, so
    // with the terminator of c_str() the text ends in two NULs, as a Windows filter list must.
    kind.m_dialogFilter = std::string(kFilter, sizeof(kFilter) - 1);
    kind.m_dialogTitle = "Load 3D Object";
    return kind;
}

// The integer field an option property fills; null for "Scene Scale".
uint32_t* OptionField(TessarineResource::ObjectImportProperties& o, const std::string& name)
{
    struct Row {
        const char* m_name;
        uint32_t TessarineResource::ObjectImportProperties::*m_field;
    };
    using P = TessarineResource::ObjectImportProperties;
    // Pointers to members let one table serve both directions: ReadImportOptions assigns through
    // the returned pointer and WriteImportOptions reads through it. The match is exact, case
    // included, and both callers pass over a name without a row.
    static const Row kRows[] = {
        {"Retain Vertex Data", &P::m_retainVertexData},
        {"Compress Textures", &P::m_compressTextures},
        {"Fix Up Rotation Keys", &P::m_fixUpRotationKeys},
        {"Unweld Vertices", &P::m_unweldVertices},
        {"Convert Edges To Quads", &P::m_convertEdgesToQuads},
        {"Tangent Uv Channel", &P::m_tangentUvChannel},
        {"Flip UVs", &P::m_flipUVs},
        {"Flip Z Axis", &P::m_flipZAxis},
        {"Triangulate", &P::m_triangulate},
    };
    for (const Row& row : kRows)
        if (name == row.m_name) return &(o.*row.m_field);
    return nullptr;
}

// Text with each line feed written as carriage return and line feed.
bool WriteCrLf(Core::BaseFileStream& file, const std::string& text)
{
    // Callers pass bare line feeds: a text that already held CR LF would come out as CR CR LF. The
    // result is false when fewer bytes were taken than the converted text has.
    std::string out;
    out.reserve(text.size() + 16);
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return file.Write(out.data(), out.size()) == out.size();
}

// The values come from floats, which "%f" prints in at most 47 characters (sign, 39 digits, point,
// 6 decimals). The longest vertex line, two of them and 4 characters of separators, is 98 long and
// fits the buffer; a longer format needs this sum done again.
std::string Format(const char* format, double a, double b)
{
    char buffer[128];
    std::snprintf(buffer, sizeof(buffer), format, a, b);
    return buffer;
}

// A format may use fewer than three numbers, as printf ignores arguments left over; it must not
// use more.
std::string FormatInts(const char* format, int32_t a, int32_t b = 0, int32_t c = 0)
{
    char buffer[128];
    std::snprintf(buffer, sizeof(buffer), format, a, b, c);
    return buffer;
}

} // namespace

void ReadImportOptions(const PropertyManager& importer, const std::vector<const char*>& names,
                       TessarineResource::ObjectImportProperties& options)
{
    for (const std::string name : names) {
        const Property* property = importer.FindProperty("", name);
        const std::string text = property ? property->GetValueText() : std::string();
        // Text without a number reads as 0, for the scale too; 1.0 is only for a missing property.
        // A negative integer survives the round trip: "-1" is stored as 4294967295, and the
        // int32_t cast in WriteImportOptions prints it as -1 again.
        if (name == "Scene Scale") {
            options.m_sceneScale = property ? float(std::atof(text.c_str())) : 1.0f;
        } else if (uint32_t* field = OptionField(options, name)) {
            *field = uint32_t(std::atoi(text.c_str()));
        }
    }
    // Set after the loop so that it overrides a property text of "0". Fields whose names are not
    // in the list keep what the record held before.
    options.m_retainVertexData = 1;
}

void WriteImportOptions(PropertyManager& importer, const std::vector<const char*>& names,
                        const TessarineResource::ObjectImportProperties& options)
{
    // OptionField wants a record it may hand out for writing, so the const one is copied; the
    // pointer is only read here.
    auto copy = options;
    for (const std::string name : names) {
        // Large enough for any finite float under "%f", which takes at most 47 characters and the
        // terminator.
        char text[64];
        if (name == "Scene Scale") std::snprintf(text, sizeof(text), "%f", double(options.m_sceneScale));
        else if (const uint32_t* field = OptionField(copy, name)) std::snprintf(text, sizeof(text), "%d", int32_t(*field));
        else continue;
        SetPropertyText(importer, "", name, text);
    }
}

// ---- importer ----------------------------------------------------------------

const char* const BaseLoadObject::kClassId = "00AE5BFB-9B31-4550-97E5-8A257EAB9B74";

BaseLoadObject::BaseLoadObject() : FileResourceImporter(ObjectKind())
{
    // The names must be spelt as in OptionField and kObjectOptionNames; an option that differs
    // would keep its property but never reach the record.
    AddOption("Tangent Uv Channel", "0", IMPORTER_INTEGER);
    AddOption("Compress Textures", "0", IMPORTER_INTEGER);
    AddOption("Retain Vertex Data", "1", IMPORTER_INTEGER);
    AddOption("Unweld Vertices", "0", IMPORTER_INTEGER);
    AddOption("Convert Edges To Quads", "0", IMPORTER_INTEGER);
    AddOption("Flip UVs", "0", IMPORTER_INTEGER);
    AddOption("Triangulate", "1", IMPORTER_INTEGER);
    AddFloatProperty("", "Scene Scale", "1", nullptr);
    AddOption("Flip Z Axis", "0", IMPORTER_INTEGER);
    FinishProperties();
}

BaseLoadObject::~BaseLoadObject() = default;

// Null when nothing is current or the current resource is of another kind, so callers test it
// before asking for the object.
BaseObjectResource* BaseLoadObject::GetCurrentObjectResource() const
{
    return dynamic_cast<BaseObjectResource*>(GetCurrentResource());
}

// Overwrites the listed options in m_options with the property texts. A change made to the record
// alone is therefore lost at the next call, unless WriteImportOptions has stored it in the
// properties.
void BaseLoadObject::ReadOptions()
{
    ReadImportOptions(*this, kObjectOptionNames, m_options);
}

Resource* BaseLoadObject::NewResource()
{
    return CreateResourceObject();
}

bool BaseLoadObject::LoadResource(Resource* resource, const std::string& path)
{
    auto* object = dynamic_cast<BaseObjectResource*>(resource);
    if (object && object->Load(path, &m_options)) return true;
    // The reader's own reason (where in the file and what was wrong there)
    // goes on the record of the failed load, which names the format.
    const Fwd::ObjectLoaderHandler* handler = object ? object->GetLoaderHandler() : nullptr;
    // Load calls ClearLoadErrors before reading, so this reason belongs to the present file.
    // Without a handler it is empty.
    const std::string reason = handler ? handler->GetLastLoadFailure() : std::string();
    SetLoadFailure(reason);
    return false;
}

void BaseLoadObject::LogLoadFailure(const std::string& path) const
{
    // With the path "a.obj" and the reason "bad face" the record ends in "object: a.obj: bad
    // face"; with an empty reason the second colon is left out as well.
    const std::string& reason = GetLoadFailure();
    TESS_LOG(2, kLoadSource, "false") << "unable to load "
                                      << TessarineResource::ObjectFormatName(TessarineResource::ObjectFormatOf(path))
                                      << " object: " << path << (reason.empty() ? "" : ": ") << reason;
}

void BaseLoadObject::GetFiles(std::vector<std::string>& files)
{
    const std::string path = GetFilenameProperty();
    if (!path.empty()) files.push_back(path);
    // The object lists its texture names as they are stored, whatever
    // folder they would be asked for with, so GetReferencedFiles gives the
    // same list.
    if (const BaseObjectResource* resource = GetCurrentObjectResource(); resource && resource->GetObject())
        resource->GetObject()->GetTextureFiles(files);
}

void BaseLoadObject::GetExportFiles(std::vector<std::string>& files)
{
    const std::string path = GetFilenameProperty();
    const BaseObjectResource* resource = GetCurrentObjectResource();
    TessarineResource::Object* object = resource ? resource->GetObject() : nullptr;
    if (!path.empty()) {
        // The target leaves out the source's drive and puts its directory below the document's
        // folder, while the listed name keeps the drive. For C:\models\car.lwo the object is saved
        // as models\car.dob below that folder and C:\models\car.dob is listed.
        std::string drive, directory, name, extension, target;
        Core::SplitPath(path, drive, directory, name, extension);
        // With no object loaded there is nothing to convert, so the source file itself is listed.
        if (!object) {
            files.push_back(path);
        } else if (FwdFX::MakeExportPath(GetDocumentFolder(Document::GetCurrentDocument()) + "\\" + directory + name + ".dob",
                                  target, "3D object export")) {
            object->SaveDOB(target);
            files.push_back(drive + directory + name + ".dob");
        } else {
            // A folder that leads out of the document's is not written to:
            // the source goes into the project as it is.
            files.push_back(path);
        }
    }
    // Textures are listed whichever way the model went, and also when "Filename" is empty.
    if (object) object->GetTextureFiles(files);
}

// ---- resource ----------------------------------------------------------------

const char* const BaseObjectResource::kTypeId = "54E76DCB-6A9D-4835-B70E-E8C0F8C47DDA";
const char* const BaseObjectResource::kObjectNodeClassId = "CEE5226F-0FCB-4DB0-B20F-5C8D4759B7C1";

BaseObjectResource::BaseObjectResource(ResourceImporter* importer) : Resource(importer) {}

BaseObjectResource::~BaseObjectResource()
{
    // The handle goes back first, because releasing it needs the handler, and the handler's
    // reference may be the last one.
    if (m_objectHandle && m_loaderHandler) m_loaderHandler->ReleaseObject(m_objectHandle);
    m_objectHandle = nullptr;
    if (m_loaderHandler) m_loaderHandler->Release();
    m_loaderHandler = nullptr;
}

std::string BaseObjectResource::GetName() const
{
    return Core::GetPathWithoutDrive(m_fileName);
}

std::string BaseObjectResource::GetInfo() const
{
    const TessarineResource::Object* object = GetObject();
    if (!object) return std::string();
    return FormatInts("%d Layers, %d Materials", int32_t(object->m_layers.size()), int32_t(object->m_materials.size()));
}

void BaseObjectResource::ConfigureNode(Node* node)
{
    if (!node || node->IsInstance()) return;
    const int32_t reference = FwdFX::GetReferenceNumber(this);
    // Nodes of other classes are left alone, and on an object node only the properties it really
    // has are set.
    if (node->GetClassId() != kObjectNodeClassId) return;
    if (node->FindProperty("Attributes", "Object")) SetNodePropertyText(node, "Attributes", "Object", std::to_string(reference));
    if (node->FindProperty("Attributes", "Layer Index")) SetNodePropertyText(node, "Attributes", "Layer Index", "1");
}

void BaseObjectResource::ListActions(std::vector<ResourceAction>& actions)
{
    // The text must equal the one RunAction compares with, or the action would do nothing.
    actions.push_back({"Export Header", 1});
}

void BaseObjectResource::RunAction(const std::string& name, void* ownerWindow)
{
    if (name != "Export Header") return;
    static const char kFilter[] = "Header Files (*.h)\0*.h\0All Files (*.*)\0*.*\0";
    std::string path;
    if (!FileDialog::Get().ShowSave(ownerWindow, std::string(kFilter, sizeof(kFilter) - 1), "Export Header", "h", path))
        return;
    if (!GetObject()) return;
    ExportHeader(path);
}

bool BaseObjectResource::ExportHeader(const std::string& path) const
{
    const TessarineResource::Object* object = GetObject();
    if (!object) return false;
    Core::FileStream file;
    if (!file.Create(path, true, false)) {
        TESS_LOG(2, kResourceSource, "false") << "unable to create header file: " << path;
        return false;
    }
    // The file has been created by now, so a model without layers leaves it empty and reports
    // false.
    if (object->m_layers.empty()) {
        file.Close();
        return false;
    }
    const TessarineResource::ObjectLayer& layer = *object->m_layers[0];
    // Combined with &=, so one failed write keeps the result false while the later writes still
    // run and the file is still closed.
    bool ok = true;
    const size_t numVertices = layer.m_pointSkin.size();
    if (numVertices > 0) {
        ok &= WriteCrLf(file, FormatInts("static const uint32 NumVertices = %d;\n", int32_t(numVertices)));
        // Two floats per point, as z is left out: 4 points give NumVertices = 4 and vertices[8].
        // The last line carries no comma.
        ok &= WriteCrLf(file, FormatInts("static const float vertices[%d] = {\n", int32_t(2 * numVertices)));
        std::string lines;
        for (size_t i = 0; i < numVertices; ++i) {
            const float* p = layer.m_pointSkin[i].m_position;
            lines += Format(i + 1 < numVertices ? "%f, %f,\n" : "%f, %f\n", double(p[0]), double(p[1]));
        }
        ok &= WriteCrLf(file, lines + "};\n");
    }
    if (const TessarineResource::LayerPolygonData* data = layer.m_polygonData.get()) {
        // Only polygons with three corners or more have a triangle to
        // write; points and lines are left out, as are corners that would
        // lie past the index list. A layer of only such polygons writes no
        // index array (an empty C array would not compile).
        std::vector<const int32_t*> triangles;
        // The sum is made in 64 bits so that a large first corner cannot wrap round and pass the
        // test. With 8 indices a first corner of 5 passes (5 + 3 = 8) and 6 does not. The stored
        // pointers lead into m_pointIndices, which must not change until the lines are written.
        for (const auto& polygon : data->m_polygons)
            if (polygon.m_numCorners >= 3 && uint64_t(polygon.m_firstCorner) + 3 <= data->m_pointIndices.size())
                triangles.push_back(&data->m_pointIndices[polygon.m_firstCorner]);
        if (!triangles.empty()) {
            // One triangle per polygon, with no splitting: a quad with corners 10, 11, 12, 13
            // writes 10, 11, 12 and loses the fourth. Full coverage needs a model that is already
            // triangulated. Two polygons give NumIndices = 6.
            const int32_t numIndices = int32_t(3 * triangles.size());
            ok &= WriteCrLf(file, FormatInts("static const uint32 NumIndices = %d;\n", numIndices));
            ok &= WriteCrLf(file, FormatInts("static const uint32 Indices[%d] = {\n", numIndices));
            std::string lines;
            for (size_t i = 0; i < triangles.size(); ++i)
                lines += FormatInts(i + 1 < triangles.size() ? "%d, %d, %d,\n" : "%d, %d, %d\n", triangles[i][0],
                                    triangles[i][1], triangles[i][2]);
            ok &= WriteCrLf(file, lines + "};\n");
        }
    }
    file.Close();
    if (!ok) TESS_LOG(2, kResourceSource, "false") << "short write to header file: " << path;
    return ok;
}

bool BaseObjectResource::Load(const std::string& path, const TessarineResource::ObjectImportProperties* options)
{
    // Set before anything can fail, so GetName shows the requested file even after a failed load.
    m_fileName = path;
    // Acquired once and kept until the destructor; a reload uses the same handler and takes no
    // second reference.
    if (!m_loaderHandler) m_loaderHandler = CreateLoaderHandler();
    if (!m_loaderHandler) return false;
    // The handler works on this copy, so nothing it changes reaches the importer's record. Without
    // options the record's own defaults apply.
    TessarineResource::ObjectImportProperties lent;
    if (options) lent = *options;
    m_loaderHandler->ClearLoadErrors();
    m_loaderHandler->SetImportProperties(&lent);
    Fwd::ObjectLoaderHandler::ObjectHandle handle = m_loaderHandler->LoadObject(path, 0);
    // The record dies with this call: the handler must not keep it.
    m_loaderHandler->SetImportProperties(nullptr);
    // The new use is taken before the old one is given back, so when both are the same shared
    // entry its use count does not reach zero in between. After a failed load the old object is
    // gone too and the handle is null.
    if (m_objectHandle) m_loaderHandler->ReleaseObject(m_objectHandle);
    m_objectHandle = handle;
    // Called after a failed load as well, so an override has to test GetObject before using it.
    OnLoaded();
    return m_objectHandle != nullptr;
}

bool BaseObjectResource::LoadFromObject(const std::string& name, TessarineResource::Object* object)
{
    m_fileName = name;
    if (!m_loaderHandler) m_loaderHandler = CreateLoaderHandler();
    if (!m_loaderHandler) return false;
    // The object is already built, so no import options apply. OnLoaded is not called on this
    // road, and so no texture sub-resources are made here.
    m_loaderHandler->SetImportProperties(nullptr);
    if (m_objectHandle) m_loaderHandler->ReleaseObject(m_objectHandle);
    m_objectHandle = m_loaderHandler->AddObject(object, name);
    return true;
}

void BaseObjectResource::Attach(const std::string& name, Fwd::ObjectLoaderHandler::ObjectHandle handle,
                                Fwd::ObjectLoaderHandler* handler)
{
    // Meant for a resource that holds nothing yet: the old handle and handler would be overwritten
    // without being released. From here on the destructor gives both back.
    m_fileName = name;
    m_objectHandle = handle;
    m_loaderHandler = handler;
}

BaseObjectResource* BaseObjectResource::CreateFromObject(const std::string& path, TessarineResource::Object* object)
{
    Document* document = Document::GetCurrentDocument();
    ResourceImporter* created = document ? document->CreateResourceImporter(BaseLoadObject::kClassId) : nullptr;
    auto* importer = dynamic_cast<BaseLoadObject*>(created);
    if (!importer) {
        // An importer of another kind came with a reference too, which is given back before
        // leaving.
        if (created) created->Release();
        TESS_LOG(2, kResourceSource, "0") << "Error: resource importer not found for object resource?";
        return nullptr;
    }
    // Gives the importer the path that GetFiles and GetExportFiles list, as no dialog has set it.
    SetPropertyText(*importer, "", "Filename", path);
    BaseObjectResource* resource = importer->CreateResourceObject();
    // Released before the null test, so both outcomes give back the creation reference.
    importer->Release();
    if (!resource) return nullptr;
    resource->LoadFromObject(path, object);
    // The id is set before the resource is added, so the manager receives it under its final
    // number. Without a manager the resource is still returned, but unregistered.
    if (ResourceManager* manager = document->GetResourceManager()) {
        resource->SetId(manager->GetFreeResourceId());
        manager->AddResource(resource);
    }
    return resource;
}

} // namespace Tessarine::FXBase

namespace Tessarine::FwdFX {

bool LoadFwdObject::ShowOpenDialog(void* ownerWindow, FXBase::Resource* currentResource, void* optionsCallback)
{
    // The base gets no callback, because the options are asked for below, once the extension has
    // set its presets.
    if (!FileResourceImporter::ShowOpenDialog(ownerWindow, currentResource, nullptr)) return false;
    std::string drive, directory, name, extension;
    Core::SplitPath(GetFilenameProperty(), drive, directory, name, extension);
    // Lower case, so that "CAR.OBJ" gets the same presets as "car.obj".
    const std::string kind = Core::ToLower(extension);
    // OBJ and FBX pictures show upright as they are; the Cinema 4D road's
    // coordinates are still turned by "Flip UVs".
    if (kind == ".c4d") m_options.m_flipUVs = 1;
    if (kind == ".obj") m_options.m_flipZAxis = 1;
    // Stays 0 without a callback, so the function then returns false although a file was chosen.
    int32_t answer = 0;
    // The void pointer must have been made from an ObjectImportOptionsCallback pointer; one made
    // from a derived class with several bases could point elsewhere.
    if (auto* callback = static_cast<FXBase::ObjectImportOptionsCallback*>(optionsCallback))
        answer = callback->OnImportOptions(this, &m_options, 0);
    // Done whatever the answer was, so the presets and the host's changes reach the properties
    // even when it is not 1.
    FXBase::WriteImportOptions(*this,
                               {"Tangent Uv Channel", "Compress Textures", "Retain Vertex Data", "Fix Up Rotation Keys",
                                "Unweld Vertices", "Convert Edges To Quads", "Flip UVs", "Triangulate", "Scene Scale",
                                "Flip Z Axis"},
                               m_options);
    return answer == 1;
}

FXBase::BaseObjectResource* LoadFwdObject::CreateResourceObject()
{
    return new FwdObjectResource(this);
}

Fwd::ObjectLoaderHandler* FwdObjectResource::CreateLoaderHandler()
{
    return Fwd::ObjectLoaderHandler::Acquire();
}

void FwdObjectResource::OnLoaded()
{
    TessarineResource::Object* object = GetObject();
    // Leaves before a rebuild is started, as there are no texture names to build from.
    if (!object) return;
    std::vector<std::string> names;
    object->GetTextureFiles(names);
    SubResourceRebuild rebuild(this);
    AddTextureSubResources(rebuild, GetLoaderHandler(), names);
    rebuild.Finish();
}

void AddTextureSubResources(SubResourceRebuild& rebuild, Fwd::ObjectLoaderHandler* handler,
                            const std::vector<std::string>& textureNames)
{
    if (!handler) return;
    // Held until after the loop, because each texture is compared with it by address.
    Core::BaseTexture* fallback = handler->GetDefaultTexture();
    for (const std::string& name : textureNames) {
        if (name.empty()) continue;
        Core::BaseTexture* texture = handler->LoadTexture(name);
        // The handler answers its default for a name it cannot load.
        if (texture && texture != fallback) {
            auto* importer = new LoadImageA();
            importer->SetDescriptor(FXBase::Image::kEngineImporterClassId, "Image", "Loads an image", "Image");
            FXBase::SetPropertyText(*importer, "", "Filename", name);
            FXBase::Image* image = importer->CreateImage();
            importer->Release(); // the image holds it
            if (image) {
                // The texture is set before the image joins the rebuild, so the sub-resource is
                // added complete.
                image->SetTexture(texture);
                rebuild.Add(image, name);
            }
        }
        // Gives back the reference from LoadTexture on each pass, also when the answer was the
        // default texture or no image was made.
        if (texture) texture->Release();
    }
    if (fallback) fallback->Release();
}

} // namespace Tessarine::FwdFX
