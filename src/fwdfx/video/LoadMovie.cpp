/*
 * Creates video resources from files through one shared importer, which the concrete importers
 * configure with their extensions, dialog texts and an alpha flag. The open dialog settles the
 * file name and options, and CreateResource later reads them back from the properties and loads
 * the resource. LoadMovie adds a question about alpha or frame rate after the dialog. Its file
 * list for an image sequence comes from the loaded resource, so it stays empty until
 * CreateResource has run.
 */
#include "fwdfx/video/LoadMovie.h"

#include "core/system/LogMessage.h"
#include "core/system/StringUtils.h"
#include "fwdfx/video/VideoResource.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/FileDialog.h"
#include "fxbase/application/ResourceHelpers.h"
#include "fxbase/property/Property.h"
#include "video/d3d11/ImageSequence.h"

#include <cstdlib>

namespace Tessarine::FwdFX {

const char* const LoadMovie::kClassId = "955F23B0-D04A-41fc-B3F3-4C4A1303FA02";
const char* const LoadQuicktime::kClassId = "446A2078-55F4-407a-AA83-413E428D91B2";
const char* const LoadDXVFile::kClassId = "C9ED30E4-0F81-4E0C-8E86-E55CE5C7284B";

namespace {

const char* const kLoadMovieSource = "FwdFX\\LoadMovie";

// Joins the parts with a zero after each: {"A", "*.a"} becomes "A\0*.a\0". The result has to
// travel as a std::string with its length, since code that stops at the first zero would see only
// the first label.
std::string Filter(std::initializer_list<const char*> parts)
{
    std::string filter;
    for (const char* part : parts) {
        filter += part;
        filter += '\0';
    }
    return filter;
}

// A missing property counts as not set, and so does text that atoi reads as zero or less: "",
// "abc" and "-1" give false, "2" gives true.
bool IntegerAboveZero(const FXBase::PropertyManager& manager, const char* name)
{
    const FXBase::Property* property = manager.FindProperty("", name);
    return property && std::atoi(property->GetValueText().c_str()) > 0;
}

} // namespace

MovieImporter::MovieImporter(Kind kind)
    : m_kind(std::move(kind))
{
    FXBase::AddImporterProperty(*this, "", "Filename", "", FXBase::IMPORTER_STRING);
    FXBase::AddImporterProperty(*this, "", "Resource Offline", "1", FXBase::IMPORTER_INTEGER);
    // The constructor argument has been moved from by now, so only m_kind may be read here. The
    // flag also decides whether CreateResource looks at "Alpha" and whether the dialog gets the
    // current resource.
    if (m_kind.m_hasAlpha) FXBase::AddImporterProperty(*this, "", "Alpha", "1", FXBase::IMPORTER_INTEGER);
}

bool MovieImporter::IsResourceOffline() const
{
    return IntegerAboveZero(*this, "Resource Offline");
}

bool MovieImporter::ShowOpenDialog(void* ownerWindow, FXBase::Resource* currentResource, void*)
{
    // Only the general importer starts in the replaced resource's folder.
    return ShowFileOpenDialog(ownerWindow, m_kind.m_hasAlpha ? currentResource : nullptr, m_kind.m_dialogFilter,
                              m_kind.m_dialogTitle, true);
}

// Fails only for a null out pointer. The resource is handed out and remembered before loading
// starts, so the caller has it whatever Load answers.
bool MovieImporter::CreateResource(FXBase::Resource** resource)
{
    if (!resource) return false;
    if (!FXBase::Document::GetCurrentDocument()) TESS_LOG(2, kLoadMovieSource, "doc != 0") << "invalid doc";
    const bool offline = IsResourceOffline();
    // Kinds without the "Alpha" property load with alpha on.
    const bool alpha = m_kind.m_hasAlpha ? IntegerAboveZero(*this, "Alpha") : true;
    auto* video = new VideoResource(this);
    *resource = video;
    m_currentResource = video;
    const std::string path = GetFilenameProperty();
    // An empty path skips the load without a warning and leaves the resource empty.
    if (!path.empty() && !video->Load(path, offline, alpha, GetSequenceFrameRate()))
        TESS_LOG(Core::LogLevel::Warning, kLoadMovieSource, "") << "unable to load video file: " << path;
    return true;
}

void MovieImporter::GetFiles(std::vector<std::string>& files)
{
    if (IsResourceOffline()) return;
    const std::string path = GetFilenameProperty();
    if (!path.empty()) files.push_back(path);
}

// Only the argument is lowered, so the entries in m_extensions must be lower case and carry their
// dot: ".MOV" matches ".mov", but "mov" does not.
bool MovieImporter::AcceptsExtension(const std::string& extension)
{
    const std::string lower = Core::ToLower(extension);
    for (const std::string& accepted : m_kind.m_extensions)
        if (accepted == lower) return true;
    return false;
}

// The dialog offers image files too, but they are not in the extension list, so AcceptsExtension
// answers false for ".png" and the like.
LoadMovie::LoadMovie()
    : MovieImporter({{".avi", ".mov", ".dxv", ".qdv"},
                     Filter({"Video Files (*.avi;*.mov;*.dxv;*.qdv)", "*.avi;*.mov;*.dxv;*.qdv",
                             "Image Sequences (*.jpg;*.png;*.tga;*.exr;*.jpeg)", "*.jpg;*.png;*.tga;*.exr;*.jpeg",
                             "All Files (*,*)", "*.*"}),
                     "Load Video", true})
{
}

bool LoadMovie::ShowOpenDialog(void* ownerWindow, FXBase::Resource* currentResource, void* optionsCallback)
{
    if (!MovieImporter::ShowOpenDialog(ownerWindow, currentResource, nullptr)) return false;
    const std::string extension = Core::ToLower(Core::GetExtension(GetFilenameProperty()));
    if (extension == ".avi") {
        const bool alpha = FXBase::FileDialog::Get().AskYesNo(ownerWindow, "Use Alpha Channel?", "Use Alpha Channel?");
        // Stored as text in the property, where CreateResource picks it up.
        FXBase::SetPropertyText(*this, "", "Alpha", alpha ? "1" : "0");
        return true;
    }
    if (extension == ".png" || extension == ".jpg" || extension == ".tga" || extension == ".exr" ||
        extension == ".jpeg") {
        auto* callback = static_cast<MovieFrameRateCallback*>(optionsCallback);
        // Without a callback the current rate stands, 30 by default. The callback gets the address
        // of m_frameRate and may change it in place; the same address later reaches Load through
        // GetSequenceFrameRate.
        return !callback || callback->OnFrameRate(this, &m_frameRate, 1) == 1;
    }
    return true;
}

void LoadMovie::GetFiles(std::vector<std::string>& files)
{
    if (IsResourceOffline()) return;
    const std::string path = GetFilenameProperty();
    const std::string extension = Core::GetExtension(path);
    // Compared as written: "shot_0001.PNG" is one file, not a sequence.
    if (extension == ".png" || extension == ".jpg" || extension == ".tga" || extension == ".exr" ||
        extension == ".jpeg") {
        D3D11::ImageSequence* sequence = m_currentResource ? m_currentResource->GetImageSequence() : nullptr;
        // Without a loaded sequence nothing is listed, not even the chosen first image.
        if (!sequence) return;
        TessarineVideo::ImageSequenceFiles& sequenceFiles = sequence->GetFiles();
        for (int32_t i = 0; i < sequenceFiles.GetFrameCount(); ++i) files.push_back(sequenceFiles.GetFilePath(i));
        return;
    }
    if (!path.empty()) files.push_back(path);
}

std::string LoadMovie::GetFolder()
{
    // An importer without the property answers an empty folder.
    if (!FindProperty("", "Filename")) return std::string();
    std::string drive, directory, name, extension;
    Core::SplitPath(GetFilenameProperty(), drive, directory, name, extension);
    return drive + directory;
}

LoadQuicktime::LoadQuicktime()
    : MovieImporter({{".mov", ".mp4"},
                     Filter({"Quicktime Files (*.mov;*.mp4)", "*.mov;*.mp4", "All Files (*,*)", "*.*"}),
                     "Load Quicktime Movie", false})
{
}

LoadDXVFile::LoadDXVFile()
    : MovieImporter({{".dxv"}, Filter({"DXV Files (*.dxv)", "*.dxv", "All Files (*,*)", "*.*"}), "Load DXV Movie",
                     false})
{
}

} // namespace Tessarine::FwdFX
