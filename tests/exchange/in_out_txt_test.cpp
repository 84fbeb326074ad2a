// The export and the import over the data files: the golden files byte for
// byte, every field of every layout round-tripping, the refusal reasons, a
// merge of the same files twice, and Esc in a merge.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "exchange/exchange_base.h"
#include "exchange/exchange_fixture.h"
#include "exchange/exchange_window.h"
#include "exchange/in_txt.h"
#include "exchange/out_txt.h"

using namespace tq;
using namespace tq::exchange;

namespace {

// Exports the five data files of a base to fixed-width text files, imports them again and compares
// dumps of the base taken before and after. The cases share one fixture: it fills the base, runs
// the export or import against a named exchange directory, and then reads the result from dumps,
// record counts and the lists in_txt.txt and out_txt.txt. Where a case reloads an emptied base,
// the dump must be taken before empty_all, as nothing else is left to compare with. Random records
// probe the column tables; lines spoilt at known offsets probe the refusals.
std::vector<std::string> texts(std::initializer_list<std::string_view> l) { return {l.begin(), l.end()}; }

class ExchangeFiles : public tq::testing::ExchangeBase {
 protected:
  // One record goes into each of the five data files, so an export of this base writes one line to
  // every text file. The line counts of 1 in the last case rest on that.
  void add_fixture() {
    add_record(data::WRK, tq::testing::fixture_worker);
    add_record(data::ANK, tq::testing::fixture_anket);
    add_record(data::SZW, tq::testing::fixture_szw1);
    add_record(data::SZS, tq::testing::fixture_szw1s);
    add_record(data::SZL, tq::testing::fixture_szw1l);
  }
  ExportResult export_to(std::string_view sub, int16_t year = 0) {
    ExportOptions o;
    o.dir = exchange_dir(sub);
    o.year = year;
    return export_files(o, nullptr);
  }
  // The random round trip alone sets `whole`, for a base it has just emptied. The other cases
  // leave it false, including the golden one, which also loads into an empty base.
  ImportResult import_from(std::string_view sub, bool whole = false) {
    ImportOptions o;
    o.dir = exchange_dir(sub);
    o.whole = whole;
    return import_files(o, nullptr);
  }
};

TEST_F(ExchangeFiles, ExportEqualsTheGoldenFilesAndLoadsBackIntoAnEmptyBase) {
  add_fixture();
  ExportResult e = export_to("output");
  ASSERT_EQ(e.outcome, ExportOutcome::Completed) << cp866::to_utf8(e.error);
  EXPECT_EQ(e.refused, 0);
  for (const char* name : {"worker.txt", "anket.txt", "szw1.txt", "szw1s.txt", "szw1l.txt"})
    EXPECT_EQ(read_file(native_dir("output") + "/" + name), tq::testing::exchange_golden(name)) << name;

  const auto before = dump_all();
  empty_all();
  ImportResult i = import_from("output");
  ASSERT_EQ(i.outcome, ImportOutcome::Completed) << cp866::to_utf8(i.error);
  EXPECT_EQ(i.listed, 0);
  EXPECT_EQ(dump_all(), before);
}

// An older installation: upper-case names, LF alone, no extension columns,
// the minus first.
TEST_F(ExchangeFiles, LoadsAnOlderInstallationsFiles) {
  // Drops the closing CR LF before cutting to `width`, so the pair cannot survive when the line is
  // no longer than the width, then ends the line with LF. One record per golden file is assumed,
  // since anything past `width` is lost.
  auto old = [](std::string golden, std::size_t width) {
    golden = golden.substr(0, golden.size() - 2).substr(0, width);
    return golden + "\n";
  };
  std::string szw = old(tq::testing::exchange_golden("szw1.txt"), 497);
  // Both replacements are exactly as long as what they overwrite (6 and 14 characters); a shorter
  // one would shift the columns behind it and spoil the rest of the line.
  szw.replace(82, 6, " 95.50");
  szw.replace(109, 14, "-        15.20");
  put_file("input", "WORKER.TXT", old(tq::testing::exchange_golden("worker.txt"), 202));
  put_file("input", "ANKET.TXT", old(tq::testing::exchange_golden("anket.txt"), 783));
  put_file("input", "SZW1.TXT", szw);
  put_file("input", "SZW1S.TXT", old(tq::testing::exchange_golden("szw1s.txt"), 140));
  ImportResult i = import_from("input");
  EXPECT_EQ(i.outcome, ImportOutcome::Completed);
  // szw1l.txt was not put into the directory, so its count stays 0. A missing file does not stop
  // the load and is not counted in `errors`; it only gets a line in the list.
  EXPECT_EQ(i.lines, (std::array<int64_t, 5>{1, 1, 1, 1, 0}));
  EXPECT_EQ(i.errors, (std::array<int64_t, 5>{0, 0, 0, 0, 0}));
  // Entry 0 of the list is its heading, so the first refusal is at index 1.
  EXPECT_EQ(list_lines("in_txt.txt").at(1), "szw1l.txt строка 0 таб.N~0: файл не найден"_cp);

  store::Record w(data::WRK), f(data::SZW);
  tq::testing::fixture_worker(w);
  EXPECT_TRUE(dump(data::WRK).at(0).starts_with(std::string(w.bytes().begin(), w.bytes().end())));
  tq::testing::fixture_szw1(f);
  // These two fields are the only expected differences from the fixture: 95.50 is stored as 9550,
  // and S_NAK comes back zero. The amount written with its minus in front must therefore read as
  // the fixture's own value.
  f.set(data::szw::TPAYSTR, 9550);
  f.set(data::szw::S_NAK, int64_t{0});
  EXPECT_EQ(dump(data::SZW).at(0), std::string(f.bytes().begin(), f.bytes().end()) + "|");
}

// Random values within what each column holds, for every column of every
// file: a field the tables do not carry, or carry wrongly, comes back other.
class RandomFill {
 public:
  explicit RandomFill(unsigned seed) : rng_(seed) {}

