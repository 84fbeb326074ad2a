// The contribution calculation: golden cases worked by hand from the built-in
// tariff rows, the statements it leaves, its questions and warnings, the
// 2002 age cohorts, the period lock and the rollback of a failed write.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/date.h"
#include "core/money.h"
#include "core/text.h"
#include "data/builtin_classifier.h"
#include "data/catalogue.h"
#include "earnings/rassv.h"
#include "earnings/tariff.h"
#include "screen/headless.h"
#include "screen/screen.h"
#include "shell/dos1.h"
#include "shell/globals.h"
#include "shell/paths.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "shell/locks.h"
#include "store/named_lock.h"
#include "store/work.h"
#include "support/process.h"

using namespace tq;
using money::Kopecks;

namespace {

// Where the statement lock of a period lies, as a native path.
std::string statement_lock_path(int period, int year) {
  // The lock directory has to be in place before its path is asked for. When it can't be had, the
  // result is an empty path instead of a file name.
  if (!place_locks()) return {};
  return store::lock_place() + "/" + std::string(earnings::statement_lock_name(period, year));
}

// The result of from_civil is dereferenced unchecked, so the arguments must form a real calendar
// date.
DayNumber day(int d, int m, int y) { return *date::from_civil(d, m, y); }

// The amounts of the cases below are written in kopecks as plain numbers;
// they become amounts where they are stored, and the amounts read back are
// compared as their numbers of kopecks.

// Twelve months from the start of the year: the three given, then the last
// of them for the rest of the year (an accrual that no later month changes).
std::vector<int64_t> ytd(int64_t m1, int64_t m2, int64_t m3) {
  // The year-to-date figure stands still once the pay stops: ytd(280000, 560000, 840000) is
  // followed by nine more months of 840000.
  std::vector<int64_t> v{m1, m2, m3};
  v.resize(12, m3);
  return v;
}
// Months left out are zero, since these are amounts of single months and not running totals.
// months({}) is therefore a whole year of zeros.
std::vector<int64_t> months(std::vector<int64_t> v) {
  v.resize(12, 0);
  return v;
}

// One month of a form: form() stores earned in the first column of SUM and sick in the second. The
// expected accruals show that sick pay leaves the base, while ZARP keeps the full earned amount.
struct Month {
  int64_t earned = 0, sick = 0;  // kopecks
};

// A form and its employee.  reg: the insurance number, 0 none, -1 no
// employee record at all.
struct FormSpec {
  int32_t tab;
  std::string_view tprd;
  std::vector<Month> pay;
  // The year's accrual as already stored on the form. RASSV compares it with its own result and
  // asks about a difference, so a case that wants no question must give the right sum here.
  int64_t summaprd = 0;  // kopecks
  // The base carried over from before. It shifts the running base of every month: with 85 000 here
  // and 10 000 a month, January is reckoned on 95 000 and February on 105 000.
  int64_t summastr = 0;  // kopecks
  // The default 1 is a marker, not a number to be stored: form() turns it into 10000000000 plus
  // tab, so that employees get different insurance numbers.
  int64_t reg = 1;
  std::string_view tpf = "ИСХД"_cp;
  // The date decides which tariff row applies. The aircrew case dated 1 January 1999 is reckoned
  // at 42 %, the undated one at 14 %.
  DayNumber tpay_date;  // none: 1 January of the year
};

// A statement as a case expects it. zarp, bol and nach may be given short, because
// expect_statements pads them to twelve months with zeros.
struct Expected {
  int nv;
  std::string_view tpf;
  int64_t kszw;
  std::vector<int64_t> zarp, bol, nach;  // kopecks
  // Compared without padding, so a case that sets it must give all twelve months.
  std::vector<int64_t> quant = std::vector<int64_t>(12, 0);
  int64_t kp = 1;
};

// A statement read back from the file as plain values, so that a test can hold it and compare it
// after the file has moved on or has been rewritten.
struct StatementRow {
  int64_t nv, kp, kszw, zad;  // zad in kopecks
  DayNumber d_red;
  // tarif holds one character for each month, a blank month being a space, so its length is always
  // twelve once statements() has filled it.
  Text tpf, val, tarif, error;
  std::vector<int64_t> zarp, bol, nach, perech;  // kopecks
  std::vector<int64_t> quant;
};

// Each test runs on files of its own in a temporary directory, with a scripted console in place of
// the user. The usual path is to store forms, employees and old statements, queue the keys with
// answer(), run RASSV(), then compare statements() and dialogs().
class Rassv : public ::testing::Test {
 protected:
  // SetUp opens and TearDown closes exactly this list. A file the calculation needs has to be
  // added here to be open during the tests.
  static constexpr const store::Layout* kFiles[] = {&data::WRK, &data::CLZ, &data::SZW, &data::SZS, &data::RSV};

  void SetUp() override {
    // The order matters: the directories are set first, then the file names are built, and the
    // files are opened last under those names.
    dos::set_start_dir(dir.path());
    G_BASEDIR = Text("\\zarplata"_cp);
    build_file_names();
    for (const store::Layout* l : kFiles) G_OPENFILES2(*l);
    // The clock is fixed because the calculation puts the current day into D_RED, which a test
    // compares with 15 April 2001.
    con.set_wall_time({15, 4, 2001, 10, 0, 0, 0});
    // Every picture goes to shots, which neither SetUp nor TearDown empties. A test that repeats
    // them in a loop and compares dialogs has to clear shots itself.
    con.on_screen([this](const screen::Frame& f) { shots.push_back(f); });
    store::File& clz = data_file(data::CLZ);
    // The classifier rows are added inside one unit of work and become permanent together at the
    // commit.
    store::Work w;
    ASSERT_EQ(w.begin({&clz}), 0);
    for (const data::BuiltinRow& r : data::builtin_rows()) {
      clz.rec().clear();
      data::apply_builtin_row(clz.rec(), r);
      ASSERT_EQ(clz.add(), 0);
    }
    ASSERT_EQ(w.commit(), 0);
    // The working year and period are defaults for the helpers below too: form(), period(),
    // statement() and statements() read them when called, so a test for 2002 must change the year
    // before it stores anything.
    G_YEAR = 2001;
    G_PERIOD = 5;
    G_REGRESS = Text("Р"_cp);
  }
  // Besides the call by the test framework, the tests with several cases call this by hand. The
  // files must be closed before their directory is removed, and SetUp must follow to open fresh
  // ones.
  void TearDown() override {
    for (const store::Layout* l : kFiles) data_file(*l).close();
    G_YEAR = 0;
    G_PERIOD = 0;
    G_REGRESS.clear();
    G_QUESTION.clear();
  }

  store::File& file(const store::Layout& l) { return data_file(l); }

  // The defaults describe a man born in 1970, who falls into cohort 67 in 2002. The rollback test
  // depends on that.
  void employee(int32_t tab, int64_t reg, std::string_view fio1 = "ИВАНОВ"_cp, std::string_view bday = "01/02/1970",
                std::string_view pol = "М"_cp) {
    store::Record& r = file(data::WRK).rec();
    r.clear();
    r.field(data::wrk::OTDEL).set(1);
    r.field(data::wrk::TAB_NUMB).set(tab);
    r.field(data::wrk::REGNOMER).set(reg);
    r.field(data::wrk::FIO1).set(fio1);
    r.field(data::wrk::BDAY).set(bday);
    r.field(data::wrk::POL).set(pol);
    // A failed assertion here leaves only this helper; the test that called it goes on with its
    // next statement.
    ASSERT_EQ(file(data::WRK).add(), 0) << tab;
  }

  // The form (and its employee); its record number.
  int64_t form(const FormSpec& f, int year = 0, int period = -1, int order = 1, bool with_employee = true) {
    // For tab 7 the default marker gives insurance number 10000000007, while 0 is stored as it is.
    // With reg -1, or when the test has already added the employee itself, no employee record is
    // written.
    if (with_employee && f.reg >= 0) employee(f.tab, f.reg == 1 ? 10000000000LL + f.tab : f.reg);
    store::File& s = file(data::SZW);
    store::Record& r = s.rec();
    r.clear();
    // Year 0 stands for the working year and a negative period for the working period, so that the
    // usual call names neither.
    year = year ? year : G_YEAR;
    r.field(data::szw::YEAR).set(year);
    r.field(data::szw::KWART).set(period < 0 ? G_PERIOD : period);
    r.field(data::szw::OTDEL).set(1);
    r.field(data::szw::TAB_NUM).set(f.tab);
    r.field(data::szw::ORDER).set(order);
    r.field(data::szw::TPF).set(f.tpf);
    r.field(data::szw::TPRD).set(f.tprd);
    r.field(data::szw::TMONEY).set("РУБ"_cp);
    r.field(data::szw::TPAY_DATE).set(!f.tpay_date.empty() ? f.tpay_date : day(1, 1, year));
    r.field(data::szw::SUMMAPRD).set(Kopecks{f.summaprd});
    r.field(data::szw::SUMMASTR).set(Kopecks{f.summastr});
    // Only the months that were given get amounts and the flag FL. The others stay as clear() left
    // them, which lets a form have no pay at all.
    for (std::size_t m = 0; m < f.pay.size(); ++m) {
      r.field(data::szw::SUM, static_cast<int>(m) + 1, 1).set(Kopecks{f.pay[m].earned});
      r.field(data::szw::SUM, static_cast<int>(m) + 1, 2).set(Kopecks{f.pay[m].sick});
      r.field(data::szw::FL, static_cast<int>(m) + 1).set(1);
    }
    // An EXPECT and not an ASSERT, because the fatal assertions of the test framework can't be
    // used in a function that returns a value.
    EXPECT_EQ(s.add(), 0) << f.tab;
    return s.recno();
  }

