// The address conversion mode, headless: which employees it lists, which
// address it converts first, refusing and writing a result, the questionnaire
// added for an employee without one, the empty list.
#include "personnel/conv_adr.h"

#include <gtest/gtest.h>

#include "personnel/adres.h"
#include "personnel_fixture.h"

namespace tq::testing {
namespace {

using screen::ScriptScreen;
// Dereferences the conversion unchecked, so pass it only text that has a CP866 form.
Text cp(std::string_view utf8) { return *cp866::from_utf8(utf8); }

// Adds to the personnel files the three catalogues the conversion is tested against, one row in
// each. An address can therefore be matched only to the town ТВЕРЬ and the street ЛЕНИНА.
class Conversion : public PersonnelFiles {
 protected:
  void SetUp() override {
    PersonnelFiles::SetUp();
    for (const store::Layout* l : {&data::KLD, &data::STT, &data::S_N})
      ASSERT_EQ(data_file(*l).create(native_name(*l)), 0);
    // The codes tie the rows together: the street's 690000010000001 is the town's 69000001000
    // followed by 0001. Change one and the other has to follow.
    place(data::KLD, {data::kld::NAME, data::kld::SOCR, data::kld::CODE}, {"ТВЕРЬ", "Г", "69000001000"});
    place(data::STT, {data::stt::NAME, data::stt::SOCR, data::stt::CODE}, {"ЛЕНИНА", "УЛ", "690000010000001"});
    place(data::S_N, {data::s_n::LEVEL, data::s_n::SCNAME, data::s_n::SOCRNAME}, {"5", "УЛ", "УЛИЦА"});
    // The address parts are global, so they are emptied before and after each test to keep one
    // test's address out of the next.
    ADR_PARTS.clear();
  }
  void TearDown() override {
    for (const store::Layout* l : {&data::KLD, &data::STT, &data::S_N}) data_file(*l).close();
    ADR_PARTS.clear();
    PersonnelFiles::TearDown();
  }
  // Pairs f[i] with v[i]. A failed assertion here returns from this helper only; SetUp goes on to
  // its next line.
  static void place(const store::Layout& l, std::array<store::FieldId, 3> f, std::array<const char*, 3> v) {
    store::File& file = data_file(l);
    file.rec().clear();
    for (int i = 0; i < 3; ++i) file.rec().field(f[static_cast<std::size_t>(i)]).set(cp(v[static_cast<std::size_t>(i)]));
    ASSERT_EQ(file.add(), 0);
  }
  // An employee with a questionnaire holding these addresses.
  void employee(int32_t tab, const char* surname, const char* reg, const char* actual) {
    add_employee(1, tab, cp(surname));
    // One questionnaire record holds both addresses: registration in the ADRES field, actual in
    // the memo.
    store::File& a = data_file(data::ANK);
    a.rec().clear();
    a.rec().field(data::ank::TAB_NUMB).set(tab);
    a.rec().field(data::ank::ADRES).set(cp(reg));
    a.rec().set_memo(cp(actual));
    ASSERT_EQ(a.add(), 0);
  }
  // Gives "(none)" when the employee has no questionnaire, which keeps that case apart from a
  // stored but empty address.
  Text address(int32_t tab, bool actual) {
    store::File& a = data_file(data::ANK);
    a.rec().clear();
    a.rec().field(data::ank::TAB_NUMB).set(tab);
    if (a.get(data::ank::KEY1) != 0) return "(none)";
    return actual ? Text(rtrim(a.rec().memo())) : a.rec().text(data::ank::ADRES);
  }
  // A missing picture gives an empty string, which would satisfy a check that a name is absent.
  // The tests therefore assert the number of shots first.
  std::string screen_text(std::size_t i) const { return i < shots.size() ? shots[i].dump() : std::string(); }
};

// An address already in converted form: nine commas separating ten parts, some of them empty.
const char* kDone = ",170000,,,ТВЕРЬ Г,,ЛЕНИНА УЛ,Д.1,,";

TEST_F(Conversion, ListsOnlyWhatNeedsConvertingRegistrationFirst) {
  employee(1001, "АДАМОВ", kDone, "");                        // done: not listed
  employee(1002, "БОРИСОВ", "170000 ТВЕРЬ УЛ.ЛЕНИНА 5 КВ 12", "");  // registration
  // The registration address is already converted, so the actual one is offered.
  employee(1003, "ВЛАСОВ", kDone, "ГДЕТО ДАЛЕКО");             // actual
  add_employee(1, 1004, cp("ГУСЕВ"));                         // no questionnaire
  con.push(ScriptScreen{});
  con.key(key::Down);
  con.push(ScriptScreen{});
  con.key(key::F(10));
  personnel::CONV_ADR();
  ASSERT_EQ(shots.size(), 2u);
  std::string first = screen_text(0), second = screen_text(1);
  EXPECT_EQ(first.find("АДАМОВ"), std::string::npos) << first;
  EXPECT_NE(first.find("БОРИСОВ"), std::string::npos);
  EXPECT_NE(first.find("ВЛАСОВ"), std::string::npos);
  EXPECT_NE(first.find("ГУСЕВ"), std::string::npos);
  EXPECT_NE(first.find("РЕЖИМ  КОНВЕРТАЦИИ  АДРЕСА"), std::string::npos);
  EXPECT_NE(first.find("Адрес РЕГИСТРАЦИИ"), std::string::npos) << first;
  // The index moves to the second part, the catalogues supply the order "ТВЕРЬ Г" and "ЛЕНИНА УЛ",
  // and 5 and 12 become Д.5 and КВ.12.
  EXPECT_NE(first.find(",170000,,,ТВЕРЬ Г,,ЛЕНИНА УЛ,Д.5,,КВ.12"), std::string::npos) << first;
  EXPECT_NE(second.find("Адрес ФАКТИЧЕСКИЙ"), std::string::npos) << second;
  EXPECT_NE(second.find("Ошибка: индекс, регион!!!"), std::string::npos) << second;
}

TEST_F(Conversion, F4RefusesAResultWithErrorsAndWritesAGoodOne) {
  employee(1002, "БОРИСОВ", "170000 ТВЕРЬ УЛ.ЛЕНИНА 5 КВ 12", "");
  employee(1003, "ВЛАСОВ", kDone, "ГДЕТО ДАЛЕКО");
  // Down reaches ВЛАСОВ, whose address has no index or region, so F4 is refused. Enter dismisses
  // the message, and Up returns to БОРИСОВ, whose result can be written.
  con.keys({key::Down, key::F(4)});
  con.push(ScriptScreen{});
  con.keys({key::Enter, key::Up, key::F(4)});
  con.push(ScriptScreen{});
  con.keys({key::Enter});  // "Да"
  con.push(ScriptScreen{});
  con.key(key::F(10));
  personnel::CONV_ADR();
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_NE(screen_text(0).find("Перед записью исправьте ОШИБКИ !!!"), std::string::npos) << screen_text(0);
  EXPECT_NE(screen_text(1).find("Записываем адрес для БОРИСОВ И.И.?"), std::string::npos) << screen_text(1);
  EXPECT_EQ(cp866::to_utf8(address(1002, false)), ",170000,,,ТВЕРЬ Г,,ЛЕНИНА УЛ,Д.5,,КВ.12");
  // The refused F4 left the stored text as it was.
  EXPECT_EQ(cp866::to_utf8(address(1003, true)), "ГДЕТО ДАЛЕКО");
  EXPECT_EQ(screen_text(2).find("БОРИСОВ"), std::string::npos) << "converted: the employee leaves the list";
}

TEST_F(Conversion, EnterEditsAndAddsAMissingQuestionnaire) {
  add_employee(1, 1004, cp("ГУСЕВ"));
  con.key(key::Enter);   // the editor on the (empty) converted text
  con.key(key::F(10));   // its parts as they are
  con.key(key::Enter);   // "Да"
  con.key(key::F(10));
  personnel::CONV_ADR();
  // Ten empty parts are stored through the editor, without F4. Any answer but "(none)" also proves
  // that the questionnaire was added.
  EXPECT_EQ(cp866::to_utf8(address(1004, false)), ",,,,,,,,,");
}

TEST_F(Conversion, NothingToConvertShowsTheWarning) {
  employee(1001, "АДАМОВ", kDone, "");
  con.push(ScriptScreen{});
  // The single Enter answers the warning; the mode then returns without asking for another key.
  con.key(key::Enter);
  personnel::CONV_ADR();
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_NE(screen_text(0).find("Записей по данному фильтру не найдено !!!"), std::string::npos) << screen_text(0);
  EXPECT_TRUE(con.script_done());
}

}  // namespace
}  // namespace tq::testing
