// The command line: a headless run of a step script or one of the author's tools, run here; a
// window run is handed to the window program, so this one never loads the window's libraries.
#include "host/session/ProgramEntry.h"
#include "host/session/WindowProgram.h"

int main(int argc, char** argv) { return host::ProgramEntry::run(argc, argv, host::WindowProgram::start); }
