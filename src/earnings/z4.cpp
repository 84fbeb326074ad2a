#include "earnings/z4.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/case.h"
#include "core/date.h"
#include "core/text.h"
#include "data/catalogue.h"
#include "data/periods.h"
#include "screen/form.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "shell/classifier.h"
#include "shell/dialogs.h"
#include "shell/globals.h"
#include "shell/locks.h"
#include "shell/procedures.h"
#include "shell/report.h"
#include "shell/record_binding.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "shell/today.h"
#include "store/errors.h"
#include "store/work.h"

namespace tq::earnings {

using screen::Binding;
using screen::BoxStyle;
using screen::Form;
using screen::Picture;
using screen::Screen;
using screen::Step;
using screen::Value;
using screen::Window;
using store::File;
using store::Record;
using namespace screen::ui;

namespace {

using data::num;
using data::put;

// The save of a form whose employee another workstation has deleted meanwhile.
constexpr std::string_view kEmployeeGone = "Работник удален на другой рабочей станции"_cp;
bool same(data::FieldId a, data::FieldId b) { return a.layout == b.layout && a.index == b.index; }

constexpr int kFirstScaleYear = 2001;  // the regressive scale and SZV-3 from this year
constexpr int kMonths = 12;
constexpr int kPeriodLimit = 12;

// Classes of the header's codes.
constexpr int16_t kClassFormType = 21, kClassPayKind = 22, kClassCurrency = 23, kClassCategory = 24;

// Colours.
constexpr uint8_t kAttr = 0x70, kBarAttr = 0x1F, kLegendAttr = 0x30, kWarnAttr = 0x4F;
constexpr uint8_t kPaysAttr = 0x1F;

constexpr int kMessageRow = 24;

Picture amount14() { return Picture::decimal(14, 2); }

Text base_dir() { return Text(rtrim(G_BASEDIR)); }

Text date_text(DayNumber day) { return Text(date::format(day)); }

// An amount edited in a window: the 15 digits of an SZW sum, kopecks shown.
Binding bind_amount(Kopecks& var) {
  constexpr int64_t kLimit = 999'999'999'999'999;
  return Binding::number([&var] { return var.value(); },
                         [&var](int64_t v) {
                           var = Kopecks{v};
                           return true;
                         },
                         -kLimit, kLimit, 2);
}

// --- the records of a form's work periods ------------------------------------------------

// The key of a file of a form's periods or entries whose first three
// components are the form's personnel number, year and form number.
struct OfForm {
  data::KeyId key;
  data::FieldId tab, year, order;
};
constexpr OfForm kPeriodsOfForm{data::szs::KEY, data::szs::TAB_NUM, data::szs::YEAR, data::szs::ORDER};
constexpr OfForm kEntriesOfForm{data::szl::KEY, data::szl::TAB_NUM, data::szl::YEAR, data::szl::ORDER};

// Every record of the file `f` of the form's personnel number, year and form
// number, in key order.
template <typename Fn>
int for_each_of_form(File& f, const OfForm& k, int32_t tab, int16_t year, uint8_t order, Fn fn) {
  Record& r = f.rec();
  r.clear();
  put(r, k.tab, tab);
  put(r, k.year, year);
  put(r, k.order, order);
  int rc = f.set_key(k.key);
  while (rc == 0 && (rc = f.next()) == 0) {
    if (num(r, k.tab) != tab || num(r, k.year) != year || num(r, k.order) != order) return 0;
    if (int e = fn(r)) return e;
  }
  return rc == store::kRecordNotAvailable ? 0 : rc;
}

std::set<int64_t> recnos_of_form(File& f, const OfForm& k, int32_t tab, int16_t year, uint8_t order) {
  std::set<int64_t> s;
  for_each_of_form(f, k, tab, year, order, [&](Record&) {
    s.insert(f.recno());
    return 0;
  });
  return s;
}

// Deletes the periods and entries of a form that are not among `keep_szs` /
// `keep_szl`, and the form record `recno` (0: none), as one unit of work.
// 0, or the storage error (its text in *error).
int delete_of_form(int32_t tab, int16_t year, uint8_t order, int64_t recno, const std::set<int64_t>& keep_szs,
                   const std::set<int64_t>& keep_szl, Text* error) {
  File& szw = data_file(data::SZW);
  File& szs = data_file(data::SZS);
  File& szl = data_file(data::SZL);
  store::Work work;
  auto fail = [&](File& f) {
    *error = f.error_text();
    return f.error() ? f.error() : store::kIoError;
  };
  if (int rc = work.begin({&szw, &szs, &szl})) {
    *error = work.error_text();
    return rc;
  }
  int rc = for_each_of_form(szl, kEntriesOfForm, tab, year, order,
                            [&](Record&) { return keep_szl.count(szl.recno()) ? 0 : szl.remove(); });
  if (rc) return fail(szl);
  rc = for_each_of_form(szs, kPeriodsOfForm, tab, year, order,
                        [&](Record&) { return keep_szs.count(szs.recno()) ? 0 : szs.remove(); });
  if (rc) return fail(szs);
  if (recno != 0) {
    rc = szw.get_record(recno);
    if (rc == 0) rc = szw.remove();
    if (rc && rc != store::kRecordNotFound) return fail(szw);
  }
  if (int c = work.commit()) {
    *error = work.error_text();
    return c;
  }
  return 0;
}

Text period_line(Record& p) {
  auto n = [&](data::FieldId id, int w, unsigned flags = Picture::kPlain) {
    return screen::picture::format_number(Picture::number(w, flags), num(p, id));
  };
  auto d = [&](data::FieldId id) { return fixed(date_text(p.day(id)), 10); };
  auto t = [&](data::FieldId id, std::size_t w) { return fixed(data::field(p, id).text(), w); };
  return n(data::szs::ORDERP, 3) + "  " + d(data::szs::DATE_FROM) + " " + d(data::szs::DATE_TO) + " " +
         t(data::szs::RKS, 3) + " " + t(data::szs::UT, 6) + "  " + t(data::szs::SO, 7) + " " +
         n(data::szs::SD1, 3, Picture::kBlankIfZero) + " " + n(data::szs::SD2, 2, Picture::kBlankIfZero) + " " +
         t(data::szs::SD3, 9) + " " + t(data::szs::VO, 8);
}

// --- the editor ---------------------------------------------------------------------------------

class Editor {
 public:
  explicit Editor(int mode) : mode_arg_(mode) {}
  void run();

