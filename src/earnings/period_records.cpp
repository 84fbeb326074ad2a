/*
 * Gives the two period editors shared access to the data files, range checks on hundredths, and
 * code lookup and choice. The form key functions work on a period or an entry record alike,
 * picking the field handles by the record's layout. Choosing a code runs through the CLZ buffer:
 * the list leaves its entry there and the short code is copied from it into the caller's record.
 */
#include "earnings/period_records.h"

#include "core/text.h"
#include "screen/screen.h"
#include "shell/globals.h"
#include "shell/inc_src.h"
#include "shell/procedures.h"
#include "shell/startup.h"
#include "store/errors.h"

namespace tq::earnings::periods {

using store::File;
using store::Record;

namespace {

struct FormKeys {
  data::FieldId tab, year, order;
};
constexpr FormKeys kPeriodKeys{data::szs::TAB_NUM, data::szs::YEAR, data::szs::ORDER};
constexpr FormKeys kEntryKeys{data::szl::TAB_NUM, data::szl::YEAR, data::szl::ORDER};
// Layouts are compared by address; any record that is not SZS is taken for SZL, so pass only these
// two kinds.
const FormKeys& form_keys(const Record& r) { return &r.layout() == kPeriodKeys.tab.layout ? kPeriodKeys : kEntryKeys; }

}  // namespace

File& szw() { return data_file(data::SZW); }
File& szs() { return data_file(data::SZS); }
File& szl() { return data_file(data::SZL); }
File& wrk() { return data_file(data::WRK); }
File& clz() { return data_file(data::CLZ); }
File& kps() { return data_file(data::KPS); }

bool koef_ok(int64_t v) { return v == 0 || (v >= kKoefLow && v <= kKoefHigh); }
// Unlike a coefficient, a share may be below one: 50 (0.50) passes here but fails koef_ok.
bool share_ok(int64_t v) { return v == 0 || (v >= kShareLow && v <= kShareHigh); }

void beeps(int n) {
  for (int i = 0; i < n; ++i) screen::Screen::current().beep();
}

void set_form_keys(Record& r, int32_t tab, int16_t year, int order) {
  const FormKeys& k = form_keys(r);
  r.field(k.tab).set(int64_t{tab});
  r.field(k.year).set(int64_t{year});
  r.field(k.order).set(int64_t{order});
}
bool of_form(Record& r, int32_t tab, int16_t year, int order) {
  const FormKeys& k = form_keys(r);
  return r.num(k.tab) == tab && r.num(k.year) == year && r.num(k.order) == order;
}

Text chosen_code() { return clz().rec().field(data::clz::SHNAME).text(); }

bool choose_coded(std::span<const CodedField> coded, std::string_view field, Record& r) {
  for (const CodedField& c : coded) {
    if (c.field != field) continue;
    if (choose_short_code(c.cls, r.field(c.target).text())) r.field(c.target).set(std::string_view(chosen_code()));
    // True even when nothing was chosen: it tells that the field was a coded one.
    return true;
  }
  return false;
}

bool kps_has(std::string_view code) {
  if (is_blank(code)) return false;
  Record& r = kps().rec();
  r.clear();
  r.field(data::kps::COD).set(code);
  // Overwrites the KPS buffer; a failed read also counts as not found.
  return kps().get(data::kps::CODU) == store::kOk;
}

std::optional<Text> choose_position(std::string_view code) {
  // Saved around the picker, since the editors' own mode is held in the same global.
  const int16_t mode = G_EDITMODE;
  Text chosen = procedures().KPS_PICK(Text(code));
  G_EDITMODE = mode;
  if (is_blank(chosen)) return std::nullopt;
  return UPPERS(chosen);
}

Text doc_of(int year, std::string_view before, std::string_view from) { return Text(year < 2001 ? before : from); }

}  // namespace tq::earnings::periods
