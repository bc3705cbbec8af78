// tessarel_bench --load: a second process that keeps every core busy for the whole run, as other
// programs on a user's machine do, so that the step's threads lose their cores now and then.
#pragma once

// Starts the process (one spinning thread per core, at normal priority); false with a message
// when it cannot be started. It ends with StopMachineLoad, or with this process.
bool StartMachineLoad();
void StopMachineLoad();
// The threads the process spins, 0 when none runs.
int MachineLoadThreads();
