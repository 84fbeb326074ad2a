#include "personnel/card.h"

#include <functional>
#include <string_view>
#include <utility>

#include "core/text.h"
#include "data/catalogue.h"
#include "personnel/adres.h"
#include "personnel/employee.h"
#include "personnel/employee_work.h"
#include "personnel/form_parts.h"
#include "personnel/forms.h"
#include "personnel/regnomer.h"
#include "screen/form.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "shell/classifier.h"
#include "shell/dialogs.h"
#include "shell/globals.h"
#include "shell/inc_src.h"
#include "shell/procedures.h"
#include "shell/report.h"
#include "shell/record_binding.h"
#include "shell/startup.h"
#include "shell/today.h"

namespace tq::personnel {

using screen::Binding;
using screen::BoxStyle;
using screen::Event;
using screen::Form;
using screen::Input;
using screen::Picture;
using screen::Screen;
using screen::Step;
using screen::Window;
using screen::WindowDecl;
using store::File;
using store::Record;
using namespace screen::ui;
using data::num;
using data::put;

namespace {

// Fields of the card: the numbers of the focus rules, after the cancel catcher.
constexpr int card(int n) { return n + 1; }
enum CardField : int {
  kCardCancel = 1,
  kCFio1 = card(1), kCFio2 = card(2), kCFio3 = card(3), kCOtdel = card(4), kCPost = card(5), kCTab = card(6),
  kCDateTo = card(7), kCDateOff = card(8), kCBday = card(9), kCPol = card(10), kCTbday = card(11),
  kCGragd = card(12), kCCity = card(13), kCRegion = card(14), kCDepart = card(15), kCCountry = card(16),
  kCAdres = card(17), kCAdrF = card(18), kCPhone = card(19), kCDAdr = card(20), kCDocum = card(21),
  kCSeria = card(22), kCDocnomer = card(23), kCDocday = card(24), kCPutdoc = card(25), kCDmort = card(26),
  kCSaydoc = card(27), kCardComplete = card(28),
};

// The address text in pieces of 70, 65 and 65 characters.
Text address_line(const Text& text, int line) {
  static constexpr std::size_t kFrom[] = {0, 70, 135}, kLen[] = {70, 65, 65};
  std::size_t from = kFrom[line];
  if (from >= text.size()) return {};
  return text.substr(from, kLen[line]);
}

// The questionnaire for the print procedures: the card's state in the buffers.
void to_buffers(const Record& e, const Record& a) {
  data_file(data::WRK).rec().copy_from(e);
  data_file(data::ANK).rec().copy_from(a);
}

// What the card shows and edits: the employee and his questionnaire, the
// names of his department and position.
struct CardState {
  Record e;
  Record a;
  Text dept_name, post_name;
  // The employee and questionnaire as the card first showed them: what a
  // change of the user's is measured against.
  Record read_e{data::WRK};
  Record read_a{data::ANK};

