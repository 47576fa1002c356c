/*
 * Finds an optional shared module on disk, loads it and returns its factory once the caller's
 * accepts function has approved it. ModuleCandidates lists the paths in order of preference, and
 * LoadEngineModuleFactory stops at the first that passes each step. The reason for each rejected
 * path is gathered in one string, logged only when no candidate is left.
 */
#include "core/system/EngineModule.h"

#include "core/system/LogMessage.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace Tessarine::Core {

namespace {

std::vector<std::string> ModuleCandidates(const EngineModuleSpec& spec)
{
    // An empty variable counts as unset, so the usual folders are still searched.
    if (const char* path = std::getenv(spec.m_variable); path && *path) return {path};
    std::vector<std::string> candidates;
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) candidates.push_back((self.parent_path() / spec.m_fileName).string());
#ifdef TESS_ENGINE_MODULE_DIR
    const std::string built = std::string(TESS_ENGINE_MODULE_DIR) + "/" + spec.m_fileName;
    // When the program runs from the build folder both paths are equal, and the failure would
    // otherwise be listed twice.
    if (candidates.empty() || candidates.front() != built) candidates.push_back(built);
#endif
    return candidates;
}

} // namespace

void* LoadEngineModuleFactory(const EngineModuleSpec& spec, bool (*accepts)(void* factory))
{
    std::string reasons;
    for (const std::string& path : ModuleCandidates(spec)) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error)) {
            reasons += "\n  " + path + ": no such file";
            continue;
        }
        // RTLD_NOW makes an unresolved symbol fail here, where the next candidate can still be
        // tried, instead of at a later call.
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            const char* why = dlerror();
            reasons += "\n  " + path + ": " + (why ? why : "cannot be loaded");
            continue;
        }
        void* factory = dlsym(module, spec.m_factoryName);
        // The handle is deliberately not closed on success, since the factory's code lives in the
        // module.
        if (factory && accepts(factory)) return factory;
        reasons += "\n  " + path + ": " + (factory ? "a module of another version" : "not a module of this kind");
        dlclose(module);
    }
    TESS_LOG(LogLevel::Error, "EngineModule", "")
        << spec.m_description << " not available: " << spec.m_fileName << " cannot be loaded" << reasons;
    return nullptr;
}

} // namespace Tessarine::Core
