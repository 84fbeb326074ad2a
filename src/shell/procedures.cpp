/*
 * Holds the one table of procedures that callers share through procedures(). It begins with
 * entries that do nothing, and whoever fills an entry replaces it in place.
 */
#include "shell/procedures.h"

namespace tq {

namespace {
// Each entry needs a callable, because calling an empty std::function throws. A field added to
// Procedures must get its line here too.
Procedures make_empty() {
  Procedures p;
  p.PREDPRS = [](int) {};
  p.LOAD_CLASS = [] {};
  p.HELPE = [](int) {};
  p.SET_DATE = [] {};
  p.WORKER = [] {};
  p.REKVIZ = [] {};
  p.ADB_PRT1 = [] {};
  p.ADB_PERIOD = [](const Text&) {};
  p.ADB_VED = [] {};
  p.SVREP = [] {};
  p.CLASSIFIC = [] {};
  p.SREESTR = [] {};
  p.ARCH_LIST = [] {};
  p.HELPERS = [](const Text&, const Text&) {};
  // "-1" tells the caller that no file was chosen.
  p.DIRECT = [](const Text&, const Text&) { return Text("-1"); };
  p.SHOWFILE = [](const Text&) {};
  p.CALC = [] {};
  p.SPR_ADR = [](const Text&, const Text&, int, const Text&) { return Text(); };
  p.SSTREET = [](const Text&, const Text&) { return Text(); };
  p.HL_OTDEL = [](int16_t) {};
  p.CLASS = [](int16_t, int) {};
  p.SET_OTDEL = [] {};
  p.DELEN_ADR = [](const Text&) {};
  p.ADRES = [](const Text&, const Text&) {};
  p.ADRE_CEL = [] { return Text(); };
  p.Z4 = [](int) {};
  p.TAB_NACH = [] {};
  p.FORM_STAG = [] {};
  p.KPS_PICK = [](const Text&) { return Text(); };
  p.PRN_SZW1 = [] {};
  p.PRN_SZW3 = [] {};
  p.PRINT_Q = [] {};
  p.SHOW_ERROR = [](int64_t, int) {};
  p.PRN_ADB = [] {};
  p.PRN_ADB2 = [] {};
  p.PRN_ADB3 = [] {};
  p.RASSV = [] {};
  p.PRN_ADB10 = [] {};
  p.PRN_ADB1 = [] {};
  p.SHOW_ERRSV = [](int64_t, int) {};
  p.CONV_ADR = [] {};
  p.RST1 = [] {};
  p.RST2 = [] {};
  // The pack export.
  p.PRN_ADB6 = [] {};
  p.PRN_PACK = [](const std::string&) {};
  p.RST5 = [] {};
  p.RST3 = [](int) {};
  p.LST_LGT = [](int16_t) {};
  // -1 means that a pack could not be checked; 0 would report a check without errors.
  p.CHECK_PACKS = [](const std::vector<PackToCheck>&, int, bool) { return -1; };
  p.JOINT_CHECK = [] {};
  p.OUT_TXT = [](bool) { return 0; };
  p.IN_TXT = [](const Text&, bool) { return 0; };
  // Any value but 0 says that the reload did not take place.
  p.RELOAD = [] { return 2; };
  p.OUT_GOD = [] {};
  p.IN_GOD = [] {};
  p.LOAD_ALL = [] {};
  p.LOAD_STR_NOM = [] {};
  p.LOAD_SZV = [] {};
  p.GET_DBF = [](int) {};
  return p;
}
}  // namespace

Procedures& procedures() {
  // Built at the first call, so it is ready however early in start-up an entry is set.
  static Procedures p = make_empty();
  return p;
}

// Assigns into the same object, so references taken earlier stay valid, but every entry set before
// is lost.
void reset_procedures() { procedures() = make_empty(); }

}  // namespace tq