  // A period belongs to the form with the same employee, year and order. orderp numbers the
  // periods within that form, so each period of a form gets its own number.
  void period(int32_t tab, int orderp, DayNumber from, DayNumber to, std::string_view sd3, int order = 1) {
    store::Record& r = file(data::SZS).rec();
    r.clear();
    r.field(data::szs::TAB_NUM).set(tab);
    r.field(data::szs::YEAR).set(G_YEAR);
    r.field(data::szs::ORDER).set(order);
    r.field(data::szs::ORDERP).set(orderp);
    r.field(data::szs::DATE_FROM).set(from);
    r.field(data::szs::DATE_TO).set(to);
    r.field(data::szs::SD3).set(sd3);
    ASSERT_EQ(file(data::SZS).add(), 0);
  }

  // A stored statement with the month letters (UTF-8, up to 12) and a few
  // values of its own.
  void statement(int nv, std::string_view tpf, std::string_view tarif_utf8 = "", int period = -1,
                 int64_t filler = 0) {
    // The marks KP 9, KSZW 99, QUANT 7 and the foreign currency differ from anything the
    // calculation would produce in these tests, so a value that was kept can be told from one that
    // was rebuilt.
    store::Record& r = file(data::RSV).rec();
    r.clear();
    r.field(data::rsv::YEAR).set(G_YEAR);
    r.field(data::rsv::KWART).set(period < 0 ? G_PERIOD : period);
    r.field(data::rsv::NV).set(nv);
    r.field(data::rsv::TPF).set(tpf);
    r.field(data::rsv::VAL).set("ДОЛ"_cp);
    r.field(data::rsv::KP).set(9);
    r.field(data::rsv::KSZW).set(99);
    r.field(data::rsv::ZAD).set(Kopecks{filler});
    r.field(data::rsv::ERROR).set("*");
    // The letters are converted before they are cut up: in CP866 each takes one byte, so substr(m
    // - 1, 1) picks exactly the letter of month m. In UTF-8 it would pick half of one.
    Text tarif = *cp866::from_utf8(tarif_utf8);
    for (int m = 1; m <= 12; ++m) {
      r.field(data::rsv::ZARP, m).set(Kopecks{filler + m});
      r.field(data::rsv::BOL, m).set(Kopecks{filler});
      r.field(data::rsv::QUANT, m).set(7);
      r.field(data::rsv::NACH, m).set(Kopecks{filler * m});
      // Another formula than for NACH, so the two can't be mistaken for each other. With a filler
      // of 5000, month 2 has 10000 in NACH and 10001 in PERECH.
      r.field(data::rsv::PERECH, m).set(Kopecks{filler * m + 1});
      // Months beyond the end of the given letters are stored blank.
      r.field(data::rsv::TARIF, m).set(m <= static_cast<int>(tarif.size()) ? tarif.substr(m - 1, 1) : Text());
    }
    ASSERT_EQ(file(data::RSV).add(), 0);
  }

  // The statements of the working period in number order.
  std::vector<StatementRow> statements(int period = -1) {
    std::vector<StatementRow> out;
    store::File& f = file(data::RSV);
    // The order K2 brings the statements out by number, which is why the tests may take element 0
    // for statement 1.
    EXPECT_EQ(f.set_order(data::rsv::K2), 0);
    while (f.next() == 0) {
      store::Record& r = f.rec();
      // The loop walks the whole file, so statements of other periods and years have to be skipped
      // here.
      if (r.num(data::rsv::YEAR) != G_YEAR || r.num(data::rsv::KWART) != (period < 0 ? G_PERIOD : period)) continue;
      StatementRow s{r.num(data::rsv::NV),
                     r.num(data::rsv::KP),
                     r.num(data::rsv::KSZW),
                     r.kopecks(data::rsv::ZAD).value(),
                     r.day(data::rsv::D_RED),
                     r.text(data::rsv::TPF),
                     r.text(data::rsv::VAL),
                     "",
                     r.text(data::rsv::ERROR),
                     {},
                     {},
                     {},
                     {},
                     {}};
      for (int m = 1; m <= 12; ++m) {
        s.zarp.push_back(r.kopecks(data::rsv::ZARP, m).value());
        s.bol.push_back(r.kopecks(data::rsv::BOL, m).value());
        s.nach.push_back(r.kopecks(data::rsv::NACH, m).value());
        s.perech.push_back(r.kopecks(data::rsv::PERECH, m).value());
        s.quant.push_back(r.num(data::rsv::QUANT, m));
        // The text is brought to one character first. Without that a blank month would add nothing
        // and all later letters would slip one month forward.
        s.tarif += fixed(r.text(data::rsv::TARIF, m), 1);
      }
      out.push_back(s);
    }
    return out;
  }

  // The record is read again by its number, so the test sees what is stored and not what was last
  // in the buffer. It comes back by value and stays as it is when the file reads on.
  store::Record form_record(int64_t recno) {
    EXPECT_EQ(file(data::SZW).get_record(recno), 0);
    return file(data::SZW).rec();
  }

  // Answers the next dialog with these keys, keeping a picture of it.
  void answer(std::initializer_list<key::Code> keys) {
    // The keys that follow belong to the screen pushed here. Answers are used up in the order they
    // were queued, so they must be queued in the order in which the dialogs will appear.
    con.push(screen::ScriptScreen{});
    for (key::Code k : keys) con.key(k);
  }
  // The message of a dialog picture: its rows 9 and 10 (the question of
  // CONFIRM, the message of WARNIN), UTF-8.
  static std::string shown(const screen::Frame& f) {
    auto row = [&](int r) { return cp866::to_utf8(rtrim(ltrim(f.text(r, 11, 60)))); };
    // A question may take both rows (then they read as one line).
    std::string first = row(9), second = row(10);
    // A space is put between the rows only when both hold text, so a message on a single row comes
    // out without a stray blank.
    return first.empty() || second.empty() ? first + second : first + " " + second;
  }
  // The complete list in order of appearance. Comparing it whole also catches a dialog that the
  // test did not expect.
  std::vector<std::string> dialogs() {
    std::vector<std::string> v;
    for (const auto& f : shots) v.push_back(shown(f));
    return v;
  }

  void expect_statements(const std::vector<Expected>& want, const char* what) {
    auto got = statements();
    // The sizes must agree before the loop, which indexes both lists by the same number.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i) {
      const Expected& e = want[i];
      const StatementRow& s = got[i];
      SCOPED_TRACE(std::string(what) + ", statement " + std::to_string(e.nv));
      EXPECT_EQ(s.nv, e.nv);
      EXPECT_EQ(s.tpf, Text(e.tpf));
      EXPECT_EQ(s.kszw, e.kszw);
      EXPECT_EQ(s.kp, e.kp);
      // The stored side always has twelve months, so the short lists of the cases are filled up
      // before they are compared.
      EXPECT_EQ(s.zarp, months(e.zarp));
      EXPECT_EQ(s.bol, months(e.bol));
      EXPECT_EQ(s.nach, months(e.nach));
      EXPECT_EQ(s.quant, e.quant);
    }
  }

  tq::testing::TempDir dir;
  // The console is declared before the screen that refers to it. Members are built in this order
  // and destroyed in the reverse, so the reference is valid for the screen's whole life.
  screen::HeadlessConsole con;
  screen::Screen scr{con};
  std::vector<screen::Frame> shots;
};

// A base of 30 000.00 for the quarter. At 28 % that is 8 400.00, at 20.6 % 6 180.00, and at 20 % 6
// 000.00: these are the sums 840000, 618000 and 600000 that recur below.
const std::vector<Month> kTenThousandAMonth{{1000000, 0}, {1000000, 0}, {1000000, 0}};

