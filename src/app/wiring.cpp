#include "app/wiring.h"

#include "checks/z_error.h"
#include "earnings/adb_per.h"
#include "earnings/period_editor.h"
#include "earnings/rassv.h"
#include "earnings/z4.h"
#include "earnings/zl.h"
#include "exchange/get_dbf.h"
#include "exchange/load_all.h"
#include "exchange/z_class.h"
#include "exchange/z_lszv1.h"
#include "exchange/z_strn.h"
#include "forms/svrep.h"
#include "personnel/adres.h"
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
  // Document browser, file picker and the classifier exchange file.
  p.HELPERS = HELPERS;
  p.DIRECT = DIRECT;
  p.HELPE = [](int mode) { HELPE(static_cast<int16_t>(mode)); };
  // The address classifier lists.
  p.SPR_ADR = SPR_ADR;
  p.SSTREET = SSTREET;
  p.KPS_PICK = KPS_PICK;
  p.CONV_ADR = personnel::CONV_ADR;
  // Error lists.
  p.SHOW_ERROR = checks::SHOW_ERROR;
  p.SHOW_ERRSV = checks::SHOW_ERRSV;
  // The imports.
  p.GET_DBF = GET_DBF;
  p.LOAD_SZV = LOAD_SZV;
  p.LOAD_STR_NOM = LOAD_STR_NOM;
  p.LOAD_ALL = LOAD_ALL;
}

void shutdown() { G_CLOSEFILES(); }

}  // namespace tq
