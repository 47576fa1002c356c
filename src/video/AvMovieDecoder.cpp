#include "video/AvMovieDecoder.h"

#include "core/system/LogMessage.h"
#include "core/system/Stream.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <vector>

namespace Tessarine::TessarineVideo {

namespace {

const char* const LogSource = "AvMovieDecoder";

// Where the module is looked for, in order: the file TESSARINE_LIBAV_MODULE
// names when it is set (and then nowhere else), else the running program's
// folder (the player's), then the folder the build put it in (for the test
// and benchmark programs, which live elsewhere).
std::vector<std::string> ModuleCandidates()
{
    if (const char* path = std::getenv("TESSARINE_LIBAV_MODULE"); path && *path) return {path};
    std::vector<std::string> candidates;
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) candidates.push_back((self.parent_path() / AvMovieModuleName).string());
#ifdef TESS_LIBAV_MODULE_DIR
    const std::string built = std::string(TESS_LIBAV_MODULE_DIR) + "/" + AvMovieModuleName;
    if (candidates.empty() || candidates.front() != built) candidates.push_back(built);
#endif
    return candidates;
}

// The module's factory, loaded on the first call; null when it cannot be
// loaded (logged once). The module stays loaded until the process ends.
AvMovieFactory LoadFactory()
{
    static const AvMovieFactory s_factory = [] () -> AvMovieFactory {
        std::string reasons;
        for (const std::string& path : ModuleCandidates()) {
            std::error_code error;
            if (!std::filesystem::is_regular_file(path, error)) {
                reasons += "\n  " + path + ": no such file";
                continue;
            }
            void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!module) {
                const char* why = dlerror();
                reasons += "\n  " + path + ": " + (why ? why : "cannot be loaded");
                continue;
            }
            auto factory = reinterpret_cast<AvMovieFactory>(dlsym(module, AvMovieFactoryName));
            std::unique_ptr<AvMovieBackend> probe(factory ? factory(AvMovieBackendVersion) : nullptr);
            if (probe) return factory;
            reasons += "\n  " + path + ": " + (factory ? "a module of another version" : "not a movie module");
            dlclose(module);
        }
        TESS_LOG(Core::LogLevel::Error, LogSource, "")
            << "movie decoding (libav) not available: " << AvMovieModuleName << " cannot be loaded" << reasons;
        return nullptr;
    }();
    return s_factory;
}

} // namespace

AvMovieDecoder::AvMovieDecoder() = default;

AvMovieDecoder::~AvMovieDecoder() = default;

AvMovieDecoder::OpenResult AvMovieDecoder::Open(std::unique_ptr<Core::Stream> stream)
{
    Close();
    if (!stream) return OpenResult::NotAMovie;
    if (!m_backend) {
        const AvMovieFactory factory = LoadFactory();
        if (!factory) return OpenResult::NotAMovie;
        m_backend.reset(factory(AvMovieBackendVersion));
        if (!m_backend) return OpenResult::NotAMovie;
    }
    return m_backend->Open(std::move(stream));
}

void AvMovieDecoder::Close()
{
    if (m_backend) m_backend->Close();
}

} // namespace Tessarine::TessarineVideo