struct Scenario {
  const char* name;
  std::string_view regress;         // the enterprise setting
  // None and an empty string differ: an empty string still stores a statement 1, with every month
  // blank.
  std::optional<std::string> flags;  // month letters of a stored statement 1 (UTF-8); none: no statement 1
  std::vector<FormSpec> forms;
  std::vector<Expected> expected;
};

}  // namespace

// Every form's SZW:SUMMAPRD below is the sum worked by hand for its base; a
// form the calculation disagreed with would ask a question the key script
// does not answer, and the test would fail there.
TEST_F(Rassv, GoldenCasesOfTheFirstQuarter2001) {
  // In the first case sick pay is taken off the base: February is 40 000 + 45 000 - 5 000 = 80
  // 000. The accruals of both categories meet in statement 1, January being 11 200.00 + 4 120.00 =
  // 15 320.00 and March 32 757.78 + 12 489.27 = 45 247.05. Statement 2 shows the earnings of its
  // category but no accrual.
  const Scenario cases[] = {
      {"regress, НР and СХ crossing a bracket in March",
       "Р"_cp,
       "РРРРРРРРРРРР",
       {
           // 40 000 -> 28 % = 11 200.00; 80 000 -> 22 400.00; 130 112.50 ->
           // 30 112.50 x 15.8 % = 4 757.775 -> 4 757.78 + 28 000 = 32 757.78
           {1, "НР"_cp, {{4000000, 0}, {4500000, 500000}, {5011250, 0}}, 3275778},
           // 20 000, 40 000, 60 627.50 at 20.6 %: 4 120.00, 8 240.00, 12 489.265 -> 12 489.27
           {2, "СХ"_cp, {{2000000, 0}, {2000000, 0}, {2062750, 0}}, 1248927},
       },
       {
           {1, "НР"_cp, 1, {4000000, 4500000, 5011250}, {0, 500000, 0}, ytd(1532000, 3064000, 4524705)},
           {2, "СХ"_cp, 1, {2000000, 2000000, 2062750}, {}, {}},
       }},
      {"no regress in January: the 2001 row at 28 %, not the 1996 one with its 1 %",
       "Р"_cp,
       "ММММММММММММ",
       {{1, "НР"_cp, kTenThousandAMonth, 840000}},
       {{1, "НР"_cp, 1, {1000000, 1000000, 1000000}, {}, ytd(280000, 560000, 840000)}}},
      {"no statement 1 and no right to regress: statement 1 is made",
       "М"_cp,
       std::nullopt,
       {{1, "НР"_cp, kTenThousandAMonth, 840000}},
       {{1, "НР"_cp, 1, {1000000, 1000000, 1000000}, {}, ytd(280000, 560000, 840000)}}},
      {"ФХ above 600 000: the 5 % row of 2001, not the 2 % row of 2002",
       "Р"_cp,
       "РРРРРРРРРРРР",
       // 250 000 -> 150 000 x 15.8 % + 20 600 = 44 300; 500 000 -> 200 000 x
       // 7.9 % + 52 200 = 68 000; 750 000 -> 150 000 x 5 % + 75 900 = 83 400
       {{1, "ФХ"_cp, {{25000000, 0}, {25000000, 0}, {25000000, 0}}, 8340000}},
       {{1, "ФХ"_cp, 1, {25000000, 25000000, 25000000}, {}, ytd(4430000, 6800000, 8340000)}}},
      {"НРИВ without regress: nothing up to 100 000, 28 % above it",
       "М"_cp,
       "ММММММММММММ",
       // 90 000 -> 0; 180 000 -> 80 000 x 28 % = 22 400; 270 000 -> 47 600
       {{1, "НРИВ"_cp, {{9000000, 0}, {9000000, 0}, {9000000, 0}}, 4760000}},
       {{1, "НРИВ"_cp, 1, {9000000, 9000000, 9000000}, {}, ytd(0, 2240000, 4760000)}}},
      {"НРИВ with regress: the 200 000 step",
       "Р"_cp,
       "РРРРРРРРРРРР",
       // 270 000 -> 70 000 x 15.8 % + 28 000 = 39 060
       {{1, "НРИВ"_cp, {{9000000, 0}, {9000000, 0}, {9000000, 0}}, 3906000}},
       {{1, "НРИВ"_cp, 1, {9000000, 9000000, 9000000}, {}, ytd(0, 2240000, 3906000)}}},
      {"the base of the year before carried on the form",
       "Р"_cp,
       "РРРРРРРРРРРР",
       // 85 000 before: 95 000 -> 26 600; 105 000 -> 5 000 x 15.8 % + 28 000 =
       // 28 790; 115 000 -> 30 370
       {{1, "НР"_cp, kTenThousandAMonth, 3037000, 8500000}},
       {{1, "НР"_cp, 1, {1000000, 1000000, 1000000}, {}, ytd(2660000, 2879000, 3037000)}}},
      {"an employee without insurance number: his accrual counts, his earnings do not",
       "Р"_cp,
       "РРРРРРРРРРРР",
       {{1, "НР"_cp, kTenThousandAMonth, 840000},
        {2, "НР"_cp, {{2000000, 0}, {2000000, 0}, {2000000, 0}}, 1680000, 0, 0}},
       {{1, "НР"_cp, 1, {1000000, 1000000, 1000000}, {}, ytd(840000, 1680000, 2520000)}}},
      {"corrective and cancelling forms are passed over",
       "Р"_cp,
       "РРРРРРРРРРРР",
       {{1, "НР"_cp, kTenThousandAMonth, 840000},
        {2, "НР"_cp, kTenThousandAMonth, 0, 0, 1, "КОРР"_cp},
        {3, "НР"_cp, kTenThousandAMonth, 0, 0, 1, "ОТМН"_cp}},
       {{1, "НР"_cp, 1, {1000000, 1000000, 1000000}, {}, ytd(280000, 560000, 840000)}}},
      {"aircrew: a statement of its own at 14 % of the whole base",
       "Р"_cp,
       "РРРРРРРРРРРР",
       {{1, "НР"_cp, kTenThousandAMonth, 840000}, {2, "АВИА"_cp, {{1000000, 0}, {1000000, 0}}, 0}},
       {{1, "НР"_cp, 1, {1000000, 1000000, 1000000}, {}, ytd(280000, 560000, 840000)},
        {2, "АВИА"_cp, 1, {1000000, 1000000}, {}, ytd(140000, 280000, 280000)}}},
      {"aircrew on the tariff of 1999: 42 %; the uninsured one's base stays where it was",
       "Р"_cp,
       "РРРРРРРРРРРР",
       {{1, "НР"_cp, kTenThousandAMonth, 840000},
        {2, "АВИА"_cp, {{1000000, 0}, {1000000, 0}}, 0, 0, 1, "ИСХД"_cp, day(1, 1, 1999)},
        {3, "АВИА"_cp, {{1000000, 0}}, 0, 500000, 0}},
       // 10 000 and 20 000 at 42 %, and 5 000 at 14 % each month for the second
       {{1, "НР"_cp, 1, {1000000, 1000000, 1000000}, {}, ytd(280000, 560000, 840000)},
        {2, "АВИА"_cp, 1, {1000000, 1000000}, {}, ytd(420000 + 70000, 840000 + 70000, 840000 + 70000)}}},
  };
  for (const Scenario& c : cases) {
    // Every case starts from empty files. The framework has already run SetUp once, so each round
    // closes that set, deletes it and opens a new one; the last set is closed by the framework.
    TearDown();
    std::filesystem::remove_all(std::filesystem::path(dir.path()) / "zarplata");
    SetUp();
    // Must come after SetUp, which puts the setting back to its default.
    G_REGRESS = Text(c.regress);
    // The stored statement 1 has another category than most cases expect, so a category that comes
    // out right was taken from the forms and not left over.
    if (c.flags) statement(1, "СХ"_cp, *c.flags);
    for (const FormSpec& f : c.forms) form(f);
    EXPECT_NO_THROW(RASSV()) << c.name << ": a question that the case does not expect";
    EXPECT_TRUE(con.script_done()) << c.name;
    expect_statements(c.expected, c.name);
  }
}

