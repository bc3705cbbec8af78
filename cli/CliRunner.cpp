#include "CliRunner.h"

int RunCli(const CliOptions&, const CliStreams&) { return 1; }
int CliMain(int, char**) { return 1; }
