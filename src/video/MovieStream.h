#pragma once
// The stream a movie is read from: the file opened through the engine's file
// system, or the whole file read into memory (files inside a project archive
// can only be read whole, so a reader that seeks takes them this way).

#include <memory>
#include <string>

namespace Tessarine::Core { class Stream; }

namespace Tessarine::TessarineVideo {

// Null when the file cannot be opened or read.
// diskOnly: from the disk alone (no search folders, no project archive).
std::unique_ptr<Core::Stream> OpenMovieStream(const std::string& path, bool inMemory, bool diskOnly = false);

} // namespace Tessarine::TessarineVideo