// Checks what survives a recalculation. Statement 1 keeps its letters, arrears, transfers and
// error mark but gets new category, currency, sums and counts; the statements after it are made
// anew from the forms.
TEST_F(Rassv, StatementOneIsRebuiltAndTheOthersGoFirst) {
  // Statement 1 of another category with its own arrears, transfers and
  // letters; statement 2 already holds the category statement 1 takes.
  statement(1, "СХ"_cp, "МММРРРРРРРРР", -1, 5000);
  statement(2, "НР"_cp);
  // No form has this category, so the statement must be gone afterwards: of the three stored ones,
  // two come back.
  statement(3, "ИП"_cp);
  statement(1, "НР"_cp, "", 6);  // another period stays as it is
  form({1, "НР"_cp, kTenThousandAMonth, 840000});
  // 618000 is 20.6 % of 30 000.00, the right sum for this category, so no question comes up that
  // the test would have to answer.
  form({2, "СХ"_cp, kTenThousandAMonth, 618000});
  RASSV();
  auto got = statements();
  ASSERT_EQ(got.size(), 2u);
  const StatementRow& one = got[0];
  EXPECT_EQ(one.tpf, "НР"_cp);
  EXPECT_EQ(one.val, "РУБ"_cp);  // the currency of the form
  EXPECT_EQ(one.tarif, "МММРРРРРРРРР"_cp);
  EXPECT_EQ(one.zad, 5000);
  // These are the filler values 5000 * m + 1 of the stored statement, carried over unchanged.
  EXPECT_EQ(one.perech, (std::vector<int64_t>{5001, 10001, 15001, 20001, 25001, 30001, 35001, 40001, 45001, 50001,
                                             55001, 60001}));
  EXPECT_EQ(one.error, "*");
  EXPECT_EQ(one.d_red, day(15, 4, 2001));
  EXPECT_EQ(one.kszw, 1);
  EXPECT_EQ(one.zarp, months({1000000, 1000000, 1000000}));
  // The stored sick pay was 5000 in every month. The zeros show that the array was rebuilt and not
  // added to.
  EXPECT_EQ(one.bol, months({}));
  // "М" in the first three months: 28 % and 20.6 % of the whole base.
  EXPECT_EQ(one.nach, ytd(280000 + 206000, 560000 + 412000, 840000 + 618000));
  const StatementRow& two = got[1];
  EXPECT_EQ(two.nv, 2);
  EXPECT_EQ(two.tpf, "СХ"_cp);
  EXPECT_EQ(two.val, "РУБ"_cp);
  EXPECT_EQ(two.d_red, day(15, 4, 2001));
  // The accrual of this category is already contained in that of statement 1 above.
  EXPECT_EQ(two.nach, months({}));
  // The letters are kept in statement 1 only; here all twelve months are blank.
  EXPECT_EQ(two.tarif, Text(12, ' '));
  ASSERT_EQ(statements(6).size(), 1u);
  EXPECT_EQ(statements(6)[0].kszw, 99);
}

TEST_F(Rassv, PacksOfTwoHundredForms) {
  // The two counts on either side of the step. The number of packs is n / 200 + 1 in whole
  // numbers: 199 gives 1, and exactly 200 already gives 2.
  for (int n : {199, 200}) {
    TearDown();
    std::filesystem::remove_all(std::filesystem::path(dir.path()) / "zarplata");
    SetUp();
    // All the employees and forms go into one unit of work, which has to be committed before
    // RASSV() starts to read them.
    store::Work w;
    ASSERT_EQ(w.begin({&file(data::WRK), &file(data::SZW)}), 0);
    // Each form earns 1.00, and 28 % of that is 28 kopecks. Storing that sum keeps the calculation
    // from asking about two hundred forms.
    for (int tab = 1; tab <= n; ++tab) form({tab, "НР"_cp, {{100, 0}}, 28});
    ASSERT_EQ(w.commit(), 0);
    RASSV();
    auto got = statements();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kszw, n);
    EXPECT_EQ(got[0].kp, n / 200 + 1) << n;
    EXPECT_EQ(got[0].zarp[0], 100 * n);
  }
}

