#include "app/wiring.h"

#include "exchange/z_class.h"
#include "shell/procedures.h"
#include "shell/startup.h"

namespace tq {

void wire_procedures() {
  reset_procedures();
  // The modules register here as they come into the program.
  Procedures& p = procedures();
  p.LOAD_CLASS = LOAD_CLASS;
}

void shutdown() { G_CLOSEFILES(); }

}  // namespace tq
