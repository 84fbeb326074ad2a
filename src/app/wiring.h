// The whole program put together: every subsystem's procedures in the shell's
// table, and the orderly end of a run.
#pragma once

namespace tq {

// Fills the table of procedures (shell/procedures.h) with the procedures of
// every module of the program.
void wire_procedures();

// Ends a run: closes the data files.  Safe to call when they are not open.
void shutdown();

}  // namespace tq
