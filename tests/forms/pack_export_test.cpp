// The export engine over small data directories: questionnaire packs split
// by the documents per pack with the diskette question between them, form
// packs grouped by category and privileged service, the old numbering, the
// forms' pack numbers, refused settings, a drive that is not there and the
// abort, each leaving no half-written pack.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/text.h"
#include "data/catalogue.h"
#include "data/pack_lines.h"
#include "forms/pack_export.h"
#include "shell/globals.h"
#include "shell/paths.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "store/csv_line.h"
#include "store/work.h"
#include "support/employer_base.h"
#include "support/process.h"

namespace fs = std::filesystem;
using namespace tq;
namespace wrk = tq::data::wrk;
namespace szw = tq::data::szw;
namespace szs = tq::data::szs;
using money::Kopecks;

namespace {

class Export : public ::testing::Test {
 protected:
  static constexpr const store::Layout* kFiles[] = {&data::WRK, &data::ANK, &data::SZW, &data::SZS, &data::SZL,
                                                    &data::RSV};
  void SetUp() override {
    tq::testing::open_employer_base(dir.path(), kFiles);
    drive_a = fs::path(dir.path()) / "diskette";
    fs::create_directories(drive_a);
    setenv("TQ_DRIVE_A", drive_a.c_str(), 1);
    unsetenv("TQ_DRIVE_B");
  }
  void TearDown() override {
    forms::release_line_maps();
    for (const store::Layout* l : kFiles) data_file(*l).close();
    unsetenv("TQ_DRIVE_A");
    G_REGNUM = 0;
  }
  int64_t employee(int tab, int64_t regnomer, int dept = 1) {
    store::File& w = data_file(data::WRK);
    w.rec().clear();
    w.rec().set(wrk::TAB_NUMB, tab);
    w.rec().set(wrk::OTDEL, dept);
    w.rec().set(wrk::FIO1, "ИВАНОВ"_cp);
    w.rec().set(wrk::POL, "М"_cp);
    w.rec().field(wrk::REGNOMER).set(regnomer);
    EXPECT_EQ(w.add(), 0);
    return w.recno();
  }
  int64_t form(int tab, int year, int period, const char* tprd, bool privileged, int64_t npach = 0,
               const char* tpf = "ИСХД") {
    store::File& f = data_file(data::SZW);
    f.rec().clear();
    f.rec().set(szw::TAB_NUM, tab);
    f.rec().set(szw::YEAR, year);
    f.rec().set(szw::KWART, period);
    f.rec().set(szw::TPF, std::string_view(*cp866::from_utf8(tpf)));
    f.rec().set(szw::TPRD, std::string_view(*cp866::from_utf8(tprd)));
    f.rec().set(szw::NPACH, npach);
    f.rec().field(szw::SUM, 1, 1).set(Kopecks{100000});
    f.rec().field(szw::FL, 1).set(1);
    EXPECT_EQ(f.add(), 0);
    const int64_t recno = f.recno();
    if (privileged) {
      store::File& p = data_file(data::SZS);
      p.rec().clear();
      p.rec().set(szs::TAB_NUM, tab);
      p.rec().set(szs::YEAR, year);
      p.rec().set(szs::ORDERP, 1);
      p.rec().set(szs::UT, "РКС"_cp);
      EXPECT_EQ(p.add(), 0);
    }
    return recno;
  }
  // Line 4's count and the document lines of a pack file.
  static std::pair<int64_t, int64_t> counts(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string bytes = s.str();
    int64_t lines = 0, declared = -1;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
      std::size_t e = bytes.find("\r\n", pos);
      if (e == std::string::npos) break;
      auto split = store::csv::split(std::string_view(bytes).substr(pos, e - pos));
      ++lines;
      if (lines == 4) declared = std::stoll(split.cells[3].value);
      if (lines > 4 && (split.cells[0].value == "АНКТ"_cp || split.cells[0].value == "ИНДС"_cp)) ++declared_docs;
      pos = e + 2;
    }
    int64_t docs = declared_docs;
    declared_docs = 0;
    return {declared, docs};
  }
  static inline int64_t declared_docs = 0;
  static std::vector<std::string> files_in(const fs::path& d) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(d)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  tq::testing::TempDir dir;
  fs::path drive_a;
};

