#pragma once

// The Cinema 4D file library reads and writes Cinema 4D scene files. It
// stands on its own: the engine meets it through the host interface (memory
// hooks, the writing application's details, the factories of its element
// classes), and a default host of the library's own classes lets it work
// without the engine bridge.
namespace Tessarine::c4dfile
{
}
