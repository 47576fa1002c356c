#pragma once
// The program's entry: builds the argument vector, runs the start-up steps
// of the application in order, then its main loop. Answers the exit code:
// -1 when a start-up step fails, else the main loop's result. SIGINT and
// SIGTERM request a quit at any point, start-up included: the program then
// ends through the main loop as for any quit (exit code 0, or -1 for an
// automated-testing run whose frame was not written).
namespace Tessarine::Corvel {

int PlayerMain(int argc, const char* const* argv);

} // namespace Tessarine::Corvel