 private:
  bool take_form();
  void new_form();
  void rate_row();
  void recalc();
  void show_list();
  void load_periods();
  Text mode_text();
  // The mode, or the missing tariff of the form's category.
  Text status_text();
  void say(std::string_view text) { message_ = Text(text); }
  // A highlighted message with beeps; waits for a key.
  void warn(std::string_view text, int beeps);
  bool questionnaire_complete();
  bool month_allowed(int month);

  Step enter_line();
  Step delete_line();
  Step add_period();
  void period(int mode);
  Step code_field(data::FieldId id, int16_t cls, bool pick);
  // F10 (`by_f10`), Esc or Ctrl-Enter: "Сохранить ?" and the save.
  Step finish(bool by_f10);
  bool choose_year();
  Step delete_question(bool from_caller);
  Step print();
  void to_buffers();
  void cleanup_unsaved();

  screen::WindowDecl decl();

  int mode_arg_;
  int16_t mode_ = 2;  // the edit mode of this form
  Record emp_{data::WRK};
  int64_t emp_recno_ = 0;
  int32_t tab_ = 0;
  Text address_;
  Record form_{data::SZW};
  Record original_{data::SZW};
  int64_t recno_ = 0;
  TariffTable tariffs_;
  bool regress_ = false;
  FormTotals totals_;
  int list_mode_ = 0;  // 0 payments, 1 work periods
  std::vector<int64_t> periods_;  // record numbers of the period list's rows
  std::set<int64_t> szs_before_, szl_before_;  // a new form: what was there before it
  bool saved_ = false, deleted_ = false;
  bool no_tariff_ = false;  // the category has no row valid on the tariff date
  Text cat_name_, heading_, message_;
  RecordLock lock_;  // the employee's, while his form is edited
  std::unique_ptr<Window> w_;
};

Text Editor::mode_text() {
  std::string_view t = mode_ == 1 ? z4_text::kNewForm : mode_ == 0 ? z4_text::kViewForm : z4_text::kChangeForm;
  return Text(t) + (num(form_, data::szw::YEAR) >= kFirstScaleYear ? "3" : "1");
}

Text Editor::status_text() {
  if (no_tariff_) return Text(tariff_text::kNoTariff) + data::trimmed(form_, data::szw::TPRD);
  return mode_text();
}

void Editor::warn(std::string_view text, int beeps) {
  Screen& s = w_->screen();
  message_ = Text(text);
  w_->display();
  s.paint(kMessageRow, 1, 1, 80, kWarnAttr);
  for (int i = 0; i < beeps; ++i) s.beep();
  s.wait_key();
  message_ = status_text();
  w_->display();
}

// The form to edit; false when there is nothing to edit (a deletion of a form
// that is not there).
bool Editor::take_form() {
  File& szw = data_file(data::SZW);
  switch (mode_arg_) {
    case z4_mode::kNew:
      mode_ = 1;
      return true;
    case z4_mode::kView:
      mode_ = 0;
      break;
    case z4_mode::kFirst: {
      mode_ = 2;
      for (int k = 0; k <= data::kLastEnteredPeriod; ++k)
        for (int order = 1; order <= 4; ++order) {
          Record& r = szw.rec();
          r.clear();
          put(r, data::szw::TAB_NUM, tab_);
          put(r, data::szw::YEAR, G_YEAR);
          put(r, data::szw::KWART, k);
          put(r, data::szw::ORDER, order);
          if (szw.get(data::szw::KEY3) == 0) {
            form_.copy_from(r);
            recno_ = szw.recno();
            return true;
          }
        }
      // No form of the working year: a new one.
      mode_ = 1;
      return true;
    }
    default:
      mode_ = G_EDITMODE == 3 ? 3 : 2;
      break;
  }
  recno_ = szw.recno();
  if (recno_ == 0) {
    // No form in the buffer: a change becomes a new form; there is nothing
    // to show or delete.
    if (mode_ != 2) return false;
    mode_ = 1;
    return true;
  }
  form_.copy_from(szw.rec());
  return true;
}

void Editor::new_form() {
  File& szw = data_file(data::SZW);
  int highest = 0;
  Record& r = szw.rec();
  r.clear();
  put(r, data::szw::TAB_NUM, tab_);
  put(r, data::szw::YEAR, G_YEAR);
  if (szw.set_key(data::szw::KEY3) == 0)
    while (szw.next() == 0 && num(r, data::szw::TAB_NUM) == tab_ && num(r, data::szw::YEAR) == G_YEAR)
      highest = std::max(highest, static_cast<int>(num(r, data::szw::ORDER)));
  form_.clear();
  put(form_, data::szw::YEAR, G_YEAR);
  put(form_, data::szw::KWART, G_PERIOD);
  put(form_, data::szw::TAB_NUM, tab_);
  put(form_, data::szw::OTDEL, num(emp_, data::wrk::OTDEL));
  put(form_, data::szw::ORDER, std::min(highest + 1, 255));
  put(form_, data::szw::TPF, "ИСХД"_cp);
  Text category(rtrim(G_CATEGORY));
  if (category.empty()) category = Text("НР"_cp);
  if (G_YEAR > kFirstScaleYear)
    category += cohort_suffix(data::field(emp_, data::wrk::BDAY).text(), data::field(emp_, data::wrk::POL).text());
  put(form_, data::szw::TPRD, category);
  put(form_, data::szw::TMONEY, "РУБ"_cp);
  form_.set(data::szw::TPAY_DATE, date::from_civil(1, 1, G_YEAR).value_or(DayNumber{}));
  put(form_, data::szw::SCOUNT, 1);
}

// The tariff row of the form: the step of its own category, at bound 0,
// valid on the tariff date.  The form keeps its category whatever the
// classifier holds: without such a row (a category with an age-cohort suffix
// that the classifier lacks) its rate and sums are 0 and the message line
// names the category; another category's row comes only from the user's
// choice in the list (F2 on the category).
void Editor::rate_row() {
  Text category = data::trimmed(form_, data::szw::TPRD);
  DayNumber from = form_.day(data::szw::TPAY_DATE);
  // A form stored without a tariff date is dated from the start of its year.
  if (from.empty()) from = date::from_civil(1, 1, static_cast<int>(num(form_, data::szw::YEAR))).value_or(from);
  const Tariff* t = tariffs_.find(category, from, Kopecks{});
  no_tariff_ = t == nullptr;
  if (!t) {
    form_.set(data::szw::TPAYPRD, Rate{});
    form_.set(data::szw::TPAYSTR, Kopecks{});
    cat_name_.clear();
    return;
  }
  form_.set(data::szw::TPAY_DATE, t->from);
  put(form_, data::szw::TPRD, t->category);
  form_.set(data::szw::TPAYPRD, t->rate);
  form_.set(data::szw::TPAYSTR, t->fixed);
  cat_name_ = class_name(kClassCategory, t->code);
}

void Editor::recalc() {
  // A form without its tariff row owes nothing until one is chosen or added.
  static const TariffTable kNone;
  totals_ = recompute(form_, no_tariff_ ? kNone : tariffs_, regress_);
  show_list();
}

void Editor::load_periods() {
  periods_.clear();
  File& szs = data_file(data::SZS);
  for_each_of_form(szs, kPeriodsOfForm, tab_, static_cast<int16_t>(num(form_, data::szw::YEAR)),
                   static_cast<uint8_t>(num(form_, data::szw::ORDER)), [&](Record&) {
                     periods_.push_back(szs.recno());
                     return 0;
                   });
}

void Editor::show_list() {
  if (!w_) return;
  std::vector<screen::Row> rows;
  if (list_mode_ == 0) {
    heading_ = Text(z4_text::kPaymentsHeading);
    for (int m = 1; m <= kMonths; ++m) rows.push_back({Value::of_text(payments_line(form_, m))});
  } else {
    heading_ = Text(z4_text::kPeriodsHeading);
    load_periods();
    File& szs = data_file(data::SZS);
    for (int64_t n : periods_)
      if (szs.get_record(n) == 0) rows.push_back({Value::of_text(period_line(szs.rec()))});
  }
  screen::ListRows l = w_->list();
  l.assign(std::move(rows));
  if (l.size() > 0 && l.bar() == 0) l.set_bar(1);
}

bool Editor::questionnaire_complete() {
  // A birth date with an unknown day or month ("00/05/1960") is a date; an
  // empty or all-zero one is none.
  bool bday = false;
  for (char c : data::field(emp_, data::wrk::BDAY).text()) bday = bday || (c >= '1' && c <= '9');
  return bday && !is_blank(data::field(emp_, data::wrk::POL).text()) && !is_blank(address_);
}

bool Editor::month_allowed(int m) {
  int year = static_cast<int>(num(form_, data::szw::YEAR));
  if (!month_in_period(static_cast<int>(num(form_, data::szw::KWART)), m)) {
    warn(z4_text::kNotInPeriod, 2);
    return false;
  }
  const DayNumber hired = emp_.day(data::wrk::DATE_TO), off = emp_.day(data::wrk::DATE_OFF);
  if (hired > DayNumber{}) {
    CivilDate h = date::to_civil(hired);
    if (h.year == year && m < h.month) {
      warn(Text(z4_text::kHired) + date_text(hired), 2);
      return false;
    }
  }
  if (off > DayNumber{}) {
    CivilDate o = date::to_civil(off);
    if (o.year == year && m > o.month) {
      warn(Text(z4_text::kDismissed) + date_text(off), 2);
      return false;
    }
  }
  return true;
}

Step Editor::enter_line() {
  screen::ListRows l = w_->list();
  int bar = l.bar();
  w_->select("list");
  if (bar == 0) return Step::Next;
  if (list_mode_ == 1) {
    period(2);
    return Step::Next;
  }
  if (mode_ == 0 || !month_allowed(bar)) return Step::Next;
  G_EDITMODE = mode_;
  form_pays(form_, bar);
  G_EDITMODE = mode_;
  recalc();
  w_->list().set_bar(std::min(bar + 1, kMonths));
  return Step::Next;
}

Step Editor::delete_line() {
  screen::ListRows l = w_->list();
  int bar = l.bar();
  w_->select("list");
  if (bar == 0) return Step::Next;
  if (list_mode_ == 1) {
    period(3);
    return Step::Next;
  }
  if (mode_ == 0) return Step::Next;
  G_EDITMODE = 3;
  form_pays(form_, bar);
  G_EDITMODE = mode_;
  recalc();
  w_->list().set_bar(bar);
  return Step::Next;
}

Step Editor::add_period() {
  w_->select("list");
  load_periods();
  if (static_cast<int>(periods_.size()) >= kPeriodLimit) {
    warn(z4_text::kPeriodLimit, 2);
    return Step::Next;
  }
  period(1);
  return Step::Next;
}

// The work-period editor on the period under the bar (2 change, 3 delete) or
// on a new one (1).
void Editor::period(int mode) {
  File& szs = data_file(data::SZS);
  if (mode == 1) {
    szs.rec().clear();
  } else {
    int bar = w_->list().bar();
    if (bar < 1 || bar > static_cast<int>(periods_.size()) ||
        szs.get_record(periods_[static_cast<std::size_t>(bar - 1)]) != 0) {
      w_->screen().beep();
      show_list();
      return;
    }
  }
  to_buffers();
  G_EDITMODE = static_cast<int16_t>(mode);
  procedures().FORM_STAG();
  G_EDITMODE = mode_;
  show_list();
  // The hint goes as soon as there is a period.
  if (periods_.empty())
    say(z4_text::kNoPeriods);
  else
    message_ = status_text();
}

// A code of the header: F2 (pick), or a code that is not in its class, opens
// the class list; without a choice the cursor stays on the field.
Step Editor::code_field(data::FieldId id, int16_t cls, bool pick) {
  Text code = data::trimmed(form_, id);
  // A payment without a kind (employment rather than a contract) is left so.
  if (!pick && same(id, data::szw::TPAY) && code.empty()) return Step::Next;
  bool known = has_any_code(cls, code);
  if (!pick && known) {
    if (same(id, data::szw::TPRD)) {
      rate_row();
      recalc();
      message_ = status_text();
      if (no_tariff_) return Step::Stay;
    }
    return Step::Next;
  }
  const DayNumber date = same(id, data::szw::TPRD) ? form_.day(data::szw::TPAY_DATE) : DayNumber{};
  if (!choose_short_code(cls, code, date)) return pick ? Step::Next : Step::Stay;
  Record* c = &data_file(data::CLZ).rec();  // the chosen entry
  put(form_, id, data::trimmed(*c, data::clz::SHNAME));
  if (same(id, data::szw::TPRD)) {
    form_.set(data::szw::TPAY_DATE, c->day(data::clz::DATE_RED));
    form_.set(data::szw::TPAYPRD, c->rate(data::clz::OKLAD));
    form_.set(data::szw::TPAYSTR, c->kopecks(data::clz::DOPLATA));
    cat_name_ = data::trimmed(*c, data::clz::NAME);
    no_tariff_ = false;
    recalc();
    message_ = status_text();
  }
  return Step::Next;
}

void Editor::to_buffers() {
  data_file(data::SZW).rec().copy_from(form_);
  data_file(data::WRK).rec().copy_from(emp_);
}

Step Editor::print() {
  recalc();
  G_REPFILE = base_dir() + Text(z4_text::kReport);
  to_buffers();
  G_CONTINUE = 0;
  G_MORE = 1;
  G_EDITMODE = 5;
  const report::ClosedMark mark;
  if (num(form_, data::szw::YEAR) < kFirstScaleYear)
    procedures().PRN_SZW1();
  else procedures().PRN_SZW3();
  G_CONTINUE = 0;
  G_MORE = 0;
  G_EDITMODE = mode_;
  // Only a report this call wrote and closed: never an old or half one.
  if (mark.closed(G_REPFILE)) procedures().SHOWFILE(G_REPFILE);
  return Step::Next;
}

Step Editor::delete_question(bool from_caller) {
  Screen& s = w_->screen();
  message_ = Text(z4_text::kDeleteQuestion);
  w_->display();
  s.paint(kMessageRow, 1, 1, 80, kWarnAttr);
  if (s.wait_key() != key::Enter) {
    message_ = status_text();
    return from_caller ? Step::Leave : Step::Next;
  }
  Text err;
  // A new form takes only what was added to it while it was open.
  const std::set<int64_t> none;
  int rc = delete_of_form(tab_, static_cast<int16_t>(num(form_, data::szw::YEAR)),
                          static_cast<uint8_t>(num(form_, data::szw::ORDER)), recno_, mode_ == 1 ? szs_before_ : none,
                          mode_ == 1 ? szl_before_ : none, &err);
  if (rc) {
    STOP(err);
    message_ = status_text();
    return from_caller ? Step::Leave : Step::Next;
  }
  deleted_ = true;
  G_EDITMODE = 0;
  return Step::Leave;
}

// F10 with no working year chosen: the period window, so that what was
// typed can still be saved.  True when a year was chosen there (the form
// takes it); false when the window was left with Esc (the working period is
// as it was, the form goes on as typed).
bool Editor::choose_year() {
  say(z4_text::kSetPeriod);
  w_->display();
  w_->screen().present();
  const int16_t year = G_YEAR;
  const uint8_t period = G_PERIOD;
  // The window sets the edit mode to 0 only when it is completed.
  G_EDITMODE = 7;
  procedures().SET_DATE();
  const bool chosen = G_EDITMODE == 0 && G_YEAR != 0;
  G_EDITMODE = mode_;
  if (!chosen) {
    G_YEAR = year;
    G_PERIOD = period;
    message_ = status_text();
    return false;
  }
  put(form_, data::szw::YEAR, G_YEAR);
  if (form_.day(data::szw::TPAY_DATE).empty())
    form_.set(data::szw::TPAY_DATE, date::from_civil(1, 1, G_YEAR).value_or(DayNumber{}));
  rate_row();
  recalc();
  message_ = status_text();
  w_->display();
  return true;
}

Step Editor::finish(bool by_f10) {
  Screen& s = w_->screen();
  if (G_YEAR == 0) {
    if (by_f10 && mode_ != 0) {
      if (!choose_year()) return Step::Next;
    } else {
      s.beep();
      return Step::Leave;
    }
  }
  if (mode_ == 0) return Step::Leave;
  G_QUESTION = fixed(mode_ == 1 ? z4_text::kSave : z4_text::kSaveChanges, 76);
  int32_t answer = CONFIRM();
  if (answer == 0) return Step::Next;
  if (answer < 0) return Step::Leave;
  recalc();
  if (mode_ == 2 && form_.same_as(original_)) return Step::Leave;
  form_.set(data::szw::DATERED, today());
  put(form_, data::szw::OTDEL, num(emp_, data::wrk::OTDEL));
  put(form_, data::szw::TAB_NUM, tab_);
  put(form_, data::szw::YEAR, G_YEAR);
  File& szw = data_file(data::SZW);
  File& wrk = data_file(data::WRK);
  // One unit with the test that the employee is still there: a deletion
  // elsewhere commits either before it (nothing is written) or after it.
  store::Work work;
  int rc = work.begin({&wrk, &szw});
  if (rc != 0) {
    STOP(work.error_text());
    return Step::Next;
  }
  wrk.rec().clear();
  put(wrk.rec(), data::wrk::TAB_NUMB, tab_);
  rc = wrk.get(data::wrk::KEY1);
  if (rc == store::kRecordNotFound || (rc == 0 && num(wrk.rec(), data::wrk::TAB_NUMB) != tab_)) {
    warn(kEmployeeGone, 2);
    return Step::Next;
  }
  if (rc != 0) {
    STOP(wrk.error_text());
    return Step::Next;
  }
  if (mode_ == 1) {
    szw.rec().copy_from(form_);
    rc = szw.add();
  } else {
    rc = szw.get_record(recno_);
    if (rc == 0) {
      szw.rec().copy_from(form_);
      rc = szw.put();
    }
  }
  if (rc == 0 && (rc = work.commit()) != 0 && rc != store::kAccessDenied) {
    STOP(work.error_text());
    return Step::Next;
  }
  if (rc == store::kAccessDenied) {
    // Another workstation's unit holds the file: the form stays as typed and
    // can be saved again.
    warn(z4_text::kBusy, 1);
    return Step::Next;
  }
  if (rc == store::kDuplicateKey) {
    warn(Text(z4_text::kDuplicate1) + std::to_string(num(form_, data::szw::YEAR)) + Text(z4_text::kDuplicate2) +
             std::to_string(num(form_, data::szw::KWART)) + Text(z4_text::kDuplicate3) +
             data::trimmed(form_, data::szw::TPRD) + Text(z4_text::kDuplicate4),
         2);
    return Step::Next;
  }
  if (rc != 0) {
    STOP(szw.error_text());
    return Step::Next;
  }
  recno_ = szw.recno();
  saved_ = true;
  G_EDITMODE = 0;
  return Step::Done;
}

void Editor::cleanup_unsaved() {
  if (mode_ != 1 || saved_ || deleted_) return;
  Text err;
  if (delete_of_form(tab_, static_cast<int16_t>(num(form_, data::szw::YEAR)),
                     static_cast<uint8_t>(num(form_, data::szw::ORDER)), 0, szs_before_, szl_before_, &err))
    STOP(err);
}

screen::WindowDecl Editor::decl() {
  Record& f = form_;
  Record& e = emp_;
  auto text_of = [&f](data::FieldId id) { return tq::text_of(f, id); };
  auto shown = [](std::function<Text()> get) { return Binding::text(std::move(get), nullptr); };
  auto number = [](std::function<int64_t()> get, int scale = 0) {
    return Binding::number(std::move(get), nullptr, std::numeric_limits<int64_t>::min(),
                           std::numeric_limits<int64_t>::max(), scale);
  };
  auto wrk_text = [&e](data::FieldId id) { return [&e, id] { return data::field(e, id).text(); }; };
  const bool early = num(f, data::szw::YEAR) < kFirstScaleYear;
  auto rate_text = [](Rate rate) {
    if (!rate) return Text(7, ' ');
    return screen::picture::format_number(Picture::decimal(5, 2), rate.value(), 2) + " %";
  };

  return {
      .rows = 25,
      .cols = 80,
      .row = 1,
      .col = 1,
      .attr = kAttr,
      .help = "Z4",
      .elements = {
          cancel_catcher(2, 1),
          // Row 1.
          text(1, 2, "N~"_cp),
          display(1, 5, Picture::number(2), number([&f] { return num(f, data::szw::ORDER); })),
          text(1, 8, z4_text::kTitle),
          text(1, 54, z4_text::kDateRed),
          display(1, 70, Picture::date(),
                  Binding::date([&f] { return f.day(data::szw::DATERED); }, nullptr)),
          // Rows 2 to 4: the employee, the form type and the period.
          text(2, 2, "Фамилия"_cp),
          text(3, 2, "Имя"_cp),
          text(4, 2, "Отчество"_cp),
          display(2, 11, Picture::text(24), shown(wrk_text(data::wrk::FIO1))),
          display(3, 11, Picture::text(24), shown(wrk_text(data::wrk::FIO2))),
          display(4, 11, Picture::text(24), shown(wrk_text(data::wrk::FIO3))),
          text(2, 37, "Дата рожд."_cp),
          display(2, 48, Picture::text(10), shown(wrk_text(data::wrk::BDAY))),
          text(3, 37, "Страх.N~"_cp),
          display(3, 48, Picture::pattern("000-000-000 00"), number([&e] { return num(e, data::wrk::REGNOMER); })),
          text(4, 37, "Таб.N~"_cp),
          display(4, 48, Picture::number(7), number([&e] { return num(e, data::wrk::TAB_NUMB); })),
          text(2, 62, z4_text::kFormType),
          entry(2, 72, Picture::text(4), text_of(data::szw::TPF), screen::opt::kUpper).named("tpf"),
          text(3, 63, z4_text::kPeriod),
          display(4, 63, Picture::number(4), number([&f] { return num(f, data::szw::YEAR); })),
          text(4, 68, "год"_cp),
          entry(4, 72, Picture::number(1),
                Binding::number([&f] { return num(f, data::szw::KWART); },
                                [&f](int64_t v) {
                                  put(f, data::szw::KWART, v);
                                  return true;
                                },
                                0, data::kLastEnteredPeriod)).named("kwart"),
          text(4, 74, "кв."_cp),
          fill(5, 1, 0xC4, 80),
          // Row 6: the category.
          text(6, 2, z4_text::kCategory),
          entry(6, 40, Picture::text(4), text_of(data::szw::TPRD), screen::opt::kUpper).named("tprd"),
          display(6, 45, Picture::text(35), shown([this] { return cat_name_; })),
          // Row 7: the sums.
          text(7, 2, z4_text::kSums),
          display(7, 19, Picture::text(7), shown([&f, rate_text] { return rate_text(f.rate(data::szw::TPAYPRD)); })),
          display(7, 27, Picture::decimal(13, 2), number([&f] { return f.kopecks(data::szw::SUMMAPRD).value(); }, 2)),
          display(7, 41, Picture::text(17), shown([&f, rate_text, early] {
                    return early ? rate_text(f.rate(data::szw::TPAYSTR)) : Text(z4_text::kFromYearStart);
                  })),
          display(7, 59, amount14(),
                  number([this, &f, early] {
                    return (early ? f.kopecks(data::szw::SUMMASTR) : totals_.base).value();
                  }, 2)),
          entry(7, 76, Picture::text(3), text_of(data::szw::TMONEY), screen::opt::kUpper).named("tmoney"),
          // Row 8: the contract.
          text(8, 2, z4_text::kContract),
          entry(8, 18, Picture::text(20), text_of(data::szw::NUMDOG)).named("numdog"),
          text(8, 39, z4_text::kContractDate),
          entry(8, 44, Picture::date(),
                Binding::date([&f] { return f.day(data::szw::DATEDOG); },
                              [&f](DayNumber d) {
                                f.set(data::szw::DATEDOG, d);
                                return true;
                              })).named("datedog"),
          text(8, 56, z4_text::kPayKind),
          entry(8, 68, Picture::text(6), text_of(data::szw::TPAY), screen::opt::kUpper).named("tpay"),
          complete_catcher(8, 75),
          fill(9, 1, 0xC4, 80),
          // Rows 10 to 24: the lower list, the totals, the message line.
          display(10, 2, Picture::text(78), shown([this] { return heading_; })),
          display(23, 4, Picture::text(44), shown([this] {
                    return Text(z4_text::kTotal) +
                           screen::picture::format_number(amount14(), totals_.earnings.value(), 2) + "   " +
                           screen::picture::format_number(amount14(), totals_.sick.value(), 2);
                  })),
          display(kMessageRow, 1, Picture::text(80), shown([this] { return screen::centre(rtrim(message_), 80); }),
                  kAttr),
          text(25, 1, fixed(z4_text::kLegend, 80), kLegendAttr),
          // The lower list.
          repeat(kMonths, 1, {point(11, 2, 78, kBarAttr), display(11, 3, Picture::text(76), {})}).named("list"),
      }};
}

void Editor::run() {
  Screen& s = Screen::current();
  File& wrk = data_file(data::WRK);
  emp_.copy_from(wrk.rec());
  emp_recno_ = wrk.recno();
  tab_ = static_cast<int32_t>(num(emp_, data::wrk::TAB_NUMB));

  // 1. The questionnaire of the employee.
  File& ank = data_file(data::ANK);
  ank.rec().clear();
  put(ank.rec(), data::ank::TAB_NUMB, tab_);
  if (ank.get(data::ank::KEY1) != 0) ank.rec().clear();
  address_ = data::trimmed(ank.rec(), data::ank::ADRES);

  if (!take_form()) return;
  original_.copy_from(form_);
  // 2. A new form.
  if (mode_ == 1) new_form();
  // 3. The regress indicator of the form's period.
  File& rsv = data_file(data::RSV);
  regress_ = rsv.is_open() && period_regress(G_REGRESS, rsv, static_cast<int>(num(form_, data::szw::YEAR)),
                                             static_cast<int>(num(form_, data::szw::KWART)));
  // 4. The tariff row of the form.
  tariffs_.load(data_file(data::CLZ));
  rate_row();

  w_ = std::make_unique<Window>(decl());
  w_->open();
  G_EDITMODE = mode_;
  // 5. The employee's lock.  A lock that cannot be placed or made leaves the
  // editor without a lock rather than without a form.
  if (lock_.take(lock_file_name(tab_)) == store::kAccessDenied) {
    message_ = Text(z4_text::kBusy);
    w_->display();
    s.wait_key();
    w_->close();
    return;
  }
  // 6. The sums and the payments list; the questionnaire must be complete.
  recalc();
  w_->display();
  if (!questionnaire_complete()) {
    message_ = Text(z4_text::kNoQuestionnaire);
    w_->display();
    for (int i = 0; i < 3; ++i) s.beep();
    s.wait_key();
    w_->close();
    return;
  }
  // 7. The mode on the message line.
  message_ = status_text();
  if (mode_ == 1) {
    int16_t year = static_cast<int16_t>(num(form_, data::szw::YEAR));
    uint8_t order = static_cast<uint8_t>(num(form_, data::szw::ORDER));
    szs_before_ = recnos_of_form(data_file(data::SZS), kPeriodsOfForm, tab_, year, order);
    szl_before_ = recnos_of_form(data_file(data::SZL), kEntriesOfForm, tab_, year, order);
  }
  if (mode_ == 3) {
    delete_question(true);
    w_->close();
    if (!deleted_) G_EDITMODE = 3;
    return;
  }

  Form form;
  form.keep_on_cancel = true;
  form.named["tpf"] = [this] { return code_field(data::szw::TPF, kClassFormType, false); };
  form.named["kwart"] = [this] {
    G_PERIOD = static_cast<uint8_t>(num(form_, data::szw::KWART));
    return Step::Next;
  };
  form.named["tprd"] = [this] { return code_field(data::szw::TPRD, kClassCategory, false); };
  form.named["tmoney"] = [this] { return code_field(data::szw::TMONEY, kClassCurrency, false); };
  form.named["tpay"] = [this] { return code_field(data::szw::TPAY, kClassPayKind, false); };
  form.named["list"] = [this] { return enter_line(); };
  form.keys[key::F(2)] = [this] {
    const std::string& field = w_->name(w_->field());
    if (field == "tpf") return code_field(data::szw::TPF, kClassFormType, true);
    if (field == "tprd") return code_field(data::szw::TPRD, kClassCategory, true);
    if (field == "tmoney") return code_field(data::szw::TMONEY, kClassCurrency, true);
    if (field == "tpay") return code_field(data::szw::TPAY, kClassPayKind, true);
    return Step::Next;
  };
  form.keys[key::Tab] = [this] {
    list_mode_ = 1 - list_mode_;
    recalc();
    if (list_mode_ == 1 && periods_.empty()) say(z4_text::kNoPeriods);
    else message_ = status_text();
    return Step::Stay;
  };
  form.keys[key::F(6)] = [this] {
    list_mode_ = 0;
    recalc();
    message_ = status_text();
    w_->select("list");
    return Step::Next;
  };
  form.keys[key::F(7)] = [this] {
    if (list_mode_ == 1 && periods_.empty()) return add_period();
    list_mode_ = 1;
    recalc();
    if (periods_.empty()) say(z4_text::kNoPeriods);
    else message_ = status_text();
    w_->select("list");
    return Step::Next;
  };
  form.keys[key::Ins] = [this] {
    if (w_->field() != w_->number("list") || list_mode_ != 1) return Step::Stay;
    return add_period();
  };
  form.keys[key::Del] = [this] {
    if (w_->field() == w_->number("list")) return delete_line();
    return delete_question(false);
  };
  form.keys[key::F(4)] = [] {
    procedures().CALC();
    return Step::Stay;
  };
  form.keys[key::F(5)] = [this] {
    print();
    return Step::Stay;
  };
  form.keys[key::F(8)] = [this] {
    to_buffers();
    procedures().SHOW_ERROR(emp_recno_, 0);
    G_EDITMODE = mode_;
    return Step::Stay;
  };
  form.keys[key::CtrlF(1)] = [this] {
    bool early = num(form_, data::szw::YEAR) < kFirstScaleYear;
    procedures().SHOWFILE(base_dir() + Text(early ? z4_text::kDocBefore2001 : z4_text::kDocFrom2001));
    return Step::Stay;
  };
  form.keys[key::F(10)] = [this] { return finish(true); };
  form.on_cancel = [this](key::Code k) {
    if (k == key::Esc || k == key::Interrupt) return finish(false);
    w_->select("tpf");
    return Step::Next;
  };
  form.on_complete = [this](key::Code k) {
    if (k == key::CtrlEnter) return finish(false);
    w_->select("list");
    return Step::Next;
  };

  w_->select(no_tariff_ ? "tprd" : "tpf");
  run_form(*w_, form);
  w_->close();
  cleanup_unsaved();
  lock_.release();
  if (saved_) {
    // The saved form in the buffer, for the list to find it.
    File& szw = data_file(data::SZW);
    if (szw.get_record(recno_) != 0) szw.rec().copy_from(form_);
  }
  if (!saved_ && !deleted_) G_EDITMODE = mode_;
}

}  // namespace

// --- the sums ------------------------------------------------------------------------------

bool month_in_period(int code, int month) {
  const data::PeriodCode* p = data::period(code);
  return p && p->has_month(month);
}

Text payments_line(Record& szw, int month) {
  Text line(G_MONTHNAMES[static_cast<std::size_t>(month - 1)]);
  if (num(szw, data::szw::FL, month) == 0) return line;
  return line + "   " + screen::picture::format_number(amount14(), szw.kopecks(data::szw::SUM, month, 1).value(), 2) +
         "   " + screen::picture::format_number(amount14(), szw.kopecks(data::szw::SUM, month, 2).value(), 2);
}

// --- FORM_PAYS ------------------------------------------------------------------------------

void FORM_PAYS(uint8_t month) { form_pays(data_file(data::SZW).rec(), month); }

void form_pays(Record& szw, int m) {
  if (m < 1 || m > kMonths) return;
  Screen& s = Screen::current();
  const int16_t mode = G_EDITMODE;
  Kopecks all = szw.kopecks(data::szw::SUM, m, 1), sick = szw.kopecks(data::szw::SUM, m, 2);
  const bool early = num(szw, data::szw::YEAR) < kFirstScaleYear;
  Text message(mode == 1 ? z4_text::kAdding : mode == 3 ? z4_text::kConfirmDelete : z4_text::kChanging);
  const Text name(G_MONTHNAMES[static_cast<std::size_t>(m - 1)]);

  Window w({.rows = 7, .cols = 48, .row = 5, .col = 10, .attr = kPaysAttr, .help = "FORM_PAY",
            .elements = {
                box(1, 1, 7, 48, BoxStyle::Double, z4_text::kPaysTitle),
                text(2, 3, z4_text::kMonth),
                text(2, 24, z4_text::kAll),
                text(2, 34, z4_text::kOfWhich),
                text(3, 35, z4_text::kSickLeave),
                display(4, 2, Picture::number(2, Picture::kBlankIfZero),
                        Binding::number([m] { return m; }, nullptr, 0, 99)),
                display(4, 5, Picture::text(8), Binding::text([name] { return name; }, nullptr)),
                display(5, 3, Picture::text(44),
                        Binding::text([&message] { return screen::centre(message, 44); }, nullptr), kPaysAttr),
                centred(6, 2, 46, z4_text::kPaysLegend),
                cancel_catcher(4, 1),
                entry(4, 15, amount14(), bind_amount(all)).named("all"),
                entry(4, 32, amount14(), bind_amount(sick)).named("sick"),
            }});
  w.open();
  if (mode == 3) {
    s.paint(5, 3, 1, 44, kWarnAttr);
    s.beep();
    if (s.wait_key() == key::Enter) {
      data::field(szw, data::szw::SUM, m, 1).set(Kopecks{});
      data::field(szw, data::szw::SUM, m, 2).set(Kopecks{});
      data::field(szw, data::szw::FL, m).set(int64_t{0});
      G_EDITMODE = 0;
    } else {
      s.beep();
    }
    w.close();
    return;
  }
  Form form;
  form.named["sick"] = [] { return Step::Done; };
  form.keys[key::CtrlF(1)] = [early] {
    procedures().SHOWFILE(base_dir() + Text(early ? z4_text::kPaysDocBefore2001 : z4_text::kPaysDocFrom2001));
    return Step::Stay;
  };
  screen::FormResult r = run_form(w, form);
  w.close();
  if (r.outcome != screen::Outcome::Completed && r.outcome != screen::Outcome::Saved) return;
  data::field(szw, data::szw::SUM, m, 1).set(all);
  data::field(szw, data::szw::SUM, m, 2).set(sick);
  data::field(szw, data::szw::FL, m).set(int64_t{1});
}

void Z4(int mode) {
  Editor ed(mode);
  ed.run();
}

}  // namespace tq::earnings