TEST_F(Export, QuestionnairesInPacksWithTheDisketteQuestion) {
  {
    store::Work w;  // one commit for the lot
    ASSERT_EQ(w.begin({&data_file(data::WRK)}), 0);
    for (int i = 1; i <= 450; ++i) employee(i, 0);
    ASSERT_EQ(w.commit(), 0);
  }
  employee(999, 11223344595);  // has an insurance number: not a questionnaire
  struct Case { char drive; int questions; fs::path where; };
  const Case cases[] = {{'A', 2, drive_a}, {' ', 0, fs::path(dir.path()) / "pfr"}};
  for (const Case& c : cases) {
    forms::ExportSettings s;
    s.drive = c.drive;
    s.first_pack = 7;
    s.per_pack = 200;
    int questions = 0;
    forms::ExportHooks h;
    h.next_diskette = [&] { return ++questions, true; };
    auto r = forms::export_questionnaires(s, false, h);
    ASSERT_FALSE(r.failed);
    ASSERT_EQ(r.packs.size(), 3u);
    EXPECT_EQ(questions, c.questions);
    const int64_t want[] = {200, 200, 50};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(r.packs[i].number, 7 + i);
      EXPECT_EQ(fs::path(r.packs[i].path), c.where / data::pack::file_name(12345, 7 + i));
      auto [declared, docs] = counts(r.packs[i].path);
      EXPECT_EQ(declared, want[i]);
      EXPECT_EQ(docs, want[i]);
      store::File map(data::OUT);
      ASSERT_EQ(map.open_shared(r.packs[i].line_map), 0);
      EXPECT_EQ(map.count(), want[i]);
      map.set_records();
      ASSERT_EQ(map.next(), 0);
      EXPECT_EQ(map.rec().num(data::out::STR), 5);
      map.close();
    }
    // No temporary file is left.
    for (const auto& name : files_in(c.where)) EXPECT_TRUE(data::pack::parse_file_name(name)) << name;
  }
}

