#pragma once
// The program's entry: builds the argument vector, runs the start-up steps
// of the application in order, then its main loop. Answers the exit code:
// -1 when a start-up step fails, else the main loop's result.
namespace Tessarine::Corvel {

int PlayerMain(int argc, const char* const* argv);

} // namespace Tessarine::Corvel
