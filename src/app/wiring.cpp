#include "app/wiring.h"

#include "earnings/adb_per.h"
#include "earnings/period_editor.h"
#include "earnings/rassv.h"
#include "earnings/z4.h"
#include "earnings/zl.h"
#include "exchange/z_class.h"
#include "forms/adb_ved.h"
#include "forms/svrep.h"
#include "forms/szw_print.h"
#include "forms/z_adb.h"
#include "forms/zpr.h"
#include "personnel/adres.h"
#include "statistics/rst.h"
#include "personnel/class.h"
#include "personnel/z1.h"
#include "personnel/z3.h"
#include "screen/screen.h"
#include "shell/calc.h"
#include "shell/period.h"
#include "shell/procedures.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "shell/viewer.h"

namespace tq {

void wire_procedures() {
  reset_procedures();
  // The modules register here as they come into the program.
  procedures().SHOWFILE = [](const Text& file) { SHOWFILE(file, 0); };
  if (screen::Screen::exists()) install_document_viewer(screen::Screen::current());
  procedures().PREDPRS = [](int mode) { PREDPRS(static_cast<int16_t>(mode)); };
  procedures().REKVIZ = REKVIZ;
  procedures().SET_DATE = SET_DATE;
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
  // Printed individual information.
  p.PRN_SZW1 = forms::PRN_SZW1;
  p.PRN_SZW3 = forms::PRN_SZW3;
  p.SREESTR = forms::SREESTR;
  // Printed forms of the employee, the statement before 2001.
  p.PRINT_Q = PRINT_Q;
  p.PRN_ADB = PRN_ADB;
  p.PRN_ADB2 = PRN_ADB2;
  p.PRN_ADB3 = PRN_ADB3;
  p.ADB_VED = ADB_VED;
  p.PRN_ADB10 = PRN_ADB10;
  p.PRN_ADB1 = PRN_ADB1;
  // Statistics lists.
  p.RST1 = RST1;
  p.RST2 = RST2;
  p.RST3 = RST3;
  p.RST5 = RST5;
}

void shutdown() { G_CLOSEFILES(); }

}  // namespace tq
