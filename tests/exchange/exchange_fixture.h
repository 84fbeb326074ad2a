// The small exchange fixture: one employee with his questionnaire, one form
// with a work period and an additional entry, as the golden files under
// tests/exchange/golden hold them.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

#include "core/cp866.h"
#include "core/date.h"
#include "data/catalogue.h"
#include "store/record.h"

namespace tq::testing {

// The result is dereferenced unchecked, so pass real calendar dates only. Day comes first, then
// month: exchange_day(1, 2, 2000) is 1 February 2000.
inline DayNumber exchange_day(int d, int m, int y) { return *date::from_civil(d, m, y); }

// Binary mode keeps line ends and CP866 bytes as they are on disk. A file that cannot be opened
// gives an empty string and no error.
inline std::string exchange_golden(const std::string& name) {
  std::ifstream in(std::string(TQ_SOURCE_DIR) + "/tests/exchange/golden/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Fills the record buffer and stores nothing: adding it to a file is left to the caller. The
// clear() first drops whatever the buffer held before. Number 17 recurs in the other fixtures and
// ties their records to this employee, so change it in all of them together.
inline void fixture_worker(store::Record& r) {
  namespace f = data::wrk;
  r.clear();
  r.set(f::TAB_NUMB, 17);
  r.set(f::REGNOMER, 123456789);  // 001-234-567 89
  r.set(f::OTDEL, 3);
  r.set(f::POST, 12);
  r.set(f::DATE_TO, exchange_day(1, 2, 2000));
  r.set(f::FIO1, "ЁЛКИН"_cp);
  r.set(f::FIO2, "ПЁТР"_cp);
  r.set(f::FIO3, "СЕМЁНОВИЧ"_cp);
  r.set(f::SAYDOC, exchange_day(15, 3, 2001));
  r.set(f::ERROR, "*");
  r.set(f::OTM, 1);
  r.set(f::POL, "М"_cp);
  // The birth date is a text here, which lets the day and month stay zero.
  r.set(f::BDAY, "00/00/1965");
}

inline void fixture_anket(store::Record& r) {
  namespace f = data::ank;
  r.clear();
  r.set(f::TAB_NUMB, 17);
  r.set(f::TBDAY, "СТАНДАРТ"_cp);
  r.set(f::CITY, "МОСКВА"_cp);
  r.set(f::DEPART, "МОСКОВСКАЯ"_cp);
  r.set(f::COUNTRY, "РОССИЯ"_cp);
  r.set(f::ADRES, "УЛ. ЛЕНИНА, Д. 5"_cp);
  r.set(f::TELEPHON, "123-45-67");
  r.set_memo("УЛ. МИРА, Д. 1"_cp);
  r.set(f::DOCUM, "ПАСПОРТ"_cp);
  r.set(f::SERIA, "IV-МЮ"_cp);
  r.set(f::DOCNOMER, "123456");
  r.set(f::DOCDAY, exchange_day(10, 10, 1985));
  r.set(f::PUTDOC, "ОВД"_cp);
  r.set(f::DMORT, "00/00/0000");
  r.set(f::GRAGD, "РОССИЯ"_cp);
  r.set(f::D_ADR, exchange_day(5, 6, 2002));
}

inline void fixture_szw1(store::Record& r) {
  namespace f = data::szw;
  r.clear();
  r.set(f::TAB_NUM, 17);
  r.set(f::YEAR, 2001);
  r.set(f::KWART, 1);
  r.set(f::OTDEL, 3);
  r.set(f::TPF, "ИСХД"_cp);
  r.set(f::ORDER, 1);
  r.set(f::TPAY, "НР"_cp);
  r.set(f::TPAY_DATE, exchange_day(1, 1, 2001));
  r.set(f::TPAYPRD, 2800);
  r.set(f::TPAYSTR, 8330000);  // the fixed amount of 2001: too wide for F6.2
  r.set(f::TPRD, "НР"_cp);
  r.set(f::TMONEY, "РУБ"_cp);
  r.set(f::SUMMAPRD, 123456);
  r.set(f::SUMMASTR, -1520);
  // Both subscripts count from 1. Cells not set here, such as (2, 2), keep what clear() left, and
  // one negative amount is included on purpose for the sign.
  r.field(f::SUM, 1, 1).set(1000000);
  r.field(f::SUM, 1, 2).set(50050);
  r.field(f::SUM, 2, 1).set(-30000);
  r.field(f::FL, 1).set(1);
  r.field(f::FL, 2).set(1);
  r.set(f::DATERED, exchange_day(20, 1, 2002));
  r.set(f::NPACH, 12);
  r.set(f::NOM, 3);
  r.set(f::S_NAK, 25075);
}

inline void fixture_szw1s(store::Record& r) {
  namespace f = data::szs;
  r.clear();
  // Number, year and ORDER repeat the values of fixture_szw1, which ties this work period to that
  // form.
  r.set(f::TAB_NUM, 17);
  r.set(f::YEAR, 2001);
  r.set(f::ORDER, 1);
  r.set(f::ORDERP, 1);
  r.set(f::DATE_FROM, exchange_day(1, 1, 2001));
  r.set(f::DATE_TO, exchange_day(31, 3, 2001));
  r.set(f::RKS, "РКС"_cp);
  r.set(f::UT, "ПД"_cp);
  r.set(f::SD1, 3);
  r.set(f::VO, "ВЫСЛЛЕТ"_cp);
  r.set(f::VO1, 2);
  r.set(f::VO2, 15);
  r.set(f::VO3S, 150);
  r.set(f::VO3, "2090000А"_cp);
  r.set(f::DS, 1);
  r.set(f::KOEF, 115);
}

inline void fixture_szw1l(store::Record& r) {
  namespace f = data::szl;
  r.clear();
  r.set(f::TAB_NUM, 17);
  r.set(f::YEAR, 2001);
  r.set(f::ORDER, 1);
  // ORDERP repeats the value in fixture_szw1s, so the additional entry belongs to that work
  // period; ORDERN numbers the entry itself.
  r.set(f::ORDERP, 1);
  r.set(f::ORDERN, 1);
  r.set(f::VI, "ДЕТИ"_cp);
  r.set(f::VI1, 1);
  r.set(f::VI2, 2);
}

}  // namespace tq::testing