  void mark_read() {
    read_e.copy_from(e);
    read_a.copy_from(a);
  }
  bool changed() const { return !e.same_as(read_e) || !a.same_as(read_a); }
};

// The card's window over `c`: the labels, the displays and the fields in the
// order of the focus rules (CardField).
WindowDecl card_window(CardState& c) {
  auto reg_addr = [&c](int line) {
    return shown([&c, line] { return address_line(Text(rtrim(data::field(c.a, data::ank::ADRES).text())), line); });
  };
  auto act_addr = [&c](int line) { return shown([&c, line] { return address_line(c.a.memo(), line); }); };
  auto words = [](std::function<Text()> f) { return shown(std::move(f)); };
  // The key fields of the addresses hold nothing: they are where F2 opens
  // the address editor, so a letter typed there is not kept on the screen.
  auto address_key = [] { return Binding::text([] { return Text(" "); }, [](const Text&) { return true; }, 1); };

  const int line_attr = 0x17;
  return {.rows = 25, .cols = 80, .row = 1, .col = 1, .attr = 0x1F, .help = "FORM_WRK",
          .elements = {
              // Row 1.
              text(1, 2, "Страховой номер"_cp),
              display(1, 18, reg_picture(), number_of(c.e, data::wrk::REGNOMER, 0, kMaxRegnomer)),
              text(1, 35, "Отдел"_cp),
              display(1, 47, Picture::text(25), shown([&c] { return c.dept_name; })),
              // Rows 2 to 4.
              text(2, 2, "Фамилия"_cp),
              text(3, 2, "Имя"_cp),
              text(4, 2, "Отчество"_cp),
              text(2, 37, "Должность"_cp),
              display(2, 53, Picture::text(25), shown([&c] { return c.post_name; })),
              text(3, 37, "Таб.номер"_cp),
              text(4, 37, "Принят"_cp),
              text(4, 56, "Уволен"_cp),
              fill(5, 1, 0xC4, 80, line_attr),
              // Row 6.
              text(6, 2, "Дата рождения"_cp),
              display(6, 27, Picture::text(20), words([&c] { return DAT_STR(data::field(c.e, data::wrk::BDAY).text()); })),
              text(6, 68, "Пол"_cp),
              // Rows 7 to 9.
              text(7, 2, "Место рождения"_cp),
              text(7, 45, "Гражданство"_cp),
              text(8, 2, "город"_cp),
              text(8, 40, "район"_cp),
              text(9, 2, "область"_cp),
              text(9, 40, "страна"_cp),
              fill(10, 1, 0xC4, 80, line_attr),
              // Rows 11 to 17: the addresses.
              text(11, 2, "Адрес"_cp),
              text(12, 2, "регистрации"_cp),
              display(11, 11, Picture::text(70), reg_addr(0)),
              display(12, 14, Picture::text(65), reg_addr(1)),
              display(13, 14, Picture::text(65), reg_addr(2)),
              fill(14, 1, 0xC4, 80, line_attr),
              text(15, 2, "Адрес"_cp),
              text(16, 2, "фактический"_cp),
              display(15, 11, Picture::text(70), act_addr(0)),
              display(16, 14, Picture::text(65), act_addr(1)),
              display(17, 14, Picture::text(65), act_addr(2)),
              // Row 18.
              text(18, 2, "Телефоны"_cp),
              text(18, 42, "Дата коррект.адреса"_cp),
              fill(19, 1, 0xC4, 80, line_attr),
              // Rows 20 to 23.
              text(20, 2, "Документ"_cp),
              text(20, 42, "серия"_cp),
              text(21, 2, "номер"_cp),
              text(21, 22, "дата выдачи"_cp),
              display(21, 45, Picture::text(20),
                      words([&c] { return DAT_STR(c.a.day(data::ank::DOCDAY)); })),
              text(23, 2, "Дата смерти"_cp),
              text(23, 30, "Дата заполнения"_cp),
              display(23, 57, Picture::text(20),
                      words([&c] { return DAT_STR(c.e.day(data::wrk::SAYDOC)); })),
              // Rows 24 and 25.
              display(24, 3, Picture::text(76), message_binding(76), 0x1E),
              text(25, 1, " F1 Помощь    F2 Справочник    F5 Печать    F10 Выход"_cp, 0x30),
              // The fields, in the order of the focus rules.
              cancel_catcher(2, 1),
              entry(2, 11, Picture::text(24), text_of(c.e, data::wrk::FIO1)),
              entry(3, 11, Picture::text(24), text_of(c.e, data::wrk::FIO2)),
              entry(4, 11, Picture::text(24), text_of(c.e, data::wrk::FIO3)),
              entry(1, 41, Picture::number(5), number_of(c.e, data::wrk::OTDEL, 0, 9999)),
              entry(2, 47, Picture::number(5), number_of(c.e, data::wrk::POST, 0, 99999)),
              entry(3, 47, Picture::number(7), number_of(c.e, data::wrk::TAB_NUMB, 0, 9999999)),
              entry(4, 44, Picture::date(), date_of(c.e, data::wrk::DATE_TO)),
              entry(4, 63, Picture::date(), date_of(c.e, data::wrk::DATE_OFF)),
              entry(6, 16, Picture::pattern("00/00/000#"), text_of(c.e, data::wrk::BDAY)),
              menu(text_of(c.e, data::wrk::POL), {item(6, 72, "М"_cp), item(6, 74, "Ж"_cp)}, screen::opt::kNoWrap),
              menu(text_of(c.a, data::ank::TBDAY), {item(6, 49, form_text::kStandard), item(6, 58, form_text::kSpecial)},
                   screen::opt::kNoWrap),
              entry(7, 57, Picture::text(18), text_of(c.a, data::ank::GRAGD)),
              entry(8, 10, Picture::text(28), text_of(c.a, data::ank::CITY)),
              entry(8, 48, Picture::text(28), text_of(c.a, data::ank::REGION)),
              entry(9, 10, Picture::text(28), text_of(c.a, data::ank::DEPART)),
              entry(9, 48, Picture::text(28), text_of(c.a, data::ank::COUNTRY)),
              entry(11, 9, Picture::text(1), address_key()),
              entry(15, 9, Picture::text(1), address_key()),
              entry(18, 12, Picture::text(28), text_of(c.a, data::ank::TELEPHON)),
              entry(18, 62, Picture::date(), date_of(c.a, data::ank::D_ADR)),
              entry(20, 12, Picture::text(28), text_of(c.a, data::ank::DOCUM)),
              entry(20, 48, Picture::text(16), text_of(c.a, data::ank::SERIA)),
              entry(21, 12, Picture::text(8), text_of(c.a, data::ank::DOCNOMER)),
              entry(21, 34, Picture::date(), date_of(c.a, data::ank::DOCDAY)),
              entry(22, 12, Picture::text(66), text_of(c.a, data::ank::PUTDOC)),
              entry(23, 14, Picture::pattern("00/00/000#"), text_of(c.a, data::ank::DMORT)),
              entry(23, 46, Picture::date(), date_of(c.e, data::wrk::SAYDOC)),
              complete_catcher(23, 79),
          }};
}

}  // namespace

void FORM_WRK() {
  Screen& s = Screen::current();
  File& wrk = data_file(data::WRK);
  File& ank = data_file(data::ANK);
  int16_t mode = G_EDITMODE;

  CardState c{wrk.rec(), Record(data::ANK)};
  Record& e = c.e;
  Record& a = c.a;
  const int64_t recno = wrk.recno();
  const int32_t old_tab = static_cast<int32_t>(num(e, data::wrk::TAB_NUMB));
  const int16_t old_otdel = static_cast<int16_t>(num(e, data::wrk::OTDEL));

  int64_t ank_recno = 0;
  auto read_questionnaire = [&] {
    ank_recno = 0;
    a.clear();
    ank.rec().clear();
    put(ank.rec(), data::ank::TAB_NUMB, old_tab);
    if (ank.get(data::ank::KEY1) == 0) {
      a.copy_from(ank.rec());
      ank_recno = ank.recno();
    }
  };
  read_questionnaire();
  // The employee and questionnaire as stored when the card read them (before
  // the card fills in any default): what must still be stored when it writes.
  Record stored_e = e;
  Record stored_a = a;
  if (mode == 14 || mode == 15) {
    // The application is printed for the employee and shown once, here.
    to_buffers(e, a);
    report::ClosedMark mark;
    (mode == 14 ? procedures().PRN_ADB2 : procedures().PRN_ADB3)();
    if (mark.closed(G_REPFILE)) procedures().SHOWFILE(G_REPFILE);
    G_EDITMODE = 0;
    return;
  }
  int start = kCFio1;
  if (!ank_recno) {
    // Without a questionnaire the card adds one; a deletion stays a deletion.
    if (mode != 3) mode = 1;
    start = kCDateOff;
  }
  if (is_blank(data::trimmed(a, data::ank::TBDAY))) put(a, data::ank::TBDAY, form_text::kStandard);

  c.dept_name = class_name(1, num(e, data::wrk::OTDEL));
  c.post_name = class_name(2, num(e, data::wrk::POST));
  Text& dept_name = c.dept_name;
  Text& post_name = c.post_name;
  G_MESSAGE = Text(mode == 1 ? form_text::kAdding : form_text::kChanging);

  Window w(card_window(c));

  // --- deletion ---
  if (mode == 3) {
    w.open();
    G_MESSAGE = Text(form_text::kDeletePrompt);
    w.display();
    if (s.wait_key() != key::Enter) {
      w.close();
      G_MESSAGE.clear();
      return;
    }
    G_MESSAGE = Text(form_text::kDeleting);
    w.display();
    s.present();
    auto interrupted = [&s] {
      if (!s.key_waiting()) return false;
      s.wait_key();
      return true;
    };
    // Asked with the deletion so far undone: nobody waits on the answer.
    auto go_on = [&] {
      G_QUESTION = fixed(form_text::kGoOnDeleting, 76);
      if (CONFIRM() == -1) return false;
      G_MESSAGE = Text(form_text::kDeleting);
      w.display();
      s.present();
      return true;
    };
    Text err;
    WriteResult r = delete_employee(recno, old_tab, interrupted, go_on, &err);
    if (r == WriteResult::Busy) {
      G_MESSAGE = Text(form_text::kBusy);
      w.display();
      s.wait_key();
    } else if (r == WriteResult::Failed) {
      STOP(err);
    } else if (r == WriteResult::Written) {
      G_EDITMODE = 0;
    }
    w.close();
    G_MESSAGE.clear();
    return;
  }

  // --- field rules ---
  auto code_rule = [&](data::FieldId id, int16_t cls, Text& name) {
    return take_code(e, id, cls, name) ? Step::Next : Step::Stay;
  };
  auto tab_taken = [&] { return wrk_taken(data::wrk::KEY1, e, recno); };
  // The address editor over the questionnaire in the buffer: it stores the
  // text and the date of correction only when the address really changed.
  auto address = [&](bool actual) {
    int16_t saved = G_EDITMODE;
    Text person = data::trimmed(e, data::wrk::FIO1);
    for (data::FieldId id : {data::wrk::FIO2, data::wrk::FIO3})
      if (Text part = data::trimmed(e, id); !part.empty()) person += " " + part;
    ADRES(a, actual ? kAdrActual : kAdrRegistration, person);
    G_EDITMODE = saved;
  };
  auto document = [&] {
    if (choose_code(10, 0)) put(a, data::ank::DOCUM, data::trimmed(data_file(data::CLZ).rec(), data::clz::NAME));
  };
  auto uppers = [&] {
    for (data::FieldId id : {data::wrk::FIO1, data::wrk::FIO2, data::wrk::FIO3}) upper(e, id);
    for (data::FieldId id : {data::ank::GRAGD, data::ank::CITY, data::ank::REGION, data::ank::DEPART, data::ank::COUNTRY, data::ank::TELEPHON, data::ank::DOCUM, data::ank::SERIA, data::ank::PUTDOC})
      upper(a, id);
  };

  // The employee and questionnaire read again as stored: the card shows
  // what another workstation wrote, and measures changes from it.
  auto reload = [&]() -> bool {
    if (wrk.get_record(recno) != 0) return false;
    e.copy_from(wrk.rec());
    stored_e.copy_from(e);
    read_questionnaire();
    stored_a.copy_from(a);
    if (is_blank(data::trimmed(a, data::ank::TBDAY))) put(a, data::ank::TBDAY, form_text::kStandard);
    dept_name = class_name(1, num(e, data::wrk::OTDEL));
    post_name = class_name(2, num(e, data::wrk::POST));
    G_MESSAGE = mode == 1 ? Text(form_text::kAdding) : Text(form_text::kChanging);
    w.display();
    c.mark_read();
    return true;
  };

  // The write itself.  A workstation busy with the employee's records, or a
  // record changed elsewhere since the card read it, leaves the card open
  // with everything typed.
  std::function<Step(bool)> store_card = [&](bool over) -> Step {
    Text err;
    CardWrite cw{&e, &a, recno, old_tab, old_otdel, ank_recno, [&](std::string_view t) {
                   G_MESSAGE = Text(t);
                   w.display();
                   s.present();
                 }, &stored_e, &stored_a, over};
    switch (write_card(cw, &err)) {
      case WriteResult::Written:
        G_EDITMODE = 0;
        return Step::Done;
      case WriteResult::Busy:
        G_MESSAGE = Text(form_text::kBusy);
        w.display();
        s.wait_key();
        G_MESSAGE = mode == 1 ? Text(form_text::kAdding) : Text(form_text::kChanging);
        return Step::Next;
      case WriteResult::Changed: {
        G_MESSAGE = Text(employee_text::kChangedElsewhere);
        w.display();
        G_QUESTION = fixed(employee_text::kWriteOver, 76);
        const int32_t choice = CONFIRM();
        if (choice == 1) return store_card(true);
        if (choice == -1 && !reload()) return Step::Leave;
        w.display();
        return Step::Next;
      }
      case WriteResult::Failed:
        STOP(err);
        return Step::Leave;
      default:
        return Step::Leave;
    }
  };

  // "Записать ?" and the write.
  auto write = [&]() -> Step {
    G_QUESTION = fixed(mode == 1 ? form_text::kWrite : form_text::kWriteChanges, 76);
    int32_t answer = CONFIRM();
    if (answer == 0) return Step::Next;
    if (answer < 0) return Step::Cancel;
    uppers();
    death_dismisses(e, a);
    if (bad_month(data::field(e, data::wrk::BDAY).text())) {
      G_MESSAGE = Text(form_text::kBadBirth);
      w.refuse(kCBday);
      return Step::Next;
    }
    if (passport_fault(a)) {
      three_beeps();
      w.select(kCDocnomer);
      return Step::Next;
    }
    int missing = num(e, data::wrk::OTDEL) == 0 ? kCOtdel : num(e, data::wrk::POST) == 0 ? kCPost : num(e, data::wrk::TAB_NUMB) == 0 ? kCTab : 0;
    if (missing) {
      G_MESSAGE = Text(form_text::kRequired);
      w.display();
      s.beep(100, 30);
      s.beep(300, 30);
      s.wait_key();
      w.select(missing);
      return Step::Next;
    }
    if (tab_taken()) {
      G_MESSAGE = Text(form_text::kDuplicateTab);
      s.beep();
      s.beep();
      w.select(kCTab);
      return Step::Next;
    }
    put(e, data::wrk::SAYDOC, today());
    return store_card(false);
  };

  Form form;
  form.keep_on_cancel = true;
  upper_on_leaving(form, e, {{kCFio1, data::wrk::FIO1}, {kCFio2, data::wrk::FIO2}, {kCFio3, data::wrk::FIO3}});
  upper_on_leaving(form, a,
                   {{kCGragd, data::ank::GRAGD},
                    {kCCity, data::ank::CITY},
                    {kCRegion, data::ank::REGION},
                    {kCDepart, data::ank::DEPART},
                    {kCCountry, data::ank::COUNTRY},
                    {kCPhone, data::ank::TELEPHON},
                    {kCSeria, data::ank::SERIA},
                    {kCPutdoc, data::ank::PUTDOC}});
  form.fields[kCOtdel] = [&] { return code_rule(data::wrk::OTDEL, 1, dept_name); };
  form.fields[kCPost] = [&] { return code_rule(data::wrk::POST, 2, post_name); };
  // A refused field says why on the message line; passed, the line shows the
  // mode again.
  const Text mode_text(mode == 1 ? form_text::kAdding : form_text::kChanging);
  auto verdict = [&](bool ok, std::string_view why) {
    G_MESSAGE = ok ? mode_text : Text(why);
    return ok ? Step::Next : Step::Refuse;
  };
  form.fields[kCTab] = [&] { return verdict(!tab_taken(), form_text::kDuplicate); };
  form.fields[kCBday] = [&] { return verdict(!bad_month(data::field(e, data::wrk::BDAY).text()), form_text::kBadBirth); };
  form.fields[kCDocum] = [&] {
    if (is_blank(data::trimmed(a, data::ank::DOCUM))) document();
    upper(a, data::ank::DOCUM);
    return Step::Next;
  };
  form.fields[kCDocnomer] = [&] {
    if (!passport_fault(a)) return Step::Next;
    three_beeps();
    return Step::Stay;
  };
  form.fields[kCDmort] = [&] {
    death_dismisses(e, a);
    return Step::Next;
  };
  form.keys[key::F(2)] = [&] {
    switch (w.field()) {
      case kCOtdel: pick_code(e, data::wrk::OTDEL, 1, dept_name); break;
      case kCPost: pick_code(e, data::wrk::POST, 2, post_name); break;
      case kCAdres: address(false); break;
      case kCAdrF: address(true); break;
      case kCDocum: document(); break;
      default: break;
    }
    return Step::Next;
  };
  form.keys[key::F(5)] = [&] {
    to_buffers(e, a);
    procedures().PRN_ADB();
    // The printed new data of ADV-2 and ADV-3 come back into the card, unsaved.
    e.copy_from(data_file(data::WRK).rec());
    a.copy_from(data_file(data::ANK).rec());
    if (!is_blank(G_MESSAGE)) {
      w.display();
      s.wait_key();
    }
    return Step::Next;
  };
  form.keys[key::F(8)] = [&] {
    to_buffers(e, a);
    procedures().SHOW_ERROR(recno, 0);
    return Step::Next;
  };
  form.keys[key::CtrlF(1)] = [] {
    procedures().SHOWFILE(Text(rtrim(G_BASEDIR)) + Text(form_text::kCardDoc));
    return Step::Next;
  };
  form.keys[key::F(10)] = write;
  form.on_complete = [&](key::Code) { return write(); };
  form.on_cancel = [&](key::Code k) {
    // Esc on a changed card asks as F10 does: "Нет" leaves without writing,
    // "Возврат" goes on editing.
    if (k == key::Esc && c.changed()) return write();
    if (k == key::Esc || k == key::Interrupt) return Step::Cancel;
    w.select(kCFio1);
    return Step::Next;
  };

  w.open();
  w.select(start);
  // Changes are measured from the card as shown: the options show a blank
  // sex as its first item, which is no change of the user's.
  c.mark_read();
  run_form(w, form);
  w.close();
  G_MESSAGE.clear();
}

}  // namespace tq::personnel
