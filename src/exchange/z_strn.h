// LOAD_STR_NOM: the file of assigned insurance numbers.  One fixed-layout
// record per insured person: his questionnaire data and the number.  Each
// employee gets his number: found by the number (nothing to do), else by
// identity document through the questionnaires; a person who matches nobody
// can be added as an employee with his questionnaire.
//
// THE FILE.  CP866, a header of 130 bytes (bytes 96-100, from 1, the format
// version, "2.00"), then records of 605 bytes (version up to 2) or 615 bytes
// (above 2), each ending with two bytes that are not read; a final 0x1A is
// allowed.  Offsets within a record, from 0:
//
//                                    up to 2   above 2
//   record kind (4), code (3)           0, 4      0, 4
//   date of filling dd/mm/yyyy          7         7
//   surname, first name, patronymic     17, 57, 97 (40 each)
//   sex (1), birth date dd/mm/yyyy      137, 138
//   place of birth: town, district,     148, 188, 228, 268 (40 each)
//     region, country
//   kind of document (40)               312       312
//   series: first part                  352 (6)   352 (8)
//           second part                 358 (2)   360 (8)
//   document number (6)                 360       370
//   date of issue dd/mm/yyyy            366       376
//   registration index (6), address (80) 377, 383  387, 393
//   actual index (6), address (80)      463, 469  473, 479
//   telephone (40)                      549       559
//   insurance number "000-000-000 00"   589       599
//
// CHECK FIRST.  The whole file is read and checked before anything is
// written: a file that is not 130 bytes and whole records is not loaded
// ("обрыв записи 3 из 5").  A record whose insurance number is malformed or
// carries wrong check digits is refused (" ошибка страх.номера").
//
// ONE PERSON AT A TIME.  The questions about a person ("Такой не нейден.
// Добавить?", the automatic numbering, the number window) are asked before
// anything of his is written, and what the run wrote before is committed
// before each question; his employee and questionnaire are then written
// together (a clash is found before writing: " добавл.анкеты"), so each
// person is there whole or not at all.  A write that fails ends the run
// (ok and error of the result): what followed the last commit is undone.  "Нет" and Esc in the number
// window refuse the person with " отказ от добавл.".  Every refused record is
// listed in "\report\regnomer.txt" of the base, paged.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "core/cp866.h"
#include "core/date.h"

namespace tq {

void LOAD_STR_NOM();

namespace strn {

inline constexpr int kHeader = 130;

struct Person {
  Text kind, code, filled;
  Text fio1, fio2, fio3, pol, bday;
  Text city, region, depart, country, docum;
  Text seria, docnomer;
  DayNumber docday;
  Text adres, adr_f, telephon;
  Text regnomer_text;
  std::optional<int64_t> regnomer;  // nullopt: malformed or wrong check digits
};

struct File {
  Text show1, show2;  // header bytes 5-18 and 19-58
  int version = 0;    // in hundredths
  std::vector<Person> people;
};

// Reads and checks a whole file; nullopt and the fault when it is refused.
std::optional<File> read(std::string_view bytes, Text* fault);

// How the run asks its questions (the screen's, or a test's).
struct Questions {
  std::function<bool(const Person&)> add;           // "Такой не нейден. Добавить?"
  std::function<bool()> automatic;                  // "Добавлять с автоматическим присвоением таб.N~?"
  std::function<int16_t()> department;              // the lowest department (SET_OTDEL), not 0
  std::function<std::optional<int64_t>()> number;   // the number window; nullopt for Esc
};

struct Refusal {
  Person person;
  Text reason;
};

struct Result {
  int ok = 0;  // 0, or the error of a write that ended the run
  Text error;
  int numbered = 0, added = 0;
  std::vector<Refusal> refused;
};

Result load(const File& f, const Questions& q, const std::function<void(const Person&)>& shown = {});

// The report's lines, paged (without line ends).
std::vector<Text> report_lines(const std::vector<Refusal>& refused);

}  // namespace strn
}  // namespace tq
