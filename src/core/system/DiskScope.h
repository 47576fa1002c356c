#pragma once
// Sets the current project archive aside for a scope: files opened meanwhile
// come from (and go to) the disk and the search folders, never the archive.
// The archive is put back when the scope ends.

#include "core/system/FileStream.h"

namespace Tessarine::Core {

class DiskScope {
public:
    DiskScope() : m_saved(g_currentZipFile) { g_currentZipFile = nullptr; }
    ~DiskScope() { g_currentZipFile = m_saved; }
    DiskScope(const DiskScope&) = delete;
    DiskScope& operator=(const DiskScope&) = delete;

private:
    ZipUtils::ZipFile* m_saved;
};

} // namespace Tessarine::Core
