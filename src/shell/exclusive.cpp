#include "shell/exclusive.h"

#include "data/catalogue.h"
#include "screen/screen.h"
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
  screen::Screen& s = screen::Screen::current();
  s.show(25, 10, kNeedsExclusive);
  s.wait_key();
  s.show(25, 10, Text(kNeedsExclusive.size(), ' '));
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