// A month's leave days are divided by the length of that month and rounded to whole persons, a
// half going up. 19/28 and 14/28 become 1, while 10/30 and 13/28 become 0.
TEST_F(Rassv, LeaveDaysBecomeHeadCounts) {
  struct Leave {
    int32_t tab;
    DayNumber from, to;
    std::string_view sd3;
    // The order of the form that the period belongs to. The forms of this test have order 1, so a
    // period with order 2 must not be counted.
    int order = 1;
  };
  struct Case {
    const char* name;
    std::vector<Leave> leave;
    std::vector<int64_t> quant;
  };
  const Case cases[] = {
      {"maternity leave 10.02-10.04: 19/28, 31/31, 10/30",
       {{1, day(10, 2, 2001), day(10, 4, 2001), "ДЕКРЕТ"_cp}},
       {0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"14 days of February are half a person, rounded up",
       {{1, day(1, 2, 2001), day(14, 2, 2001), "ДЕТИ"_cp}},
       {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"13 days are not", {{1, day(1, 2, 2001), day(13, 2, 2001), "ДЕТИ"_cp}}, months({})},
      {"two employees on leave all March, one of them uninsured",
       {{1, day(1, 3, 2001), day(31, 3, 2001), "ДЕКРЕТ"_cp}, {2, day(1, 3, 2001), day(31, 3, 2001), "ДЕТИ"_cp}},
       {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"a leave running on through the year",
       {{1, day(16, 11, 2001), day(31, 12, 2001), "ДЕТИ"_cp}},
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1}},
      {"other kinds of period and another form's periods do not count",
       {{1, day(1, 1, 2001), day(31, 3, 2001), "АДМДНИ"_cp}, {1, day(1, 1, 2001), day(31, 3, 2001), "ДЕКРЕТ"_cp, 2}},
       months({})},
  };
  for (const Case& c : cases) {
    TearDown();
    std::filesystem::remove_all(std::filesystem::path(dir.path()) / "zarplata");
    SetUp();
    form({1, "НР"_cp, kTenThousandAMonth, 840000});
    // The second employee has neither pay nor an insurance number, yet his leave is counted: the
    // case with two people on leave expects 2 in March.
    form({2, "НР"_cp, {}, 0, 0, 0});
    int p = 0;
    // The periods are numbered from 1 in the order of the list, so no two periods of a case share
    // a number.
    for (const Leave& l : c.leave) period(l.tab, ++p, l.from, l.to, l.sd3, l.order);
    RASSV();
    auto got = statements();
    ASSERT_EQ(got.size(), 1u) << c.name;
    EXPECT_EQ(got[0].quant, c.quant) << c.name;
  }
}

TEST_F(Rassv, LeavePeriodWithoutDatesIsReportedAndLeftOut) {
  form({7, "НР"_cp, kTenThousandAMonth, 840000});
  period(7, 1, DayNumber{}, day(10, 3, 2001), "ДЕТИ"_cp);
  // A complete period after the faulty one. It still has to be counted, so the message must not
  // end the reading of the leave.
  period(7, 2, day(1, 2, 2001), day(28, 2, 2001), "ДЕТИ"_cp);
  answer({key::Right, key::Enter});  // whatever the answer, the period is left out
  RASSV();
  EXPECT_TRUE(con.script_done());
  EXPECT_EQ(dialogs(), std::vector<std::string>{"У таб.N~ 7 стаж за 5 кв. 2001 года неверный - исправьте!"});
  // February is covered in full, 28/28. The period without a start date adds nothing, not even in
  // March, where its end date lies.
  EXPECT_EQ(statements()[0].quant, (std::vector<int64_t>{0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// Three forms whose SZW:SUMMAPRD is wrong (the right one is 8 400.00).
TEST_F(Rassv, WrongYearSumsAreCorrectedAsTheUserAnswers) {
  // Each element of answers is the reply to one dialog, so its length is also the number of
  // questions the case must bring up.
  struct Case {
    const char* name;
    std::vector<std::vector<key::Code>> answers;
    std::vector<int64_t> summaprd;  // kopecks
  };
  // Which forms are corrected depends on where the replies come. After Возврат the first form
  // keeps its 0, and the Да given to the second question corrects the second and third. Нет ends
  // the questions without a correction, and Esc acts like Возврат.
  const Case cases[] = {
      {"Да: this one and all later ones without asking", {{key::Enter}}, {840000, 840000, 840000}},
      {"Нет: none", {{key::Right, key::Enter}}, {0, 12345, 0}},
      {"Возврат: not this one, ask again", {{key::Right, key::Right, key::Enter}, {key::Enter}}, {0, 840000, 840000}},
      {"Esc, then Нет", {{key::Esc}, {key::Right, key::Enter}}, {0, 12345, 0}},
  };
  for (const Case& c : cases) {
    TearDown();
    std::filesystem::remove_all(std::filesystem::path(dir.path()) / "zarplata");
    SetUp();
    shots.clear();
    G_REGRESS = Text("М"_cp);
    std::vector<int64_t> recnos;
    const std::string_view names[] = {"ПЕТРОВ"_cp, "СИДОРОВ"_cp, "КУЗНЕЦОВ"_cp};
    // The middle sum is wrong but not zero. 12345 coming back unchanged shows that a refused
    // correction leaves the stored value alone.
    const int64_t stored[] = {0, 12345, 0};
    for (int i = 0; i < 3; ++i) {
      employee(i + 1, 10000000000LL + i, names[i]);
      // The employee was added just before with a surname of his own, so form() must not add him a
      // second time.
      recnos.push_back(form({i + 1, "НР"_cp, kTenThousandAMonth, stored[i]}, 0, -1, 1, false));
    }
    for (const auto& keys : c.answers) {
      con.push(screen::ScriptScreen{});
      for (key::Code k : keys) con.key(k);
    }
    RASSV();
    EXPECT_TRUE(con.script_done()) << c.name;
    // One picture for each answer: no question beyond the expected ones, and none missing. The
    // check is fatal because the next line reads the first picture.
    ASSERT_EQ(shots.size(), c.answers.size()) << c.name;
    EXPECT_EQ(shown(shots[0]), "Сумма начислено в СЗВ-3 по ПЕТРОВ не верна. Прописать всем верную?") << c.name;
    if (shots.size() > 1) {
      EXPECT_NE(shown(shots[1]).find("СИДОРОВ"), std::string::npos) << c.name;
    }
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(form_record(recnos[i]).kopecks(data::szw::SUMMAPRD).value(), c.summaprd[i]) << c.name << " " << i;
    // The statement is the same whatever the answers.
    EXPECT_EQ(statements()[0].nach, ytd(840000, 1680000, 2520000)) << c.name;
  }
}

TEST_F(Rassv, NothingToCalculateChangesNothing) {
  // Each case has forms that can't give statement 1 a line of its own. The calculation must then
  // stop with one message and leave the stored statements standing.
  struct Case {
    const char* name;
    std::vector<FormSpec> forms;
  };
  const Case cases[] = {
      {"no forms", {}},
      {"only corrective and cancelling forms",
       {{1, "НР"_cp, kTenThousandAMonth, 0, 0, 1, "КОРР"_cp}, {2, "НР"_cp, kTenThousandAMonth, 0, 0, 1, "ОТМН"_cp}}},
      {"only aircrew", {{1, "АВИА"_cp, kTenThousandAMonth}}},
      {"only employees without insurance numbers", {{1, "НР"_cp, kTenThousandAMonth, 0, 0, 0}}},
  };
  for (const Case& c : cases) {
    TearDown();
    std::filesystem::remove_all(std::filesystem::path(dir.path()) / "zarplata");
    SetUp();
    shots.clear();
    statement(1, "СХ"_cp, "РРР", -1, 100);
    statement(2, "ИП"_cp);
    for (const FormSpec& f : c.forms) form(f);
    // A form of another period does not count either.
    form({9, "НР"_cp, kTenThousandAMonth}, 0, 6);
    // Taken after all the stored data is in place and before the run, to be compared with what is
    // there afterwards.
    auto before = statements();
    answer({key::Enter});
    RASSV();
    EXPECT_TRUE(con.script_done()) << c.name;
    // The list is exact. The uninsured employee's form has a stored sum of 0 that does not fit his
    // pay, and even so no question about it may come before this message.
    EXPECT_EQ(dialogs(), std::vector<std::string>{"Нет данных для расчета!"}) << c.name;
    auto after = statements();
    ASSERT_EQ(after.size(), before.size()) << c.name;
    for (std::size_t i = 0; i < after.size(); ++i) {
      EXPECT_EQ(after[i].tpf, before[i].tpf) << c.name;
      EXPECT_EQ(after[i].zarp, before[i].zarp) << c.name;
      EXPECT_EQ(after[i].nach, before[i].nach) << c.name;
    }
  }
}

TEST_F(Rassv, MissingEmployeeIsReportedAndCountsWithoutEarnings) {
  form({1, "НР"_cp, kTenThousandAMonth, 840000});
  // reg -1 leaves out the employee record, so the form points to an employee who does not exist.
  form({9, "НР"_cp, kTenThousandAMonth, 840000, 0, -1});
  answer({key::Enter});
  RASSV();
  EXPECT_TRUE(con.script_done());
  EXPECT_EQ(dialogs(), std::vector<std::string>{"Потерянная запись по Таб.N~9"});
  auto got = statements();
  ASSERT_EQ(got.size(), 1u);
  // The form without an employee is neither counted nor added to the earnings, but its accrual
  // stays in: January is twice 2 800.00, or 5 600.00.
  EXPECT_EQ(got[0].kszw, 1);
  EXPECT_EQ(got[0].zarp, months({1000000, 1000000, 1000000}));
  EXPECT_EQ(got[0].nach, ytd(560000, 1120000, 1680000));
}

TEST(RassvCohort, SuffixByBirthYearAndSex) {
  struct Case {
    std::string_view bday, pol, suffix;
  };
  // Only the year and the sex count. Men born up to 1952 and women up to 1956 get 52, later births
  // up to 1966 get 53, and those from 1967 on get 67. A zero day and month do not spoil the year.
  // A missing year gives 67, and a blank sex with 1950 gives 53.
  const Case cases[] = {
      {"12/03/1952", "М"_cp, "52"}, {"12/03/1953", "М"_cp, "53"}, {"31/12/1956", "Ж"_cp, "52"},
      {"01/01/1957", "Ж"_cp, "53"}, {"01/01/1966", "Ж"_cp, "53"}, {"31/12/1966", "М"_cp, "53"},
      {"01/01/1967", "Ж"_cp, "67"}, {"00/00/1950", "М"_cp, "52"}, {"          ", "М"_cp, "67"},
      {"00/00/0000", "Ж"_cp, "67"}, {"12/03/1950", " ", "53"},     {"12/03/1950", "Ж"_cp, "52"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(earnings::cohort_suffix(c.bday, c.pol), c.suffix) << c.bday << " " << cp866::to_utf8(c.pol);
  // The first two letters are kept and the suffix is put after them, so НРИВ loses its ending. A
  // category of one letter is filled up with a space to keep the suffix in the third place.
  EXPECT_EQ(earnings::cohort_category("НРИВ"_cp, "01/01/1960", "Ж"_cp), "НР53"_cp);
  EXPECT_EQ(earnings::cohort_category("Н"_cp, "01/01/1990", "Ж"_cp), "Н 67"_cp);
}

TEST_F(Rassv, Year2002GivesEveryCategoryItsCohort) {
  // Set before the forms are stored, since form() takes both the year of the record and its
  // default pay date from here.
  G_YEAR = 2002;
  con.set_wall_time({15, 4, 2002, 10, 0, 0, 0});
  struct Person {
    int32_t tab;
    std::string_view tprd, bday, pol, now;
  };
  // The fourth person already has his cohort category. He is counted among the forms without a
  // tariff but gets no message about a correction, which leaves four messages for five people.
  const Person people[] = {
      {1, "НР"_cp, "01/05/1950", "М"_cp, "НР52"_cp},   {2, "НРИВ"_cp, "01/05/1955", "Ж"_cp, "НР52"_cp},
      {3, "НР"_cp, "01/01/1966", "Ж"_cp, "НР53"_cp},   {4, "НР67"_cp, "01/05/1970", "М"_cp, "НР67"_cp},
      {5, "СХ"_cp, "          ", "Ж"_cp, "СХ67"_cp},
  };
  std::vector<int64_t> recnos;
  for (const Person& p : people) {
    employee(p.tab, 10000000000LL + p.tab, "ИВАНОВ"_cp, p.bday, p.pol);
    recnos.push_back(form({p.tab, p.tprd, kTenThousandAMonth}, 0, -1, 1, false));
  }
  // The cohort categories have no rows: four boxes and the question first.
  for (int i = 0; i < 4 + 1 + 4; ++i) answer({key::Enter});
  RASSV();
  EXPECT_TRUE(con.script_done());
  EXPECT_EQ(dialogs(), (std::vector<std::string>{"Нет тарифа для категории НР52 (форм: 2)",
                                                 "Нет тарифа для категории НР53 (форм: 1)",
                                                 "Нет тарифа для категории НР67 (форм: 1)",
                                                 "Нет тарифа для категории СХ67 (форм: 1)",
                                                 "Продолжить расчет без тарифа этих категорий?",
                                                 "Исправляю катег.плательщика Таб.N~1 ИВАНОВ",
                                                 "Исправляю катег.плательщика Таб.N~2 ИВАНОВ",
                                                 "Исправляю катег.плательщика Таб.N~3 ИВАНОВ",
                                                 "Исправляю катег.плательщика Таб.N~5 ИВАНОВ"}));
  for (std::size_t i = 0; i < recnos.size(); ++i)
    EXPECT_EQ(form_record(recnos[i]).text(data::szw::TPRD), Text(people[i].now)) << i;
  // Statements by the first two letters; the classifier has no rows for the
  // cohort categories, so nothing is accrued and nothing is found wrong.
  auto got = statements();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].tpf, "НР"_cp);
  // НР52, НР53 and НР67 share their first two letters, so their four forms come together in one
  // statement.
  EXPECT_EQ(got[0].kszw, 4);
  EXPECT_EQ(got[1].tpf, "СХ"_cp);
  EXPECT_EQ(got[0].nach, months({}));
}

// 2002, the built-in classifier: a woman born in 1960 gets НР53, which has
// no tariff row.  The category is named before anything is written; "Нет"
// (or Esc) leaves everything as it was, "Да" goes on without ever offering to
// put 0.00 over the stored sum.  With an НР53 row nothing is asked and the
// form's wrong sum is corrected from that row.
TEST_F(Rassv, CategoryWithoutTariffIsNamedBeforeAnythingIsWritten) {
  struct Case {
    const char* name;
    // Whether the classifier gets a tariff row for НР53 before the run. With it the list of
    // missing tariffs and the question about going on must not appear.
    bool nr53_row;
    std::vector<std::vector<key::Code>> answers;
    std::vector<std::string> dialogs;
    const char* tprd;     // the form's category afterwards
    int64_t summaprd;     // kopecks
    // False means that the old statement has to be found as it was, with its category and
    // earnings.
    bool statements_rebuilt;
  };
  const std::string no_row = "Нет тарифа для категории НР53 (форм: 1)";
  const std::string go_on = "Продолжить расчет без тарифа этих категорий?";
  const std::string cohort = "Исправляю катег.плательщика Таб.N~1 ИВАНОВА";
  const std::string wrong = "Сумма начислено в СЗВ-3 по ИВАНОВА не верна. Прописать всем верную?";  // on two rows
  const Case cases[] = {
      {"Нет: nothing changes", false, {{key::Enter}, {key::Right, key::Enter}}, {no_row, go_on}, "НР", 980000, false},
      {"Esc: nothing changes", false, {{key::Enter}, {key::Esc}}, {no_row, go_on}, "НР", 980000, false},
      {"Да: the cohort, the stored sum kept", false, {{key::Enter}, {key::Enter}, {key::Enter}},
       {no_row, go_on, cohort}, "НР53", 980000, true},
      {"an НР53 row of 20 %: no list, the sum from it", true, {{key::Enter}, {key::Enter}}, {cohort, wrong}, "НР53",
       600000, true},
  };
  for (const Case& c : cases) {
    TearDown();
    std::filesystem::remove_all(std::filesystem::path(dir.path()) / "zarplata");
    SetUp();
    G_YEAR = 2002;
    G_REGRESS = Text("М"_cp);
    con.set_wall_time({15, 4, 2002, 10, 0, 0, 0});
    shots.clear();
    if (c.nr53_row) {
      // Rows of class 24 are the ones the tariff table is made of. The rate is in hundredths of a
      // percent, so 2000 means 20 %, and the row is valid from the first day of the year
      // calculated.
      store::Record& r = file(data::CLZ).rec();
      r.clear();
      r.field(data::clz::CLASS).set(24);
      r.field(data::clz::CODE).set(90);
      r.field(data::clz::SHNAME).set("НР53"_cp);
      r.field(data::clz::OKLAD).set(2000);
      r.field(data::clz::DATE_RED).set(day(1, 1, 2002));
      ASSERT_EQ(file(data::CLZ).add(), 0);
    }
    statement(1, "СХ"_cp, "", -1, 100);
    employee(1, 10000000001LL, "ИВАНОВА"_cp, "01/02/1960", "Ж"_cp);
    // 30 000.00 of earnings; 9 800.00 stored as the year's sum.
    const int64_t recno = form({1, "НР"_cp, kTenThousandAMonth, 980000}, 0, -1, 1, false);
    auto before = statements();
    for (const auto& keys : c.answers) {
      con.push(screen::ScriptScreen{});
      for (key::Code k : keys) con.key(k);
    }
    RASSV();
    EXPECT_TRUE(con.script_done()) << c.name;
    EXPECT_EQ(dialogs(), c.dialogs) << c.name;
    store::Record f = form_record(recno);
    EXPECT_EQ(f.text(data::szw::TPRD), *cp866::from_utf8(c.tprd)) << c.name;
    EXPECT_EQ(f.kopecks(data::szw::SUMMAPRD).value(), c.summaprd) << c.name;
    auto after = statements();
    ASSERT_EQ(after.size(), 1u) << c.name;
    // The statement counts as untouched when both its category and its earnings are the old ones.
    // The old category СХ differs from the НР of the form, so a rebuild can't go unnoticed.
    EXPECT_EQ(after[0].tpf == before[0].tpf && after[0].zarp == before[0].zarp, !c.statements_rebuilt) << c.name;
    if (c.statements_rebuilt) {
      EXPECT_EQ(after[0].tpf, "НР"_cp) << c.name;
      // With the row, 20 % of 10 000.00 is 2 000.00 for January and 6 000.00 by March. Without a
      // row the accrual stays zero.
      EXPECT_EQ(after[0].nach, c.nr53_row ? ytd(200000, 400000, 600000) : months({})) << c.name;
    }
    // The lock of the period must be given back on every way out, whether the user stopped the
    // calculation or let it finish.
    EXPECT_FALSE(std::filesystem::exists(statement_lock_path(G_PERIOD, G_YEAR))) << c.name;
  }
}

TEST_F(Rassv, FailedWriteRollsTheWholeCalculationBack) {
  // 2002: both forms of the employee become НР67, which the form key allows
  // only once; the second write fails after the first has been made.
  G_YEAR = 2002;
  // The same failure with both replies to the error box: Enter lets RASSV() return, Esc ends the
  // program by throwing ProgramExit. The files must come out the same either way.
  for (bool quit : {false, true}) {
    TearDown();
    std::filesystem::remove_all(std::filesystem::path(dir.path()) / "zarplata");
    SetUp();
    // The year has to be set again in each round, because SetUp puts 2001 back.
    G_YEAR = 2002;
    shots.clear();
    statement(1, "СХ"_cp, "РРР", -1, 100);
    statement(2, "ИП"_cp);
    // The default birth date of 1970 leads to cohort 67, and НР and НРИВ share their first two
    // letters. That makes both forms end up as НР67.
    employee(1, 10000000001LL);
    int64_t first = form({1, "НР"_cp, kTenThousandAMonth}, 0, -1, 1, false);
    int64_t second = form({1, "НРИВ"_cp, kTenThousandAMonth}, 0, -1, 2, false);
    auto before = statements();
    answer({key::Enter});  // no tariff of НР67
    answer({key::Enter});  // go on without it
    answer({key::Enter});
    answer({key::Enter});
    answer({quit ? key::Esc : key::Enter});
    if (quit) {
      EXPECT_THROW(RASSV(), ProgramExit);
    } else {
      RASSV();
    }
    EXPECT_TRUE(con.script_done());
    // The error box is the fifth and last picture; the check is fatal because shots[4] is read
    // next.
    ASSERT_EQ(shots.size(), 5u);
    EXPECT_NE(cp866::to_utf8(shots[4].text(12, 17, 48)).find("'CREATES DUPLICATE KEY на исправлении катег.пла'"),
              std::string::npos)
        << cp866::to_utf8(shots[4].text(12, 17, 48));
    // This write had succeeded before the second one failed. Finding the old category here shows
    // that it was undone too.
    EXPECT_EQ(form_record(first).text(data::szw::TPRD), "НР"_cp);
    EXPECT_EQ(form_record(second).text(data::szw::TPRD), "НРИВ"_cp);
    auto after = statements();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
      EXPECT_EQ(after[i].tpf, before[i].tpf);
      EXPECT_EQ(after[i].zarp, before[i].zarp);
    }
    // The lock must be gone even when the exception carried control out of RASSV().
    EXPECT_FALSE(std::filesystem::exists(statement_lock_path(G_PERIOD, G_YEAR)));
  }
}

TEST_F(Rassv, BusyPeriodLockStopsTheCalculation) {
  form({1, "НР"_cp, kTenThousandAMonth, 840000});
  std::string lock = statement_lock_path(5, 2001);
  // The lock name is made of the period and the year, 5 and 2001 here, so calculations of
  // different periods do not block each other.
  EXPECT_EQ(std::filesystem::path(lock).filename().string(), "rsv52001.txt");
  RecordLock held;
  // The test takes the lock itself and so plays the part of another user who is working on the
  // same period.
  ASSERT_EQ(held.take(earnings::statement_lock_name(5, 2001)), 0);
  answer({key::Enter});
  RASSV();
  // Released before the second run below, which has to succeed and has no scripted answer for a
  // busy message.
  held.release();
  EXPECT_EQ(dialogs(), std::vector<std::string>{"Запись занята, нажмите любую клавишу"});
  // The run that was turned away must not have written anything.
  EXPECT_TRUE(statements().empty());
  RASSV();
  EXPECT_EQ(statements().size(), 1u);
  // The file disappears with the release of the lock; one left lying would look like a period
  // still in use.
  EXPECT_FALSE(std::filesystem::exists(lock));
}

TEST(RassvTariff, SearchInclusiveWithEndDateCorrection) {
  std::vector<earnings::Tariff> rows;
  for (const data::BuiltinRow& r : data::builtin_rows())
    if (r.cls == 24)
      rows.push_back({r.code, Text(rtrim(r.shname)), money::Rate{r.oklad}, Kopecks{r.doplata}, r.date(),
                      money::roubles(r.gran), money::Rate{}, Kopecks{}});
  earnings::TariffTable t(rows);
  struct Case {
    std::string_view category;
    DayNumber date;
    int64_t bound;  // kopecks
    DayNumber end;  // none: no end date
    int code;  // 0: none
  };
  const DayNumber jan01 = day(1, 1, 2001), dec30 = day(30, 12, 2001);
  // The bound picks the highest step not above it: 99 999.99 still gives row 13 and 100 000.00
  // gives row 34. An end date turns down a row that starts after it and goes back to the row
  // before, provided that row has the same category; otherwise nothing is found.
  const Case cases[] = {
      {"НР"_cp, jan01, 0, {}, 13},                    // inclusive on the date: not row 1 of 1996
      {"НР"_cp, day(31, 12, 2000), 0, {}, 1},
      {"НР"_cp, jan01, 9999999, {}, 13},              // 99 999.99
      {"НР"_cp, jan01, 10000000, {}, 34},             // 100 000.00 exactly: the step
      {"НР"_cp, dec30, 70000000, {}, 36},
      {"ФХ"_cp, dec30, 70000000, {}, 41},             // without the end date: the 2002 row
      {"ФХ"_cp, dec30, 70000000, dec30, 40},          // with it: the 2001 row
      {"ФХ"_cp, day(30, 12, 2002), 70000000, day(30, 12, 2002), 41},
      {"нр"_cp, jan01, 0, {}, 13},                    // compared upper-cased, as the key does
      {"НР52"_cp, day(1, 1, 2002), 0, {}, 0},         // no rows of the cohort category
      {"НР"_cp, jan01, -1, {}, 0},                    // below every step
      {"АВИА"_cp, jan01, 0, day(1, 1, 2000), 27},     // the row before, of the same category
      {"АВИА"_cp, day(1, 1, 1999), 0, day(1, 1, 1995), 0},  // none before it of this category
  };
  for (const Case& c : cases) {
    const earnings::Tariff* r = t.find(c.category, c.date, Kopecks{c.bound}, c.end);
    // No row is shown as code 0, so that found and missing rows are compared in the same way.
    EXPECT_EQ(r ? r->code : 0, c.code) << cp866::to_utf8(c.category) << " " << c.bound;
  }
  // In the order by date: the first row at or after, the last row before.
  EXPECT_EQ(t.next_by_date("АВИА"_cp, jan01, Kopecks{})->code, 33);
  // A row that starts on the very date asked for counts as at or after it.
  EXPECT_EQ(t.next_by_date("АВИА"_cp, day(1, 1, 1999), Kopecks{})->code, 27);
  EXPECT_EQ(t.next_by_date("АВИА"_cp, day(2, 1, 2001), Kopecks{})->code, 29);  // АВОВ follows
  EXPECT_EQ(t.before_by_date("АВИА"_cp, jan01, Kopecks{})->code, 27);
  // Nothing in the table sorts after this category, so the search runs off the end and returns a
  // null pointer.
  EXPECT_EQ(t.next_by_date("ЯЯ"_cp, jan01, Kopecks{}), nullptr);
  // A row of the category by a date, whatever its bound: НРЕД starts on
  // 31 July 1998; НР53 has none; НР sorts before НР53 and НРЕД after it.
  EXPECT_FALSE(t.has_row("НРЕД"_cp, day(30, 7, 1998)));
  EXPECT_TRUE(t.has_row("НРЕД"_cp, day(31, 7, 1998)));
  // Categories are matched without regard to case here too, and the first day of a row is
  // included.
  EXPECT_TRUE(t.has_row("нр"_cp, day(1, 1, 1996)));
  EXPECT_FALSE(t.has_row("НР53"_cp, day(30, 12, 2002)));
  EXPECT_FALSE(t.has_row("ЯЯ"_cp, day(30, 12, 2002)));
}

TEST(RassvTariff, YearSumsAgreeWithTheMonthByMonthAccrual) {
  // This test needs no console or statements, so it works on a classifier file of its own instead
  // of the fixture.
  store::File clz(data::CLZ);
  tq::testing::TempDir d;
  ASSERT_EQ(clz.create(d.path() + "/CLA_ZARP"), 0);
  for (const data::BuiltinRow& r : data::builtin_rows()) {
    clz.rec().clear();
    data::apply_builtin_row(clz.rec(), r);
    // Row 34 is the 100 000 step of НР. Giving it an accumulative part lets the test below check
    // s_nak for that step.
    if (r.cls == 24 && r.code == 34) clz.rec().field(data::clz::NAK).set(money::Rate{600});  // 6 % accumulative part
    ASSERT_EQ(clz.add(), 0);
  }
  // Puts a known text into the record buffer. Loading reads through the same file, and a caller
  // may be in the middle of filling this buffer.
  clz.rec().clear();
  clz.rec().field(data::clz::NAME).set("БУФЕР"_cp);
  earnings::TariffTable t;
  ASSERT_EQ(t.load(clz), 0);
  EXPECT_EQ(clz.rec().text(data::clz::NAME), "БУФЕР"_cp);  // the buffer is left as it was
  EXPECT_EQ(t.rows().size(), 84u);
  // НР, base 130 112.50: 32 757.78 with regress, 28 % of the whole without.
  auto with = earnings::year_sums(t, "НР"_cp, 2001, Kopecks{13011250}, true);
  // The first 100 000 gives 28 000.00, and the 30 112.50 above it gives 4 757.78 at 15.8 %.
  EXPECT_EQ(with.summaprd.value(), 3275778);
  EXPECT_EQ(with.s_nak.value(), 180675);  // 30 112.50 x 6 % = 1 806.75
  // 130 112.50 x 28 % = 36 431.50: without regress the step at 100 000 is not applied to this
  // category.
  EXPECT_EQ(earnings::year_sums(t, "НР"_cp, 2001, Kopecks{13011250}, false).summaprd.value(), 3643150);
  // НРОВ without regress above 100 000: the 100 000 step at 28 %.
  EXPECT_EQ(earnings::year_sums(t, "НРОВ"_cp, 2001, Kopecks{13011250}, false).summaprd.value(), 843150);
  // Exactly 100 000.00 reaches the step, but nothing lies above it, so the accrual is zero.
  EXPECT_EQ(earnings::year_sums(t, "НРОВ"_cp, 2001, Kopecks{10000000}, false).summaprd.value(), 0);
  // Without a tariff the result carries no row. A caller can tell this from an accrual that is
  // truly zero.
  EXPECT_EQ(earnings::year_sums(t, "НР52"_cp, 2002, Kopecks{13011250}, true).row, nullptr);
}

// Another workstation saves a form while the calculation waits at its
// question: the save goes through at once, the statement counts it, and a
// sum is corrected only from the amounts it is written beside.  ПЕТРОВ's
// stored sum is right when the calculation reads his form; the other
// workstation doubles his January while СИДОРОВ's question is shown (or, in
// the last case, adds a third employee's form, which the 2002 rewrite then
// gives its cohort after the question, told after the commit).
TEST_F(Rassv, SaveOnAnotherWorkstationDuringTheQuestionIsCounted) {
  struct Case {
    const char* name;
    int year;
    std::vector<key::Code> answer;   // to СИДОРОВ's question
    int64_t petrov, sidorov;         // SZW:SUMMAPRD afterwards, kopecks
    std::vector<int64_t> nach;       // statement 1, kopecks
    std::vector<std::string> after;  // dialogs after the question
    bool adds = false;               // the other workstation adds a form instead
  };
  const std::string changed = "Сумма СЗВ-3 не исправлена (форма изменена): ПЕТРОВ";
  // 2001: 28 % of 30 000, 50 000, 70 000; 2002 (НР53 at 20 %): 20 %.
  const Case cases[] = {
      {"Да: both from the amounts as saved", 2001, {key::Enter}, 1120000, 840000, ytd(840000, 1400000, 1960000), {}},
      {"Нет: neither", 2001, {key::Right, key::Enter}, 840000, 0, ytd(840000, 1400000, 1960000), {}},
      {"Возврат: ПЕТРОВ nobody was asked about is named after the commit",
       2001,
       {key::Right, key::Right, key::Enter},
       840000,
       0,
       ytd(840000, 1400000, 1960000),
       {changed}},
      {"2002: the cohort rewrite does not hold the files during the question",
       2002,
       {key::Enter},
       800000,
       600000,
       ytd(600000, 1000000, 1400000),
       {}},
      {"2002: a form added meanwhile is rewritten and counted",
       2002,
       {key::Enter},
       600000,
       600000,
       ytd(600000, 1200000, 1800000),
       {"Исправляю катег.плательщика Таб.N~3 КУЗНЕЦОВА"},
       true},
  };
  for (const Case& c : cases) {
    TearDown();
    std::filesystem::remove_all(std::filesystem::path(dir.path()) / "zarplata");
    SetUp();
    G_YEAR = c.year;
    G_REGRESS = Text("М"_cp);
    con.set_wall_time({15, 4, c.year, 10, 0, 0, 0});
    // With this row the 2002 cases have a tariff, so neither the list of missing categories nor
    // its question comes before the dialogs counted below.
    if (c.year == 2002) {
      store::Record& r = file(data::CLZ).rec();
      r.clear();
      r.field(data::clz::CLASS).set(24);
      r.field(data::clz::CODE).set(90);
      r.field(data::clz::SHNAME).set("НР53"_cp);
      r.field(data::clz::OKLAD).set(2000);
      r.field(data::clz::DATE_RED).set(day(1, 1, 2002));
      ASSERT_EQ(file(data::CLZ).add(), 0);
    }
    employee(1, 10000000001LL, "ПЕТРОВ"_cp, "01/02/1960", "Ж"_cp);
    employee(2, 10000000002LL, "СИДОРОВ"_cp, "01/02/1960", "Ж"_cp);
    // 20 % or 28 % of 30 000.00. The first form is stored with its right sum, so the only question
    // at this stage is about the second, which has 0.
    const int64_t right = c.year == 2002 ? 600000 : 840000;
    const int64_t petrov = form({1, "НР"_cp, kTenThousandAMonth, right}, 0, -1, 1, false);
    const int64_t sidorov = form({2, "НР"_cp, kTenThousandAMonth, 0}, 0, -1, 1, false);

    // The other workstation, a process of its own: when told, it doubles
    // ПЕТРОВ's January (or adds КУЗНЕЦОВА with her form) and reports how its
    // save went, waiting at most 100 ms.
    const std::string forms_path = file(data::SZW).path(), employees_path = file(data::WRK).path();
    // Closed before the fork so that the two processes do not share open files. The child opens
    // its own, and the parent opens the set again afterwards.
    for (const store::Layout* l : kFiles) data_file(*l).close();
    // One pipe tells the child to start, the other brings back the result of its save. Each
    // message is a single byte.
    int to_child[2], to_parent[2];
    ASSERT_EQ(pipe(to_child), 0);
    ASSERT_EQ(pipe(to_parent), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // A short wait turns files that are held during the question into a failed save, which the
      // parent sees as a result other than 0.
      store::set_busy_timeout(100);
      store::File other(data::SZW), people(data::WRK);
      char b = 0;
      // The files are opened first, then the child blocks until the parent writes its byte. Exit
      // code 2 means that it never got as far as saving.
      if (other.open_shared(forms_path) != 0 || people.open_shared(employees_path) != 0 ||
          read(to_child[0], &b, 1) != 1)
        _exit(2);
      int rc = 0;
      if (c.adds) {
        store::Record& e = people.rec();
        e.clear();
        e.field(data::wrk::TAB_NUMB).set(3);
        e.field(data::wrk::REGNOMER).set(int64_t{10000000003});
        e.field(data::wrk::FIO1).set("КУЗНЕЦОВА"_cp);
        e.field(data::wrk::BDAY).set("01/02/1960");
        e.field(data::wrk::POL).set("Ж"_cp);
        rc = people.add();
        store::Record& f = other.rec();
        // The new form is a copy of the second employee's, given the number and the right sum of
        // the third, so it raises no question of its own.
        if (rc == 0 && (rc = other.get_record(sidorov)) == 0) {
          f.field(data::szw::TAB_NUM).set(3);
          f.field(data::szw::SUMMAPRD).set(Kopecks{600000});
          rc = other.add();
        }
      } else if ((rc = other.get_record(petrov)) == 0) {
        other.rec().field(data::szw::SUM, 1, 1).set(Kopecks{2000000});
        rc = other.put();
      }
      b = static_cast<char>(rc);
      // _exit ends the child without running the destructors and exit handlers it inherited from
      // the test process.
      _exit(write(to_parent[1], &b, 1) == 1 ? 0 : 3);
    }
    for (const store::Layout* l : kFiles) G_OPENFILES2(*l);
    // -1 means that no report has come yet. The screen handler also uses it to start the other
    // workstation just once.
    int saved = -1;
    shots.clear();
    // This takes the place of the handler from SetUp, so it has to collect the pictures itself for
    // dialogs() to work.
    con.on_screen([&](const screen::Frame& f) {
      shots.push_back(f);
      if (saved >= 0 || shown(f).find("СИДОРОВ не верна") == std::string::npos) return;
      char b = 1;
      // The handler waits for the child's reply before it returns, so the save is over before the
      // scripted answer to the question is used.
      if (write(to_child[1], &b, 1) == 1 && read(to_parent[0], &b, 1) == 1) saved = b;
    });
    // In 2002 both forms get their cohort category first, and each of these messages needs its key
    // before the question comes.
    const int cohorts = c.year == 2002 ? 2 : 0;
    for (int i = 0; i < cohorts; ++i) answer({key::Enter});
    con.push(screen::ScriptScreen{});
    for (key::Code k : c.answer) con.key(k);
    for (std::size_t i = 0; i < c.after.size(); ++i) answer({key::Enter});
    RASSV();
    int status = 0;
    // Collects the child and its exit code. Without this the process would stay behind and a
    // failure in it would go unnoticed.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    for (int fd : {to_child[0], to_child[1], to_parent[0], to_parent[1]}) close(fd);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name;
    EXPECT_TRUE(con.script_done()) << c.name;
    EXPECT_EQ(saved, 0) << c.name << ": the other workstation's save";
    auto got = dialogs();
    // Checked first, because the next line steps past the cohort messages and the question to
    // reach the dialogs that follow.
    ASSERT_EQ(got.size(), cohorts + 1 + c.after.size()) << c.name;
    EXPECT_EQ(std::vector<std::string>(got.begin() + cohorts + 1, got.end()), c.after) << c.name;
    EXPECT_EQ(form_record(petrov).kopecks(data::szw::SUMMAPRD).value(), c.petrov) << c.name;
    EXPECT_EQ(form_record(sidorov).kopecks(data::szw::SUMMAPRD).value(), c.sidorov) << c.name;
    // The January saved by the other process must still be there: the calculation may correct the
    // sum of the form but not write back the amounts it had read earlier.
    EXPECT_EQ(form_record(petrov).kopecks(data::szw::SUM, 1, 1).value(), c.adds ? 1000000 : 2000000) << c.name;
    auto st = statements();
    ASSERT_EQ(st.size(), 1u) << c.name;
    // The form added during the question is counted, so the statement is made from the forms as
    // they stood after the answer.
    EXPECT_EQ(st[0].kszw, c.adds ? 3 : 2) << c.name;
    if (c.year == 2002) {  // every form, the added one too, has its cohort
      store::File& f = file(data::SZW);
      ASSERT_EQ(f.set_records(), 0);
      while (f.next() == 0) EXPECT_EQ(f.rec().text(data::szw::TPRD), "НР53"_cp) << c.name;
    }
    EXPECT_EQ(st[0].zarp, c.adds ? months({3000000, 3000000, 3000000}) : months({3000000, 2000000, 2000000}))
        << c.name;
    // In the case with the added form, three people at 10 000 a month and 20 % give 6 000.00, 12
    // 000.00 and 18 000.00.
    EXPECT_EQ(st[0].nach, c.nach) << c.name;
  }
}
