// A stand-in for a form procedure in the tests of its callers: prints one
// line into G_REPFILE by the form protocol, so that the caller sees a report
// written and closed (or, with write = false, a call that wrote nothing).
#pragma once

#include <filesystem>

#include "shell/globals.h"
#include "shell/paths.h"
#include "shell/report.h"

namespace tq::testing {

inline void stub_report(bool write = true) {
  if (!write) return;
  const dos::NativePath p = dos::map_path(G_REPFILE);
  if (!p.ok()) return;
  std::filesystem::create_directories(std::filesystem::path(p.path).parent_path());
  report::FormCall call;
  if (call.printing()) call.out().lines({Text("form")});
}

}  // namespace tq::testing