TEST_F(Export, ALineMapInUseElsewhereTakesTheNextNumber) {
  employee(1, 0);
  const std::string map = (fs::path(dir.path()) / "zarplata" / "report" / "00001").string();
  fs::create_directories(fs::path(map).parent_path());
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  if (child == 0) {
    // Another workstation holds the line map of pack 1.
    store::File f(data::OUT);
    int rc = f.create(map);
    char c = rc == 0 ? 'y' : 'n';
    (void)!write(ready[1], &c, 1);
    pause();
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  forms::ExportSettings s;
  s.drive = ' ';
  auto r = forms::export_questionnaires(s, false, {});
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  ASSERT_EQ(r.packs.size(), 1u);
  EXPECT_EQ(r.packs[0].number, 2);
  // The export's own map is held until the check run lets it go.
  forms::release_line_map(r.packs[0].line_map);
}

TEST_F(Export, NoToTheDisketteQuestionEndsTheExport) {
  for (int i = 1; i <= 5; ++i) employee(i, 0);
  forms::ExportSettings s;
  s.per_pack = 2;
  forms::ExportHooks h;
  h.next_diskette = [] { return false; };
  auto r = forms::export_questionnaires(s, false, h);
  EXPECT_EQ(r.packs.size(), 1u);
}

TEST_F(Export, FormsGroupedByCategoryAndPrivilegedService) {
  int tab = 0;
  std::vector<int64_t> a_forms;
  for (int i = 0; i < 150; ++i) {
    ++tab;
    employee(tab, 11223344595 + tab * 1000);
    a_forms.push_back(form(tab, 2002, 5, "НРА", i < 10));
  }
  for (int i = 0; i < 30; ++i) {
    ++tab;
    employee(tab, 11223344595 + tab * 1000);
    form(tab, 2002, 5, "НРБ", false);
  }
  // Without an insurance number: skipped.
  employee(++tab, 0);
  form(tab, 2002, 5, "НРА", false);
  forms::ExportSettings s;
  s.first_pack = 2;
  s.per_pack = 200;
  auto sel = forms::select_forms(s, 2002, 5);
  EXPECT_EQ(sel.chosen, 180);
  EXPECT_EQ(sel.privileged, 10);
  EXPECT_EQ(sel.skipped, 1);
  auto r = forms::export_forms(s, 2002, 5, false, false, true, {});
  ASSERT_EQ(r.packs.size(), 3u);
  const int64_t want[][2] = {{2, 140}, {3, 10}, {4, 30}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(r.packs[i].number, want[i][0]);
    EXPECT_EQ(r.packs[i].documents, want[i][1]);
    EXPECT_EQ(counts(r.packs[i].path).first, want[i][1]);
  }
  // Item 4 numbered the forms: the first privileged form is document 1 of pack 3.
  store::File& f = data_file(data::SZW);
  ASSERT_EQ(f.get_record(a_forms[0]), 0);
  EXPECT_EQ(f.rec().num(szw::NPACH), 3);
  EXPECT_EQ(f.rec().num(szw::NOM), 1);
  ASSERT_EQ(f.get_record(a_forms[10]), 0);
  EXPECT_EQ(f.rec().num(szw::NPACH), 2);
  EXPECT_EQ(f.rec().num(szw::NOM), 1);
  // Not separated: one pack per category.
  r = forms::export_forms(s, 2002, 5, false, false, false, {});
  ASSERT_EQ(r.packs.size(), 2u);
  EXPECT_EQ(r.packs[0].documents, 150);
}

TEST_F(Export, CheckOnlyChangesNoFormAndOldNumberingWritesPacksAgain) {
  int64_t f3 = 0, f4 = 0, other = 0;
  employee(1, 11223344595);
  employee(2, 11223345595);
  employee(3, 11223346595);
  f3 = form(1, 2002, 5, "НР", false, 3, "КОРР");  // another type: the old numbering does not look
  f4 = form(2, 2002, 5, "НР", false, 4);
  other = form(3, 2002, 6, "НР", false, 3);  // pack 3 of another period
  forms::ExportSettings s;
  s.first_pack = 3;
  s.last_pack = 4;
  auto before = [&](int64_t r) {
    data_file(data::SZW).get_record(r);
    return data_file(data::SZW).rec().bytes();
  };
  const auto b3 = before(f3), b4 = before(f4);
  auto r = forms::export_forms(s, 2002, 5, true, true, false, {});
  ASSERT_EQ(r.packs.size(), 2u);
  EXPECT_EQ(r.packs[0].number, 3);
  EXPECT_EQ(r.packs[0].documents, 1);
  EXPECT_EQ(r.packs[1].number, 4);
  EXPECT_EQ(before(f3), b3);
  EXPECT_EQ(before(f4), b4);
  // Declining the old numbering clears the period's pack numbers only.
  ASSERT_TRUE(forms::clear_pack_numbers(2002, 5));
  data_file(data::SZW).get_record(f4);
  EXPECT_EQ(data_file(data::SZW).rec().num(szw::NPACH), 0);
  data_file(data::SZW).get_record(other);
  EXPECT_EQ(data_file(data::SZW).rec().num(szw::NPACH), 3);
}

TEST_F(Export, RefusedAndFailedExportsLeaveNothing) {
  employee(1, 0);
  employee(2, 11223344595);
  form(2, 2002, 5, "НР", false);
  struct Case { const char* what; forms::ExportSettings s; bool forms; const char* message; };
  forms::ExportSettings none, too_many, past_byte, drive_b, missing_dir;
  none.per_pack = 0;
  too_many.per_pack = 256;
  past_byte.per_pack = 200;
  past_byte.first_number = 100;
  drive_b.drive = 'B';
  missing_dir.drive = 'A';
  const Case cases[] = {
      {"0 documents", none, false, "Количество документов в пачке от 1 до 255"},
      {"256 documents", too_many, false, "Количество документов в пачке от 1 до 255"},
      {"first number past 255", past_byte, true, "Количество документов в пачке от 1 до 255"},
      {"drive not set up", drive_b, false, "15 INVALID DRIVE"},
  };
  for (const Case& c : cases) {
    Text why;
    forms::ExportHooks h;
    h.failed = [&](const Text& t) { why = t; };
    auto r = c.forms ? forms::export_forms(c.s, 2002, 5, false, false, false, h)
                     : forms::export_questionnaires(c.s, false, h);
    EXPECT_TRUE(r.failed) << c.what;
    EXPECT_TRUE(r.packs.empty()) << c.what;
    EXPECT_EQ(cp866::to_utf8(why), c.message) << c.what;
  }
  // A drive whose directory is gone: the pack cannot be written; no pack, no
  // temporary file, no line map is left, and the form keeps its number.
  fs::remove_all(drive_a);
  Text why;
  forms::ExportHooks h;
  h.failed = [&](const Text& t) { why = t; };
  auto r = forms::export_forms(missing_dir, 2002, 5, false, false, false, h);
  EXPECT_TRUE(r.failed);
  EXPECT_FALSE(why.empty());
  EXPECT_FALSE(fs::exists(fs::path(dir.path()) / "zarplata" / "report" / "00001.dat"));
  data_file(data::SZW).get_record(1);
  EXPECT_EQ(data_file(data::SZW).rec().num(szw::NPACH), 0);
  // Enterprise details that do not fit stop the export before it starts.
  G_REGNUM = 1234567;
  r = forms::export_questionnaires(none, false, h);
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(cp866::to_utf8(why), " Проверьте реквизиты предприятия: регистрационный номер в ПФР");
}

// The documents go in the order of the forms' key (category, department,
// personnel number); a form deleted after the selection is told about and
// left out, the others follow in their order.
TEST_F(Export, FormsInKeyOrderAndOneDeletedMeanwhile) {
  const int dept[] = {2, 1, 2, 1, 1};
  std::vector<int64_t> recnos;
  for (int t = 1; t <= 5; ++t) {
    employee(t, 11223344595 + t * 1000, dept[t - 1]);
    store::File& f = data_file(data::SZW);
    EXPECT_EQ(f.get_record(form(t, 2002, 5, "НР", false)), 0);
    f.rec().set(szw::OTDEL, dept[t - 1]);
    EXPECT_EQ(f.put(), 0);
    recnos.push_back(f.recno());
  }
  forms::ExportSettings s;
  s.drive = ' ';
  s.first_pack = 2;
  forms::ExportHooks h;
  int told = 0;
  h.failed = [&](const Text&) { ++told; };
  // A key before the first form; while the question is asked (nothing held),
  // the form of employee 4 goes, and the answer is to go on.
  bool deleted = false;
  h.key_pressed = [&] { return !deleted; };
  h.abort_requested = [&] {
    deleted = true;
    store::File other(data::SZW);
    EXPECT_EQ(other.open_shared(data_file(data::SZW).path()), 0);
    EXPECT_EQ(other.get_record(recnos[3]), 0);
    EXPECT_EQ(other.remove(), 0);
    return false;
  };
  auto r = forms::export_forms(s, 2002, 5, true, false, false, h);
  ASSERT_EQ(r.packs.size(), 1u);
  EXPECT_EQ(told, 1);
  store::File map(data::OUT);
  ASSERT_EQ(map.open_shared(r.packs[0].line_map), 0);
  map.set_records();
  std::vector<int64_t> order;
  while (map.next() == store::kOk) order.push_back(map.rec().num(data::out::PTR));
  const std::vector<int64_t> want{recnos[1], recnos[4], recnos[0], recnos[2]};
  EXPECT_EQ(order, want);
  EXPECT_EQ(counts(r.packs[0].path), (std::pair<int64_t, int64_t>{4, 4}));
}

TEST_F(Export, AbortLeavesNoPackAndTheFormsAsTheyWere) {
  for (int t = 1; t <= 3; ++t) {
    employee(t, 11223344595 + t * 1000);
    form(t, 2002, 5, "НР", false);
  }
  forms::ExportSettings s;
  s.drive = ' ';
  int asked = 0;
  forms::ExportHooks h;
  h.key_pressed = [] { return true; };
  // The question never waits with the data files held.
  h.abort_requested = [&] {
    EXPECT_EQ(store::Work::running(), nullptr);
    return ++asked == 2;
  };
  auto r = forms::export_forms(s, 2002, 5, false, false, false, h);
  EXPECT_TRUE(r.aborted);
  EXPECT_TRUE(r.packs.empty());
  EXPECT_TRUE(files_in(fs::path(dir.path()) / "pfr").empty());
  for (int64_t rec = 1; rec <= 3; ++rec) {
    data_file(data::SZW).get_record(rec);
    EXPECT_EQ(data_file(data::SZW).rec().num(szw::NPACH), 0);
  }
}

}  // namespace

