/*
 * Forwards opening and closing a movie to a backend object that a separately loaded module makes.
 * The module's factory is looked up once per process, while each decoder makes its own backend on
 * its first successful lookup and keeps it for later movies.
 */
#include "video/AvMovieDecoder.h"

#include "core/system/EngineModule.h"
#include "core/system/Stream.h"

#include <memory>

namespace Tessarine::TessarineVideo {

namespace {

// The module's factory, loaded on the first call; null when it cannot be
// loaded (logged once).
AvMovieFactory LoadFactory()
{
    // The static keeps a null result too, so a failed load is not tried again in this process.
    static const AvMovieFactory s_factory = [] {
        const Core::EngineModuleSpec spec{AvMovieModuleName, "TESSARINE_LIBAV_MODULE", AvMovieFactoryName,
                                          "movie decoding (libav)"};
        return reinterpret_cast<AvMovieFactory>(Core::LoadEngineModuleFactory(spec, [] (void* factory) {
            return std::unique_ptr<AvMovieBackend>(
                    reinterpret_cast<AvMovieFactory>(factory)(AvMovieBackendVersion)) != nullptr;
        }));
    }();
    return s_factory;
}

} // namespace

AvMovieDecoder::AvMovieDecoder() = default;

AvMovieDecoder::~AvMovieDecoder() = default;

AvMovieDecoder::OpenResult AvMovieDecoder::Open(std::unique_ptr<Core::Stream> stream)
{
    // Runs before the null check, so even a refused Open ends the previous movie.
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
