/*
 * Passes the command line to PlayerMain and returns its result as exit code.
 */
#include "player/PlayerMain.h"

int main(int argc, char** argv) { return Tessarine::Corvel::PlayerMain(argc, argv); }
