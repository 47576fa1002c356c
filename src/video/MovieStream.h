#pragma once
// The stream a movie is read from: the file opened through the engine's file
// system, or the whole file read into memory (files inside a project archive
// can only be read whole, so a reader that seeks takes them this way).

#include <memory>
#include <string>

namespace Tessarine::Core { class Stream; }

namespace Tessarine::TessarineVideo {

// Null when the file cannot be opened or read.
std::unique_ptr<Core::Stream> OpenMovieStream(const std::string& path, bool inMemory);

} // namespace Tessarine::TessarineVideo
