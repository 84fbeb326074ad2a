#include "app/wiring.h"

#include "shell/procedures.h"
#include "shell/startup.h"

namespace tq {

void wire_procedures() {
  reset_procedures();
  // The modules register here as they come into the program.
}

void shutdown() { G_CLOSEFILES(); }

}  // namespace tq
