#pragma once
// Loading of the engine's optional modules: parts of the engine built as
// shared modules of their own (libtessarine-*.so, beside the player) so that
// the large libraries they call are loaded only when a document needs them.
// A module exports one factory function; the module and the engine are built
// together, so each interface carries a version number the factory checks.

#include <string>

namespace Tessarine::Core {

struct EngineModuleSpec {
    const char* m_fileName;     // e.g. "libtessarine-libav.so"
    const char* m_variable;     // environment variable naming the only file to try
    const char* m_factoryName;  // the exported factory
    const char* m_description;  // what is missing when it fails, e.g. "movie decoding (libav)"
};

// The module's factory symbol, from the first candidate file that loads and
// whose factory accepts: the file the variable names when it is set (and
// then nowhere else), else the running program's folder, then the folder
// the build put the modules in (for test and benchmark programs). accepts
// is called with each factory found and answers whether it is of this
// engine's version. Null when none loads; then one error names every path
// tried and why. The module stays loaded until the process ends.
void* LoadEngineModuleFactory(const EngineModuleSpec& spec, bool (*accepts)(void* factory));

} // namespace Tessarine::Core
