/*
 * Connects the modules to one table of procedures, through which code can call a window or a run
 * without including its header. wire_procedures() resets the table and then fills it; an entry is
 * the function itself, or a lambda that narrows an argument, fixes one or converts a result. Calls
 * through the table need this to have run first. shutdown() only closes files and leaves the table
 * filled.
 */
#include "app/wiring.h"

#include "checks/check_run.h"
#include "checks/z_error.h"
#include "earnings/adb_per.h"
#include "earnings/lst_lgt.h"
#include "earnings/period_editor.h"
#include "earnings/rassv.h"
#include "earnings/z4.h"
#include "earnings/zl.h"
#include "exchange/get_dbf.h"
#include "exchange/in_txt.h"
#include "exchange/load_all.h"
#include "exchange/out_god.h"
#include "exchange/out_txt.h"
#include "exchange/z_class.h"
#include "exchange/z_lszv1.h"
#include "exchange/z_strn.h"
#include "forms/adb_prt1.h"
#include "forms/adb_ved.h"
#include "forms/batch.h"
#include "forms/svrep.h"
#include "forms/szw_print.h"
#include "forms/z_adb.h"
#include "forms/zpr.h"
#include "personnel/adres.h"
#include "personnel/arc_list.h"
#include "statistics/rst.h"
#include "personnel/class.h"
#include "personnel/conv_adr.h"
#include "personnel/kps.h"
#include "personnel/spr_adr.h"
#include "personnel/z1.h"
#include "personnel/z3.h"
#include "screen/screen.h"
#include "shell/calc.h"
#include "shell/direct.h"
#include "shell/helpers.h"
#include "shell/period.h"
#include "shell/procedures.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "shell/viewer.h"

namespace tq {

void wire_procedures() {
  // The reset comes first, since after the assignments it would undo them.
  reset_procedures();
  // The modules register here as they come into the program.
  procedures().SHOWFILE = [](const Text& file) { SHOWFILE(file, 0); };
  // current() is asked for only when a screen exists, so a run without one skips the document
  // viewer and still gets all the other entries.
  if (screen::Screen::exists()) install_document_viewer(screen::Screen::current());
  // The table passes int, the procedure takes 16 bits: 65537 would arrive as 1, so callers must
  // keep modes within -32768 to 32767.
  procedures().PREDPRS = [](int mode) { PREDPRS(static_cast<int16_t>(mode)); };
  procedures().REKVIZ = REKVIZ;
  procedures().SET_DATE = SET_DATE;
  // A reference, so the assignments below reach the shared table and not a copy.
  Procedures& p = procedures();
  p.LOAD_CLASS = LOAD_CLASS;
  p.DELEN_ADR = [](const Text& address) { DELEN_ADR(address); };
  p.ADRES = [](const Text& caption, const Text& name) { ADRES(caption, name); };
  p.ADRE_CEL = ADRE_CEL;
  p.HL_OTDEL = HL_OTDEL;
  p.SET_OTDEL = SET_OTDEL;
  p.CLASSIFIC = CLASSIFIC;
  p.CLASS = CLASS;
  p.WORKER = personnel::WORKER;
  p.CALC = CALC;
  p.ADB_PERIOD = [](const Text& label) { earnings::ADB_PERIOD(label); };
  p.FORM_STAG = earnings::FORM_STAG;
  p.Z4 = earnings::Z4;
  p.TAB_NACH = earnings::TAB_NACH;
  p.RASSV = RASSV;
  p.SVREP = SVREP;
  // Document browser, file picker and the classifier exchange file.
  p.HELPERS = HELPERS;
  p.DIRECT = DIRECT;
  p.HELPE = [](int mode) { HELPE(static_cast<int16_t>(mode)); };
  // The address classifier lists.
  p.SPR_ADR = [](const Text& code, const Text& title, int level, const Text& start) {
    return SPR_ADR(code, title, level, start);
  };
  p.SSTREET = SSTREET;
  p.KPS_PICK = KPS_PICK;
  p.CONV_ADR = personnel::CONV_ADR;
  // Printed individual information.
  p.PRN_SZW1 = forms::PRN_SZW1;
  p.PRN_SZW3 = forms::PRN_SZW3;
  p.SREESTR = forms::SREESTR;
  // Error lists.
  p.SHOW_ERROR = checks::SHOW_ERROR;
  p.SHOW_ERRSV = checks::SHOW_ERRSV;
  // The pack export and its check run.
  p.ADB_PRT1 = forms::ADB_PRT1;
  p.CHECK_PACKS = [](const std::vector<PackToCheck>& queue, int kind, bool in_start_dir) {
    std::vector<checks::QueuedPack> q;
    // The check has its own queue type; the braces fill it by position (pack, path, line map) and
    // the loop keeps the order of the queue.
    for (const PackToCheck& e : queue) q.push_back({e.pack, e.pack_path, e.line_map});
    // Only kind 2 checks statements; every other value is taken as employees.
    auto r = checks::CHECK_PACKS(q, kind == 2 ? checks::ListKind::Statements : checks::ListKind::Employees, in_start_dir);
    // -1 marks a check that was not made, apart from 0 for no findings; 3 errors and 2 warnings
    // give 5.
    return r.checked ? r.errors + r.warnings : -1;
  };
  p.JOINT_CHECK = checks::JOINT_CHECK;
  // A pack's printing from its line map, and its list of privileged service.
  p.PRN_PACK = [](const std::string& line_map) { forms::print_line_map(line_map); };
  p.LST_LGT = [](int16_t pack) { earnings::LST_LGT(pack); };
  // Exchange text files and the database service menu.
  p.ARCH_LIST = personnel::ARCH_LIST;
  // The exchange results reach the callers as plain int, so they need none of that module's types.
  p.OUT_TXT = [](bool all) { return static_cast<int>(exchange::OUT_TXT(all)); };
  p.IN_TXT = [](const Text& dir, bool whole) { return static_cast<int>(exchange::IN_TXT(dir, whole)); };
  p.RELOAD = [] { return static_cast<int>(exchange::RELOAD()); };
  p.OUT_GOD = exchange::OUT_GOD;
  p.IN_GOD = exchange::IN_GOD;
  // Printed forms of the employee, the statement before 2001.
  p.PRINT_Q = PRINT_Q;
  p.PRN_ADB = PRN_ADB;
  p.PRN_ADB2 = PRN_ADB2;
  p.PRN_ADB3 = PRN_ADB3;
  p.ADB_VED = ADB_VED;
  p.PRN_ADB10 = PRN_ADB10;
  p.PRN_ADB1 = PRN_ADB1;
  p.PRN_ADB6 = PRN_ADB6;
  // Statistics lists.
  p.RST1 = RST1;
  p.RST2 = RST2;
  p.RST3 = RST3;
  p.RST5 = RST5;
  // The imports.
  p.GET_DBF = GET_DBF;
  p.LOAD_SZV = LOAD_SZV;
  p.LOAD_STR_NOM = LOAD_STR_NOM;
  p.LOAD_ALL = LOAD_ALL;
}

void shutdown() { G_CLOSEFILES(); }

}  // namespace tq
