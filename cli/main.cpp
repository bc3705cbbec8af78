/*
 * Passes the arguments to CliMain, whose result becomes the process exit code.
 */
#include "CliRunner.h"

int main(int argc, char** argv) { return CliMain(argc, argv); }
