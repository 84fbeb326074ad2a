// The base of the form export's tests: the data files open in a directory
// and the employer's registration (region, district, number, INN, KPP and
// name) that the packs and their checks carry.
#pragma once

#include <span>
#include <string>

#include "core/text.h"
#include "shell/globals.h"
#include "shell/paths.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "store/layout.h"

namespace tq::testing {

inline void open_employer_base(const std::string& dir, std::span<const store::Layout* const> files,
                               const Text& firm = Text("ООО РОМАШКА"_cp)) {
  dos::set_start_dir(dir);
  G_BASEDIR = Text("\\zarplata"_cp);
  build_file_names();
  for (const store::Layout* l : files) G_OPENFILES2(*l);
  G_REGION = 77;
  G_DISTRICT = 5;
  G_REGNUM = 12345;
  G_INN = 7701234567;
  G_KPP = 770101001;
  G_FIRMNAME = firm;
}

}  // namespace tq::testing
