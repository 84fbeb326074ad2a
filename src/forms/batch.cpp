#include "forms/batch.h"

#include <functional>

#include "data/catalogue.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "shell/report.h"
#include "shell/startup.h"
#include "store/errors.h"
#include "store/file.h"

namespace tq::forms {

namespace {

// The record of a file by its number, or a cleared buffer.
void read_record(const store::Layout& l, int64_t recno) {
  store::File& f = data_file(l);
  if (!f.is_open() || f.get_record(recno) != store::kOk) f.rec().clear();
}

// The questionnaire of a personnel number, or a cleared buffer.
void read_questionnaire(int64_t tab) {
  store::File& a = data_file(data::ANK);
  a.rec().clear();
  data::put(a.rec(), data::ank::TAB_NUMB, tab);
  if (!a.is_open() || a.get(data::ank::KEY1) != store::kOk) a.rec().clear();
}

// The employee and his questionnaire by personnel number, or cleared buffers.
void read_employee(int64_t tab) {
  store::File& w = data_file(data::WRK);
  w.rec().clear();
  data::put(w.rec(), data::wrk::TAB_NUMB, tab);
  if (!w.is_open() || w.get(data::wrk::KEY1) != store::kOk) w.rec().clear();
  read_questionnaire(tab);
}

// Reads the document's records and gives its printing procedure.
std::function<void()> prepare(const PackDocument& d) {
  Procedures& p = procedures();
  switch (d.kind) {
    case PackDocument::Kind::Questionnaire:
      read_record(data::WRK, d.recno);
      read_questionnaire(data::num(data_file(data::WRK).rec(), data::wrk::TAB_NUMB));
      return p.PRN_ADB1;
    case PackDocument::Kind::Form: {
      read_record(data::SZW, d.recno);
      store::Record& f = data_file(data::SZW).rec();
      read_employee(data::num(f, data::szw::TAB_NUM));
      return data::num(f, data::szw::YEAR) < 2001 ? p.PRN_SZW1 : p.PRN_SZW3;
    }
    case PackDocument::Kind::Statement:
      read_record(data::RSV, d.recno);
      return p.PRN_ADB10;
  }
  return {};
}

}  // namespace

bool print_pack(const std::vector<PackDocument>& documents) {
  const report::ClosedMark mark;
  std::function<void()> last;
  for (std::size_t i = 0; i < documents.size(); ++i) {
    G_CONTINUE = i == 0 ? 0 : 1;
    G_MORE = i == 0 ? 1 : 2;
    // The last document closes the report, unless it is also the first: a
    // first call with both flags 0 would only close, and print nothing.
    if (i + 1 == documents.size() && i != 0) G_MORE = 0;
    G_EDITMODE = 2;
    last = prepare(documents[i]);
    if (last) last();
  }
  G_CONTINUE = 0;
  G_MORE = 0;
  G_EDITMODE = 2;
  if (last) last();
  report::close_current();  // whatever the last procedure did
  G_EDITMODE = 5;
  return mark.closed(G_REPFILE);
}

std::vector<PackDocument> line_map_documents(const std::string& line_map) {
  std::vector<PackDocument> docs;
  store::File map(data::OUT);
  if (map.open_shared(line_map) != store::kOk) return docs;
  map.set_records();
  while (map.next() == store::kOk) {
    const int64_t type = map.rec().num(data::out::TYPE);
    if (type < 1 || type > 3) continue;
    docs.push_back({static_cast<PackDocument::Kind>(type), map.rec().num(data::out::PTR)});
  }
  map.close();
  return docs;
}

bool print_line_map(const std::string& line_map) { return print_pack(line_map_documents(line_map)); }

}  // namespace tq::forms