  // The callers pass the same record buffer again and again, so it is cleared first; the fields of
  // skipped columns then stay cleared instead of keeping the previous record's values. Key fields
  // get random values too, and the caller must set them afterwards.
  void fill(const Table& t, store::Record& r) {
    r.clear();
    for (const Column& c : t.columns) {
      if (c.kind == Kind::Blank || (c.flags & kHashWhenWide)) continue;
      const store::Field& f = c.field.decl();
      switch (c.kind) {
        case Kind::Text: r.field(c.field, c.i, c.j).set(text(f.len)); break;
        case Kind::Memo: r.set_memo(text(f.len)); break;
        case Kind::AsStored: {
          // Ten characters and the terminating zero. A day of at most 28 exists in every month,
          // and day or month may also be 00.
          char b[11];
          std::snprintf(b, sizeof b, "%02d/%02d/%04d", pick(0, 28), pick(0, 12), pick(1900, 2050));
          r.field(c.field, c.i, c.j).set(std::string_view(b, 10));
          break;
        }
        case Kind::Date:
          // About one date in four is the default DayNumber, so the empty date makes the round
          // trip as well.
          r.field(c.field, c.i, c.j).set(pick(0, 3) == 0 ? DayNumber{} : DayNumber{pick(36000, 91000)});
          break;
        default: r.field(c.field, c.i, c.j).set(number(c, f)); break;
      }
    }
  }
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