namespace {

// What another process gets opening a data file for itself alone.
int exclusive_elsewhere(const std::string& path, const store::Layout& layout) {
  pid_t child = fork();
  if (child == 0) {
    store::File f(layout);
    _exit(f.open_exclusive(path));
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// The forms chosen lie in the selection file, the first "sp" number no other
// workstation holds, and it stays in use until the packs' line maps are let
// go; a selection file that cannot be made ends the export with one stop box.
TEST_F(Export, SelectionFileInUseUntilTheLineMapsAreRead) {
  const fs::path report = fs::path(dir.path()) / "zarplata" / "report";
  fs::create_directories(report);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  if (child == 0) {
    store::File f(data::PIC);
    char c = f.create((report / "sp000001").string()) == 0 ? 'y' : 'n';
    (void)!write(ready[1], &c, 1);
    pause();
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  employee(1, 11223344595);
  employee(2, 11223344596);
  employee(3, 0);
  const int64_t f1 = form(1, 2002, 1, "НР", true), f2 = form(2, 2002, 1, "НР", false);
  form(3, 2002, 1, "НР", false);  // no insurance number: not chosen
  forms::ExportSettings s;
  s.drive = ' ';
  auto r = forms::export_forms(s, 2002, 1, false, false, false, {});
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  ASSERT_EQ(r.packs.size(), 1u);
  const std::string sel = (report / "sp000002").string();
  EXPECT_EQ(exclusive_elsewhere(sel, data::PIC), store::kAccessDenied);
  {
    // Not separated, the privileged form is an ordinary one of the selection.
    store::File pic(data::PIC);
    ASSERT_EQ(pic.open_shared(sel), 0);
    pic.set_order(data::pic::KEY);
    std::vector<std::pair<int64_t, int64_t>> rows;
    while (pic.next() == store::kOk) rows.push_back({pic.rec().num(data::pic::PTR), pic.rec().num(data::pic::TYPE)});
    const std::vector<std::pair<int64_t, int64_t>> want{{f1, 0}, {f2, 0}};
    EXPECT_EQ(rows, want);
  }
  forms::release_line_map(r.packs[0].line_map);
  EXPECT_EQ(exclusive_elsewhere(sel, data::PIC), store::kOk);

  // Any other failure than a number in use: one stop box, nothing written.
  fs::remove_all(report);
  std::ofstream(report.string()) << "not a directory";
  int boxes = 0;
  forms::ExportHooks h;
  h.failed = [&boxes](const Text&) { ++boxes; };
  r = forms::export_forms(s, 2002, 1, false, false, false, h);
  EXPECT_TRUE(r.failed);
  EXPECT_TRUE(r.packs.empty());
  EXPECT_EQ(boxes, 1);
  EXPECT_TRUE(fs::is_regular_file(report));
}

// The department range and the department list both limit the documents.
TEST_F(Export, DepartmentRangeAndListLimitTheDocuments) {
  for (int d = 1; d <= 4; ++d) {
    employee(d, 0, d);
    employee(10 + d, 11223344595 + d, d);
    store::File& f = data_file(data::SZW);
    ASSERT_EQ(f.get_record(form(10 + d, 2002, 1, "НР", false)), 0);
    f.rec().set(szw::OTDEL, d);
    ASSERT_EQ(f.put(), 0);
  }
  struct Case { int64_t from, to; std::vector<int64_t> list; int64_t want; };
  const Case cases[] = {
      {0, 0, {}, 4}, {0, 0, {1, 3}, 2}, {2, 4, {}, 3}, {2, 4, {1, 3}, 1}, {0, 0, {5}, 0},
  };
  for (const Case& c : cases) {
    forms::ExportSettings s;
    s.dept_from = c.from;
    s.dept_to = c.to;
    s.departments = c.list;
    EXPECT_EQ(forms::count_questionnaires(s), c.want) << c.from << "-" << c.to;
    EXPECT_EQ(forms::select_forms(s, 2002, 1).chosen, c.want) << c.from << "-" << c.to;
  }
}
