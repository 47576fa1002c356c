/*
 * Carries the shared behaviour of file importers: properties, open dialog, resource creation and
 * typed access to options. The base constructor adds "Filename"; a derived constructor then adds
 * any options of its own and ends with FinishProperties. CreateResource later drives the derived
 * class through ReadOptions, NewResource and LoadResource, in that order. The number getters parse
 * property text and return the caller's fallback when it holds no number.
 */
#include "fwdfx/resources/FileResourceImporter.h"

#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"
#include "core/system/StringUtils.h"
#include "core/system/ZipUtils.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/Resource.h"
#include "fxbase/property/Property.h"

#include <cstdlib>
#include <vector>

namespace Tessarine::FwdFX {

namespace {
const char* const kSource = "Resource\\ResourceImporter";
const char kAllFiles[] = "All Files (*.*)\0*.*\0";
} // namespace

std::vector<std::string> Extensions(std::initializer_list<const char*> extensions)
{
    return std::vector<std::string>(extensions.begin(), extensions.end());
}

FileResourceImporter::FileResourceImporter(Kind kind) : m_kind(std::move(kind))
{
    FXBase::AddImporterProperty(*this, "", "Filename", "", FXBase::IMPORTER_STRING);
}

void FileResourceImporter::AddOption(const std::string& name, const std::string& defaultText,
                                     FXBase::ImporterPropertyKind kind)
{
    FXBase::AddImporterProperty(*this, "", name, defaultText, kind);
}

void FileResourceImporter::FinishProperties()
{
    // The lookup avoids adding the option twice when a derived class has already declared it.
    if (m_kind.m_hasOfflineProperty && !FindProperty("", "Resource Offline"))
        FXBase::AddImporterProperty(*this, "", "Resource Offline", "0", FXBase::IMPORTER_INTEGER);
}

bool FileResourceImporter::ShowOpenDialog(void* ownerWindow, FXBase::Resource* currentResource, void* /*reserved*/)
{
    const std::string filter = m_kind.m_dialogFilter + std::string(kAllFiles, sizeof(kAllFiles) - 1);
    return ShowFileOpenDialog(ownerWindow, currentResource, filter, m_kind.m_dialogTitle, true);
}

bool FileResourceImporter::CreateResource(FXBase::Resource** resource)
{
    if (!resource) {
        TESS_LOG(2, kSource, "resource != 0") << "invalid resource ptr";
        return false;
    }
    *resource = nullptr;
    SetLoggedFailure(false);
    if (!FXBase::Document::GetCurrentDocument()) TESS_LOG(2, kSource, "doc != 0") << "invalid doc";
    // Options are read before the resource is made, so both NewResource and LoadResource can
    // depend on them.
    ReadOptions();
    FXBase::Resource* created = NewResource();
    *resource = created;
    if (!created) return false;
    const std::string path = GetFilenameProperty();
    // No path is no error: the caller gets an empty, unloaded resource, and m_currentResource
    // keeps its earlier value.
    if (path.empty()) return true;
    m_loadFailure.clear();
    // Taken before the load for comparison afterwards. If the count goes from 4 to 5 and
    // m_loadFailure is empty, nothing more is logged; if it stays at 4, the failure is logged
    // here.
    const uint64_t unreadEntries = Core::ZipUtils::GetUnreadEntryCount();
    if (LoadResource(created, path)) {
        m_currentResource = created;
        return true;
    }
    // A file that could not be opened because its project entry could not
    // be read was said, with the reason, by the archive reader: the load's
    // failure is that one record.
    if (!m_loadFailure.empty() || Core::ZipUtils::GetUnreadEntryCount() == unreadEntries) LogLoadFailure(path);
    // Set in both cases, since the failure has been logged by now, here or by the archive reader.
    SetLoggedFailure(true);
    created->Release();
    *resource = nullptr;
    return false;
}

void FileResourceImporter::LogLoadFailure(const std::string& path) const
{
    TESS_LOG(2, kSource, "false") << m_kind.m_failureText << path << (m_loadFailure.empty() ? "" : ": ")
                                  << m_loadFailure;
}

void FileResourceImporter::GetFiles(std::vector<std::string>& files)
{
    const std::string path = GetFilenameProperty();
    if (!path.empty()) files.push_back(path);
}

void FileResourceImporter::GetExportFiles(std::vector<std::string>& files)
{
    if (!IsResourceOffline()) GetFiles(files);
}

bool FileResourceImporter::AcceptsExtension(const std::string& extension)
{
    // Both sides are lowered and the dot counts: ".CUBE" matches ".cube", "cube" does not. An
    // empty list accepts nothing.
    const std::string lower = Core::ToLower(extension);
    for (const std::string& accepted : m_kind.m_extensions)
        if (Core::ToLower(accepted) == lower) return true;
    return false;
}

bool FileResourceImporter::IsResourceOffline() const
{
    return m_kind.m_hasOfflineProperty && GetIntOption("Resource Offline", 0) > 0;
}

bool FileResourceImporter::OpenResourceFile(Core::BaseFileStream& stream, const std::string& path) const
{
    if (IsResourceOffline()) return stream.OpenDirect(path, true, false);
    return stream.Open(path, true, false);
}

namespace {
const FXBase::Property* FindOption(const FXBase::PropertyManager& manager, const std::string& name)
{
    // A property in the unnamed group wins; otherwise the first one of that name in any group is
    // taken.
    if (const FXBase::Property* p = manager.FindProperty("", name)) return p;
    std::vector<FXBase::Property*> all;
    manager.CollectProperties(all);
    for (const FXBase::Property* p : all)
        if (p->GetName() == name) return p;
    return nullptr;
}
} // namespace

std::string FileResourceImporter::GetStringOption(const std::string& name, const std::string& fallback) const
{
    const FXBase::Property* property = FindOption(*this, name);
    // Only a missing property gives the fallback; an existing empty one returns empty text.
    if (!property) return fallback;
    std::string text;
    property->ToString(text);
    return text;
}

int32_t FileResourceImporter::GetIntOption(const std::string& name, int32_t fallback) const
{
    const std::string text = GetStringOption(name, std::string());
    if (text.empty()) return fallback;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // Written as a negated range so that NaN fails too, since converting NaN or an out-of-range
    // double to int32_t is undefined. "2.9" gives 2 and "12px" gives 12, while "3000000000" and
    // "abc" give the fallback.
    if (end == text.c_str() || !(value >= -2147483648.0 && value <= 2147483647.0)) return fallback;
    return int32_t(value);
}

float FileResourceImporter::GetFloatOption(const std::string& name, float fallback) const
{
    const std::string text = GetStringOption(name, std::string());
    if (text.empty()) return fallback;
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    // Text after the number is ignored: "0.5 m" gives 0.5.
    return end == text.c_str() ? fallback : value;
}

} // namespace Tessarine::FwdFX
