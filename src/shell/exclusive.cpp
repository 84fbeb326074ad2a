#include "shell/exclusive.h"

#include "data/catalogue.h"
#include "screen/element.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "shell/startup.h"
#include "store/errors.h"

namespace tq {

bool ExclusiveFiles::acquire() {
  // Every file there first (a missing one is created empty), then each
  // opened again for this process alone.
  for (const store::Layout* l : data::opened_files()) G_OPENFILES2(*l);
  G_CLOSEFILES();
  bool ok = true;
  for (const store::Layout* l : data::opened_files()) {
    store::File& f = data_file(*l);
    const std::string path = native_name(*l);
    const int rc = path.empty() ? store::kPathNotFound : f.open_exclusive(path);
    if (rc != store::kOk && rc != store::kKeysMustBeRebuilt) {
      ok = false;
      break;
    }
  }
  if (ok) {
    held_ = true;
    return true;
  }
  G_CLOSEFILES();
  {
    // Row 25 of the screen, whatever window is open.
    screen::Window line({.rows = 1, .cols = 80, .row = 25, .col = 1, .attr = 0x07,
                         .elements = {screen::ui::text(1, 10, kNeedsExclusive)}});
    line.open();
    line.screen().wait_key();
    line.close();
  }
  G_OPENFILES();
  return false;
}

void ExclusiveFiles::close_all() { G_CLOSEFILES(); }

void ExclusiveFiles::release() {
  if (!held_) return;
  held_ = false;
  G_CLOSEFILES();
  G_OPENFILES();
}

}  // namespace tq
