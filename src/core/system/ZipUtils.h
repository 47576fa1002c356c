#pragma once

#include <string>

namespace Tessarine::Core { class Stream; }

namespace Tessarine::Core::ZipUtils { struct ZipFile; bool OpenEntryStream(ZipFile* archive, const std::string& name, Stream** out); }
