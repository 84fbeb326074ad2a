/*
 * Proposes personnel numbers from the WRK file, and derives the display name and the working-year
 * test from a record the caller has already read.
 */
#include "personnel/employee.h"

#include <cstdint>

#include "core/date.h"
#include "core/text.h"
#include "data/catalogue.h"
#include "shell/globals.h"
#include "shell/startup.h"
#include "store/keep_record.h"

namespace tq::personnel {

using store::File;
using store::Record;
using data::num;
using data::put;

int32_t next_tab_number(int16_t otdel) {
  File& f = data_file(data::WRK);
  store::KeepRecord keep(f.rec());
  f.rec().clear();
  put(f.rec(), data::wrk::OTDEL, otdel);
  // Sorts after the department's real numbers, so previous() lands on its last employee: 12007 in
  // department 12 gives 12008, and an empty department gives 12001.
  put(f.rec(), data::wrk::TAB_NUMB, int64_t{INT32_MAX});
  int64_t next = int64_t{otdel} * 1000 + 1;
  if (f.set_key(data::wrk::KEY2) == 0 && f.previous() == 0 && num(f.rec(), data::wrk::OTDEL) == otdel)
    next = num(f.rec(), data::wrk::TAB_NUMB) + 1;
  // Department 10000 without employees would start at 10000001, which has 8 digits, so the result
  // is 0.
  return next < 1 || next > 9999999 ? 0 : static_cast<int32_t>(next);
}

Text short_name(Record& wrk) {
  Text t(rtrim(data::field(wrk, data::wrk::FIO1).text()));
  Text i2(ltrim(data::field(wrk, data::wrk::FIO2).text())), i3(ltrim(data::field(wrk, data::wrk::FIO3).text()));
  if (!i2.empty() || !i3.empty()) t += ' ';
  if (!i2.empty()) t += i2.substr(0, 1) + ".";
  if (!i3.empty()) t += i3.substr(0, 1) + ".";
  return t;
}

bool in_working_year(Record& wrk) {
  if (G_YEAR <= 0) return true;
  DayNumber first = date::from_civil(1, 1, G_YEAR).value_or(DayNumber{});
  DayNumber last = date::from_civil(31, 12, G_YEAR).value_or(DayNumber{});
  DayNumber hired = wrk.day(data::wrk::DATE_TO), off = wrk.day(data::wrk::DATE_OFF);
  if (hired > last) return false;
  // A dismissal on 1 January still counts as within the year, one on the day before does not; an
  // empty date means not dismissed.
  if (!off.empty() && off < first) return false;
  return true;
}

}  // namespace tq::personnel
