/*
 * Takes the changed personal data of an employee on a screen and reduces the record buffers to a
 * list of changes, where a blank field means "as before". FORM_WRK2 copies the WRK and ANK buffers
 * into saved(), lets the screen edit the live buffers and, when the entry is kept, blanks what
 * still equals the copies. restore_blank_fields is the reverse step: it fills the blanks from the
 * same copies, so it has to run before another FORM_WRK2 call overwrites them.
 */
#include "forms/form_wrk2.h"

#include <utility>

#include "core/text.h"
#include "data/catalogue.h"
#include "forms/z_adb.h"
#include "personnel/form_parts.h"
#include "screen/form.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "shell/classifier.h"
#include "shell/dialogs.h"
#include "shell/globals.h"
#include "shell/inc_src.h"
#include "shell/record_binding.h"
#include "shell/startup.h"
#include "shell/today.h"

namespace tq {

namespace forms {

// One pair of copies for the whole program, built on the first call. It outlives FORM_WRK2, which
// lets the blanks be filled after the screen is gone.
SavedData& saved() {
  static SavedData copies{store::Record(data::WRK), store::Record(data::ANK)};
  return copies;
}

namespace {

using data::FieldId;

// The fields of the changed-data list, in the order of the questionnaire.
constexpr FieldId kWrkFields[] = {data::wrk::FIO1, data::wrk::FIO2, data::wrk::FIO3, data::wrk::POL, data::wrk::BDAY};
// The place of birth is compared and blanked as a group, unlike the fields of kAnkRest, which are
// judged one by one.
constexpr FieldId kPlace[] = {data::ank::CITY, data::ank::REGION, data::ank::DEPART, data::ank::COUNTRY};
constexpr FieldId kAnkRest[] = {data::ank::ADRES, data::ank::TELEPHON};
// Fields restored after printing beside those above.
constexpr FieldId kAnkRestored[] = {data::ank::SERIA, data::ank::DOCNOMER, data::ank::PUTDOC, data::ank::DOCUM};

// The live buffers of the data files, not copies: the screen entries are bound to the same
// records, so a write here changes what they show.
store::Record& wrk() { return data_file(data::WRK).rec(); }
store::Record& ank() { return data_file(data::ANK).rec(); }

// Both sides are trimmed, so padding alone does not count as a change.
bool same(store::Record& now, store::Record& old, FieldId id) {
  return now.field(id).trimmed() == old.field(id).trimmed();
}
void blank(store::Record& r, FieldId id) { r.field(id).set(std::string_view{}); }

bool blank_if_same(store::Record& now, store::Record& old, FieldId id) {
  if (!same(now, old, id)) return false;
  blank(now, id);
  return true;
}
}  // namespace

// One differing field keeps the whole group: with a new CITY and the old REGION, DEPART and
// COUNTRY, all four stay filled. Hence the comparison runs to its end before anything is blanked.
void blank_place_if_same() {
  for (FieldId id : kPlace)
    if (!same(ank(), saved().ank, id)) return;
  for (FieldId id : kPlace) blank(ank(), id);
}
namespace {

// The actual address is kept in the memo of the ANK record, not in a field, so it cannot go
// through the FieldId lists.
void blank_actual_if_same() {
  if (rtrim(ank().memo()) == rtrim(saved().ank.memo())) ank().set_memo({});
}

}  // namespace

// The key lookup needs the ANK buffer itself, so the contents are set aside and put back whether
// or not a record is found. Any result other than 0 counts as no questionnaire.
bool has_questionnaire() {
  store::File& f = data_file(data::ANK);
  const store::Record keep = f.rec();
  f.rec().clear();
  f.rec().field(data::ank::TAB_NUMB).set(wrk().field(data::wrk::TAB_NUMB).num());
  const bool found = f.get(data::ank::KEY1) == 0;
  f.rec().copy_from(keep);
  return found;
}

// Can run after the field handlers of the form have already blanked something: a blank no longer
// equals its filled copy, and where the copy is blank too, blanking again changes nothing.
void blank_unchanged() {
  for (FieldId id : kWrkFields) blank_if_same(wrk(), saved().wrk, id);
  blank_place_if_same();
  for (FieldId id : kAnkRest) blank_if_same(ank(), saved().ank, id);
  blank_actual_if_same();
}

// A blank always takes the saved value, so a field emptied on purpose comes back as well. Fields
// with new text are left alone.
void restore_blank_fields() {
  store::Record& ow = saved().wrk;
  store::Record& oa = saved().ank;
  for (FieldId id : kWrkFields)
    if (is_blank(wrk().field(id).text())) wrk().field(id).set(std::string_view(ow.field(id).text()));
  // Spans give the three arrays, of different lengths, one type for the loop.
  for (auto ids : {std::span<const FieldId>(kPlace), std::span<const FieldId>(kAnkRest),
                   std::span<const FieldId>(kAnkRestored)})
    for (FieldId id : ids)
      if (is_blank(ank().field(id).text())) ank().field(id).set(std::string_view(oa.field(id).text()));
  // A date has no blank text to test; a day number of zero or below stands for an empty one.
  if (ank().field(data::ank::DOCDAY).day() <= DayNumber{})
    ank().field(data::ank::DOCDAY).set(oa.field(data::ank::DOCDAY).day());
  if (is_blank(ank().memo())) ank().set_memo(oa.memo());
}

}  // namespace forms

// With `which` equal to 1 the heading and document are those of a change, otherwise those of a
// restoration. False comes only from the question about a missing questionnaire; true is also
// returned when the entry was dropped, and only a kept entry sets G_EDITMODE to 8.
bool FORM_WRK2(int which) {
  using namespace screen;
  using namespace screen::ui;
  using namespace forms::wrk2_text;
  using forms::saved;
  store::Record& e = data_file(data::WRK).rec();
  store::Record& a = data_file(data::ANK).rec();
  // Taken before the first write to either buffer, since these copies serve both as the base of
  // comparison and as the way back.
  saved().wrk.copy_from(e);
  saved().ank.copy_from(a);
  if (!forms::has_questionnaire()) {
    G_QUESTION = Text(kNoQuestionnaire);
    if (CONFIRM() != 0) return false;
    a.clear();
    a.field(data::ank::TAB_NUMB).set(e.field(data::wrk::TAB_NUMB).num());
    // The copy must follow the cleared record, or the new entries would be compared with whatever
    // the buffer held before.
    saved().ank.copy_from(a);
  }
  // Set after the copy was taken, so dropping the entry also brings back the former SAYDOC.
  e.field(data::wrk::SAYDOC).set(today());
  const Text dept = class_name(1, e.field(data::wrk::OTDEL).num());
  const Text post = class_name(2, e.field(data::wrk::POST).num());
  const Text heading = fixed(rtrim(which == 1 ? kChange : kRestore), 33);

  // The names given to the entries are the keys of form.named below and must match them. The
  // series, number, date and issuer of the document have no name and no handler, and are not
  // blanked when unchanged.
  Window w({.rows = 25, .cols = 80, .row = 1, .col = 1, .attr = 0x1F, .help = Text("FORM_WRK2"),
            .doc = forms::report_name(which == 1 ? kAdv2Doc : kAdv3Doc),
            .elements = {
                box(1, 1, 24, 80, BoxStyle::Double),
                centred(1, 24, 33, heading),
                text(3, 3, "Фамилия"_cp), text(4, 3, "Имя"_cp), text(5, 3, "Отчество"_cp),
                text(6, 3, "Пол"_cp), text(6, 12, "Дата рождения"_cp),
                display(6, 49, Picture::text(20), personnel::shown([&e] { return forms::date_words(e.field(data::wrk::BDAY).text(), 20); })),
                text(7, 3, "Место рождения:"_cp),
                text(8, 3, "Город"_cp), text(8, 40, "Район"_cp), text(9, 3, "Область"_cp), text(9, 40, "Страна"_cp),
                text(10, 3, "Адрес регистрации"_cp), text(13, 3, "Адрес фактический"_cp),
                text(16, 3, "Телефоны"_cp),
                text(17, 3, "Документ"_cp), text(18, 3, "серия"_cp), text(18, 30, "номер"_cp),
                text(18, 45, "дата выдачи"_cp),
                display(19, 45, Picture::text(20), personnel::shown([&a] { return forms::date_words(a.field(data::ank::DOCDAY).day(), 20); })),
                text(20, 3, "Кем выдан"_cp),
                text(22, 3, "Отдел"_cp), display(22, 12, Picture::text(28), personnel::shown([&dept] { return dept; })),
                text(22, 41, "Должность"_cp), display(22, 52, Picture::text(27), personnel::shown([&post] { return post; })),
                text(23, 52, kPause),
                display(24, 3, Picture::text(76), screen::bind(G_MESSAGE, 76), 0x1E),
                text(25, 1, kLegend, 0x30),
                cancel_catcher(3, 1),
                entry(3, 13, Picture::text(40), text_of(e, data::wrk::FIO1), opt::kUpper).named("fio1"),
                entry(4, 13, Picture::text(40), text_of(e, data::wrk::FIO2), opt::kUpper).named("fio2"),
                entry(5, 13, Picture::text(40), text_of(e, data::wrk::FIO3), opt::kUpper).named("fio3"),
                entry(6, 8, Picture::text(1), text_of(e, data::wrk::POL), opt::kUpper).named("pol"),
                entry(6, 27, Picture::pattern("00/00/000#"), text_of(e, data::wrk::BDAY)).named("bday"),
                entry(8, 10, Picture::text(28), text_of(a, data::ank::CITY), opt::kUpper).named("city"),
                entry(8, 47, Picture::text(28), text_of(a, data::ank::REGION), opt::kUpper).named("region"),
                entry(9, 10, Picture::text(28), text_of(a, data::ank::DEPART), opt::kUpper).named("depart"),
                entry(9, 47, Picture::text(28), text_of(a, data::ank::COUNTRY), opt::kUpper).named("country"),
                multiline(11, 3, 2, 76, text_of(a, data::ank::ADRES), opt::kUpper).named("adres"),
                multiline(14, 3, 2, 76,
                          Binding::text([&a] { return Text(a.memo()); },
                                        [&a](const Text& t) {
                                          a.set_memo(rtrim(t));
                                          return true;
                                        }),
                          opt::kUpper).named("adr_f"),
                entry(16, 13, Picture::text(40), text_of(a, data::ank::TELEPHON)).named("phone"),
                entry(17, 13, Picture::text(40), text_of(a, data::ank::DOCUM), opt::kUpper).named("docum"),
                entry(18, 10, Picture::text(16), text_of(a, data::ank::SERIA), opt::kUpper),
                entry(18, 36, Picture::text(8), text_of(a, data::ank::DOCNOMER)),
                entry(18, 57, Picture::date(), date_of(a, data::ank::DOCDAY)),
                entry(20, 13, Picture::text(66), text_of(a, data::ank::PUTDOC), opt::kUpper),
                complete_catcher(20, 79),
            }});
  Form form;
  store::Record& ow = saved().wrk;
  store::Record& oa = saved().ank;
  // A field left with its old value goes blank at once, so the screen shows only the changes. `id`
  // is captured by value because each handler outlives its turn of the loop.
  for (auto [name, id] : {std::pair{"fio1", data::wrk::FIO1}, std::pair{"fio2", data::wrk::FIO2},
                          std::pair{"fio3", data::wrk::FIO3}, std::pair{"bday", data::wrk::BDAY}})
    form.named[name] = [&e, &ow, id] {
      if (e.field(id).trimmed() == ow.field(id).trimmed()) e.field(id).set(std::string_view{});
      return Step::Next;
    };
  // Blank is accepted and means unchanged. With М saved, typing Ж keeps Ж, typing М again blanks
  // the field, and any other letter is refused.
  form.named["pol"] = [&e, &ow] {
    const Text v = e.field(data::wrk::POL).trimmed();
    if (!v.empty() && v != "М"_cp && v != "Ж"_cp) return Step::Refuse;
    if (v == ow.field(data::wrk::POL).trimmed()) e.field(data::wrk::POL).set(std::string_view{});
    return Step::Next;
  };
  // The country is the last of the four place entries. A check at an earlier one could blank the
  // group before the rest had been typed.
  form.named["country"] = [] {
    forms::blank_place_if_same();
    return Step::Next;
  };
  for (auto [name, id] : {std::pair{"adres", data::ank::ADRES}, std::pair{"phone", data::ank::TELEPHON}})
    form.named[name] = [&a, &oa, id] {
      if (a.field(id).trimmed() == oa.field(id).trimmed()) a.field(id).set(std::string_view{});
      return Step::Next;
    };
  form.named["adr_f"] = [&a, &oa] {
    if (rtrim(a.memo()) == rtrim(oa.memo())) a.set_memo({});
    return Step::Next;
  };
  // The field test comes first, so the code list opens only on the document kind; the chosen row
  // is then read from the CLZ buffer.
  form.keys[key::F(2)] = [&] {
    if (w.field() == w.number("docum") && choose_code(10, 0))
      a.field(data::ank::DOCUM).set(std::string_view(data_file(data::CLZ).rec().field(data::clz::NAME).trimmed()));
    return Step::Next;
  };
  bool keep = false;
  // Whole records are put back, because the handlers may already have blanked fields and SAYDOC
  // has been changed.
  auto lost = [&] {
    e.copy_from(ow);
    a.copy_from(oa);
    WARNIN(kLost);
    return Step::Done;
  };
  // Three outcomes: 0 returns to the screen, a negative answer drops the entry, a positive one
  // keeps it.
  form.keys[key::F(10)] = [&] {
    G_QUESTION = Text(kRemember);
    const int32_t answer = CONFIRM();
    if (answer == 0) return Step::Stay;
    if (answer < 0) return lost();
    keep = true;
    return Step::Done;
  };
  form.keep_on_cancel = true;
  form.on_cancel = [&](key::Code) { return lost(); };
  w.open();
  run_form(w, form);
  w.close();
  // Needed although the handlers blank too: F10 can be pressed before the later fields have been
  // visited, and those still hold their old values.
  if (keep) {
    forms::blank_unchanged();
    G_EDITMODE = 8;
  }
  return true;
}

}  // namespace tq