 private:
  // The length runs from 0 to `len`, so empty and full fields both occur. No byte is below 0x20,
  // which keeps CR and LF out of the text, where they would split the line.
  Text text(int len) {
    Text s;
    int n = pick(0, len);
    for (int k = 0; k < n; ++k) {
      int ch = pick(0x20, 0xFE);
      if (ch == 0x7F) ch = 'x';
      s.push_back(static_cast<char>(ch));
    }
    return s;
  }
  int64_t number(const Column& c, const store::Field& f) {
    // The widest value the column holds, then the type's bound.
    int digits = c.kind == Kind::Signed ? 12 : c.width - 1 - (c.decimals ? 1 : 0);
    if (c.kind == Kind::Number || c.kind == Kind::Right || c.kind == Kind::RightBZ) digits = c.width - 1;
    int64_t hi = 1;
    // At least one digit is assumed, because a column of width 1 would otherwise give 0 digits and
    // a range holding nothing but zero.
    for (int k = 0; k < std::max(digits, 1); ++k) hi *= 10;
    hi -= 1;
    if (c.width == 1) hi = 9;
    // The minus costs one digit: with `hi` 999 the division truncates to -99, which is again three
    // characters.
    int64_t lo = -hi / 10;
    if (c.kind == Kind::Fixed) {  // the minus takes a position of its own
      lo = 0;
      // For width 6 the loop runs three times: -1 becomes -1000, and adding 1 gives -999, written
      // -9.99. Below width 5 a Fixed column gets no negative values.
      if (c.width >= 5) {
        lo = -1;
        for (int k = 0; k < c.width - 3; ++k) lo *= 10;
        lo += 1;
      }
    }
    // The column may be wider than the stored type, and a value beyond the type could not come
    // back equal. For Decimal the field length is the number of digits: length 3 gives -999 to
    // 999.
    switch (f.type) {
      case store::Type::Byte: hi = std::min<int64_t>(hi, 255), lo = 0; break;
      case store::Type::Short: hi = std::min<int64_t>(hi, 32767), lo = std::max<int64_t>(lo, -32768); break;
      case store::Type::Long: hi = std::min<int64_t>(hi, 2147483647), lo = std::max<int64_t>(lo, -2147483647); break;
      case store::Type::Decimal: {
        int64_t top = 1;
        for (int k = 0; k < f.len; ++k) top *= 10;
        hi = std::min(hi, top - 1), lo = std::max(lo, 1 - top);
        break;
      }
      default: break;
    }
    // The distribution requires lo <= hi. It holds because every branch above leaves `lo` at zero
    // or below and `hi` at zero or above.
    return std::uniform_int_distribution<int64_t>(lo, hi)(rng_);
  }
  std::mt19937 rng_;
};

TEST_F(ExchangeFiles, EveryFieldOfEveryLayoutRoundTrips) {
  RandomFill rnd(20260101);
  std::set<int64_t> regs;
  for (int32_t tab = 1; tab <= 30; ++tab) {
    store::Record& w = wrk().rec();
    rnd.fill(worker_table(), w);
    // Keys are set after the fill, since random ones could collide or leave a questionnaire, form,
    // period or entry without its parent.
    w.set(data::wrk::TAB_NUMB, tab);
    int64_t reg = w.num(data::wrk::REGNOMER);
    // The import refuses an insurance number that is already in the base, so a repeated random one
    // becomes 0. Zero may occur many times.
    if (!regs.insert(reg).second) w.set(data::wrk::REGNOMER, int64_t{0});
    ASSERT_EQ(wrk().add(), 0);
    store::File& a = data_file(data::ANK);
    rnd.fill(anket_table(), a.rec());
    a.rec().set(data::ank::TAB_NUMB, tab);
    a.rec().set(data::ank::TBDAY, "X");  // never an empty questionnaire
    ASSERT_EQ(a.add(), 0);
    for (int form = 1; form <= 2; ++form) {
      store::File& f = data_file(data::SZW);
      rnd.fill(szw1_table(), f.rec());
      f.rec().set(data::szw::TAB_NUM, tab);
      // Form 1 belongs to 2000 and form 2 to 2001. The periods and entries below repeat the same
      // number, year and order, which is how they find their form.
      f.rec().set(data::szw::YEAR, 1999 + form);
      f.rec().set(data::szw::ORDER, form);
      ASSERT_EQ(f.add(), 0);
      for (int p = 1; p <= 2; ++p) {
        store::File& s = data_file(data::SZS);
        rnd.fill(szw1s_table(), s.rec());
        s.rec().set(data::szs::TAB_NUM, tab);
        s.rec().set(data::szs::YEAR, 1999 + form);
        s.rec().set(data::szs::ORDER, form);
        s.rec().set(data::szs::ORDERP, p);
        ASSERT_EQ(s.add(), 0);
        store::File& l = data_file(data::SZL);
        rnd.fill(szw1l_table(), l.rec());
        l.rec().set(data::szl::TAB_NUM, tab);
        l.rec().set(data::szl::YEAR, 1999 + form);
        l.rec().set(data::szl::ORDER, form);
        l.rec().set(data::szl::ORDERP, p);
        l.rec().set(data::szl::ORDERN, 1);
        ASSERT_EQ(l.add(), 0);
      }
    }
  }
  const auto before = dump_all();
  ExportResult e = export_to("output");
  ASSERT_EQ(e.outcome, ExportOutcome::Completed);
  // A refusal here means that RandomFill made a value its column cannot hold, so look at the
  // ranges in number() before suspecting the import.
  ASSERT_EQ(e.refused, 0);
  empty_all();
  ImportResult i = import_from("output", true);
  ASSERT_EQ(i.outcome, ImportOutcome::Completed) << i.listed;
  EXPECT_EQ(dump_all(), before);
}

// Each reason a line is refused for, with what the base keeps.
TEST_F(ExchangeFiles, RefusesEachLineForItsReason) {
  // In the base: employee 5 (insurance number 123) with his questionnaire and
  // a form of 2001 period 1; employee 7 with a form of 2001 period 1.
  add_employee(1, 5, "ПЕТРОВ"_cp, 123);
  add_questionnaire(5);
  add_form(5, 1, 2001, 1, 1, 1);
  add_employee(1, 7, "СИДОРОВ"_cp);
  add_form(7, 1, 2001, 1, 1, 0);

  store::Record w(data::WRK), a(data::ANK), f(data::SZW), s(data::SZS), l(data::SZL);
  // Each helper resets its shared record from the fixture before setting keys, so nothing set for
  // one line leaks into the next and every other field is valid.
  auto worker = [&](int32_t tab, int64_t reg) {
    tq::testing::fixture_worker(w);
    w.set(data::wrk::TAB_NUMB, tab);
    w.set(data::wrk::REGNOMER, reg);
    return line_of(worker_table(), w) + "\r\n";
  };
  auto anket = [&](int32_t tab) {
    tq::testing::fixture_anket(a);
    a.set(data::ank::TAB_NUMB, tab);
    return line_of(anket_table(), a) + "\r\n";
  };
  auto form = [&](int32_t tab, int kwart, int order) {
    tq::testing::fixture_szw1(f);
    f.set(data::szw::TAB_NUM, tab);
    f.set(data::szw::KWART, kwart);
    f.set(data::szw::ORDER, order);
    return line_of(szw1_table(), f) + "\r\n";
  };
  auto period = [&](int32_t tab, int order, int orderp) {
    tq::testing::fixture_szw1s(s);
    s.set(data::szs::TAB_NUM, tab);
    s.set(data::szs::ORDER, order);
    s.set(data::szs::ORDERP, orderp);
    return line_of(szw1s_table(), s) + "\r\n";
  };
  auto entry = [&](int32_t tab, int order, int orderp) {
    tq::testing::fixture_szw1l(l);
    l.set(data::szl::TAB_NUM, tab);
    l.set(data::szl::ORDER, order);
    l.set(data::szl::ORDERP, orderp);
    return line_of(szw1l_table(), l) + "\r\n";
  };
  std::string bad_form = form(6, 1, 2);
  // Offsets count from 0 and the list counts columns from 1: offset 48 is reported as column 49,
  // and offset 29 below as column 30.
  bad_form.replace(48, 11, "31/02/2002 ");
  std::string bad_period = period(6, 1, 2);
  bad_period.replace(29, 11, "99/99/9999 ");

  put_file("input", "worker.txt", worker(5, 0) + worker(6, 123) + worker(8, 0) + worker(6, 0) + "\r\n" +
                                      "*" + worker(9, 0).substr(1));
  put_file("input", "anket.txt", anket(5) + anket(6) + anket(9));
  put_file("input", "szw1.txt", form(5, 2, 1) + form(9, 1, 1) + form(7, 2, 1) + form(6, 1, 1) + bad_form);
  // The third argument of form() and the second of period() are the form's order. Order 2 was
  // refused with bad_form, so its period reports a form not loaded; order 3 was in no file, so its
  // period reports no form.
  put_file("input", "szw1s.txt", period(5, 1, 1) + period(6, 2, 1) + period(6, 3, 1) + period(6, 1, 1) + bad_period);
  // The same distinction one level down: period 2 was refused as bad_period, period 5 does not
  // exist, and period 1 takes its entry.
  put_file("input", "szw1l.txt", entry(6, 1, 2) + entry(6, 1, 5) + entry(6, 1, 1));
  const auto base5 = counts(5), base7 = counts(7);

  ImportResult i = import_from("input");
  ASSERT_EQ(i.outcome, ImportOutcome::Completed) << cp866::to_utf8(i.error);
  const std::vector<std::string> want = texts({
      "Не загружены записи из каталога \\zarplata\\input"_cp,
      "worker.txt строка 1 таб.N~5: такой табельный номер уже есть"_cp,
      "worker.txt строка 2 таб.N~6: такой страховой номер уже есть"_cp,
      "worker.txt строка 5 таб.N~0: пустая строка"_cp,
      "worker.txt строка 6 таб.N~9: в колонке 1 не пробел"_cp,
      "anket.txt строка 1 таб.N~5: сотрудник не загружен"_cp,
      "anket.txt строка 3 таб.N~9: нет сотрудника"_cp,
      "szw1.txt строка 1 таб.N~5: сотрудник не загружен"_cp,
      "szw1.txt строка 2 таб.N~9: нет сотрудника"_cp,
      "szw1.txt строка 3 таб.N~7: номер формы занят формой другого периода"_cp,
      "szw1.txt строка 5 таб.N~6: неверное значение в колонке 49"_cp,
      "szw1s.txt строка 1 таб.N~5: сотрудник не загружен"_cp,
      "szw1s.txt строка 2 таб.N~6: форма не загружена"_cp,
      "szw1s.txt строка 3 таб.N~6: нет формы"_cp,
      "szw1s.txt строка 5 таб.N~6: неверное значение в колонке 30"_cp,
      "szw1l.txt строка 1 таб.N~6: период не загружен"_cp,
      "szw1l.txt строка 2 таб.N~6: нет периода"_cp,
      "Всего не загружено: 16"_cp,
  });
  EXPECT_EQ(list_lines("in_txt.txt"), want);
  // Employee 6 is refused for his insurance number, then loads without it.
  EXPECT_EQ(i.lines, (std::array<int64_t, 5>{5, 3, 5, 5, 3}));
  // worker.txt has four lines in the list but three errors, and six lines but a count of five: the
  // blank line is listed and counted in neither. The total of 16 is the number of listed lines,
  // 4+2+4+4+2.
  EXPECT_EQ(i.errors, (std::array<int64_t, 5>{3, 2, 4, 4, 2}));
  EXPECT_EQ(counts(5), base5);
  EXPECT_EQ(counts(7), base7);
  EXPECT_EQ(counts(6), (std::vector<int>{1, 1, 1, 1, 1}));
  EXPECT_EQ(counts(8), (std::vector<int>{1, 0, 0, 0, 0}));
}

TEST_F(ExchangeFiles, MergingTheSameFilesTwiceRefusesEverythingWithoutKeyWaits) {
  add_fixture();
  add_employee(2, 18, "ИВАНОВ"_cp);
  add_form(18, 2, 2002, 3, 1, 2);
  ASSERT_EQ(export_to("input").outcome, ExportOutcome::Completed);
  const auto before = dump_all();
  con.key(key::Enter);  // the closing text's key
  EXPECT_EQ(IN_TXT("input"), ImportOutcome::Completed);
  // One key taken in the whole run shows that none of the eleven refusals stopped to wait for the
  // user.
  EXPECT_EQ(con.keys_taken(), 1);
  EXPECT_EQ(dump_all(), before);
  std::vector<std::string> lines = list_lines("in_txt.txt");
  EXPECT_EQ(lines.back(), "Всего не загружено: 11"_cp);
  // Heading, eleven refusals and the total make 13.
  EXPECT_EQ(lines.size(), 13u);
}

// Esc in a merge keeps what was loaded, but only employees that are whole.
TEST_F(ExchangeFiles, EscInAMergeKeepsOnlyWholeEmployees) {
  for (int32_t tab = 1; tab <= 400; ++tab) {
    add_employee(1, tab, "ФАМИЛИЯ"_cp);
    if (tab % 2 == 0) add_form(tab, 1, 2002, 1, 1, 1);
  }
  ASSERT_EQ(export_to("input").outcome, ExportOutcome::Completed);
  const auto source = dump_all();
  empty_all();
  // Esc is queued before the load begins, so it is found at the first look at the keyboard. The
  // two Enters must be consumed as well, which keys_taken checks.
  con.keys({key::Esc, key::Enter, key::Enter});
  EXPECT_EQ(IN_TXT("input"), ImportOutcome::Stopped);
  EXPECT_EQ(con.keys_taken(), 3);
  int employees = 0;
  for (int32_t tab = 1; tab <= 400; ++tab) {
    std::vector<int> c = counts(tab);
    // An employee is either absent with nothing left under his number, or present with everything
    // the source had: even numbers have a form, a period and an entry, odd ones the employee
    // record alone.
    if (c[0] == 0) {
      EXPECT_EQ(c, (std::vector<int>{0, 0, 0, 0, 0})) << tab;
      continue;
    }
    ++employees;
    EXPECT_EQ(c, (tab % 2 == 0 ? std::vector<int>{1, 0, 1, 1, 1} : std::vector<int>{1, 0, 0, 0, 0})) << tab;
  }
  // The stop has to fall inside the load; with none or all 400 loaded, the loop above would prove
  // nothing about a partial merge.
  EXPECT_GT(employees, 0);
  EXPECT_LT(employees, 400);
  EXPECT_NE(list_lines("in_txt.txt").size(), 0u);
}

TEST_F(ExchangeFiles, ExportRefusesRecordsWhoseValuesDoNotFitAndLeavesOutTheirOwn) {
  add_fixture();
  store::File& f = data_file(data::SZW);
  f.rec().clear();
  f.rec().set(data::szw::TAB_NUM, 17);
  f.rec().set(data::szw::YEAR, 2002);
  // An order of 120 is the value that does not fit its column, and the form is refused for it.
  f.rec().set(data::szw::ORDER, 120);
  ASSERT_EQ(f.add(), 0);
  store::File& s = data_file(data::SZS);
  s.rec().clear();
  s.rec().set(data::szs::TAB_NUM, 17);
  s.rec().set(data::szs::YEAR, 2002);
  s.rec().set(data::szs::ORDER, 120);
  s.rec().set(data::szs::ORDERP, 1);
  ASSERT_EQ(s.add(), 0);
  ExportResult e = export_to("output");
  EXPECT_EQ(e.outcome, ExportOutcome::Completed);
  EXPECT_EQ(e.refused, 2);
  EXPECT_EQ(e.lines, (std::array<int64_t, 5>{1, 1, 1, 1, 1}));
  const std::vector<std::string> want = texts({
      "Не выгружены записи в каталог \\zarplata\\output"_cp,
      "szw1.txt строка 0 таб.N~17: значение не помещается в колонку 27"_cp,
      "szw1s.txt строка 0 таб.N~17: форма не выгружена"_cp,
      "Всего не выгружено: 2"_cp,
  });
  EXPECT_EQ(list_lines("out_txt.txt"), want);
}

}  // namespace
