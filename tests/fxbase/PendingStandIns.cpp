// TEMPORARY: a weak stand-in for the archive layer's entry look-up, so that
// the file-stream tests link before that layer lands. A real definition
// replaces a weak one at link time; delete this file once main has
// ZipUtils.cpp.

#include "core/system/ZipUtils.h"

namespace Tessarine::Core {

// No archive in these tests: nothing is ever found in one.
__attribute__((weak)) bool ZipUtils::OpenEntryStream(ZipFile*, const std::string&, Stream**)
{
    return false;
}

} // namespace Tessarine::Core
