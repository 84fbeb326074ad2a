// The catalogue of the keyed record files: every record layout of the system,
// declared once.  Record buffers, field access by name, the on-disk schema and
// the build-time checks of offsets and record lengths (layouts_check.cpp) all
// come from these declarations.
//
// Conventions of the declarations:
//   - fields in record order; the offset of a field is the sum of the widths
//     before it (store::Layout::offset);
//   - dates are LONG day numbers (0 = no date); the birth and death dates of a
//     person are 10-character picture strings "dd/mm/yyyy";
//   - DECIMAL(p,s) is an exact scaled integer of (p+2) div 2 bytes;
//   - arrays are [12] (per month) or [12,2] (month x two values), the last
//     index varying fastest;
//   - a memo takes no room in the record and is declared after the fields;
//   - a key without kDup is unique.
//
// Field handles: field_id<WRK>("TAB_NUMB") resolves a field while compiling
// (an unknown name stops the build); data::field(rec, id, i, j) gives the
// element of a record, checking that the record has the handle's layout.
#pragma once

#include <span>
#include <string_view>

#include "store/layout.h"
#include "store/record.h"

namespace tq::data {

using store::Field;
using store::Key;
using store::Layout;
using store::Type;
using store::kDup;
using store::kIndex;
using store::kNoCase;
using store::kOpt;
using store::kUnique;

// ---------------------------------------------------------------------------
// Employees: WRK, file \db_kvt\WORKER, one record per employee.

inline constexpr Field kWrkFields[] = {
    {"OTDEL", Type::Short},          // department: CODE of class 1
    {"TAB_NUMB", Type::Long},        // personnel number
    {"POST", Type::Long},            // position: CODE of class 2
    {"DATE_TO", Type::Long},         // date of hiring
    {"DATE_OFF", Type::Long},        // date of dismissal, 0 while employed
    {"REGNOMER", Type::Decimal, 11, 0},  // insurance number with check digits, 0 = none
    {"FIO1", Type::String, 40},      // surname
    {"FIO2", Type::String, 40},      // first name
    {"FIO3", Type::String, 40},      // patronymic
    {"SAYDOC", Type::Long},          // date the questionnaire was filled in
    {"ERROR", Type::String, 1},      // check mark: blank, "*" errors, "!" warnings
    {"OTM", Type::Byte},             // export mark 0/1
    {"BDAY", Type::Picture, 10},     // birth date dd/mm/yyyy, day or month may be 00
    {"POL", Type::String, 1},        // sex "М" / "Ж"
};
inline constexpr Key kWrkKeys[] = {
    {"KEY1", kUnique | kNoCase, {"TAB_NUMB"}},
    {"KEY2", kUnique | kNoCase, {"OTDEL", "TAB_NUMB"}},
    // Unique among the numbers other than 0: records with 0 stay out of it.
    {"KEY3", kUnique | kOpt, {"REGNOMER"}},
    {"KEY5", kDup | kNoCase, {"FIO1"}},
};
inline constexpr Layout WRK{"WRK", "\\db_kvt\\WORKER", 161, kWrkFields, kWrkKeys};

// Questionnaires: ANK, file \db_kvt\anket, one per employee.

inline constexpr Field kAnkFields[] = {
    {"TAB_NUMB", Type::Long},
    {"TBDAY", Type::String, 8},      // "СТАНДАРТ" / "ОСОБОЕ"
    {"CITY", Type::String, 40},      // place of birth: town
    {"REGION", Type::String, 40},    // district
    {"DEPART", Type::String, 40},    // region
    {"COUNTRY", Type::String, 40},   // country
    {"ADRES", Type::String, 200},    // registration address
    {"TELEPHON", Type::String, 40},
    {"DOCUM", Type::String, 40},     // identity document kind (a NAME of class 10)
    {"SERIA", Type::String, 16},
    {"DOCNOMER", Type::String, 8},
    {"DOCDAY", Type::Long},          // date of issue
    {"PUTDOC", Type::String, 80},    // issuing authority
    {"DMORT", Type::Picture, 10},    // date of death dd/mm/yyyy
    {"GRAGD", Type::String, 20},     // citizenship
    {"D_ADR", Type::Long},           // date an address was last corrected
    {"ADR_F", Type::Memo, 200},      // actual address
};
inline constexpr Key kAnkKeys[] = {
    {"KEY1", kUnique | kNoCase, {"TAB_NUMB"}},
    // Built on demand.  Several people may have the same (or blank) document
    // data, so the index takes them all.
    {"IND1", kIndex | kDup, {"SERIA", "DOCNOMER", "DOCDAY"}},
};
inline constexpr Layout ANK{"ANK", "\\db_kvt\\anket", 594, kAnkFields, kAnkKeys};

// ---------------------------------------------------------------------------
// General classifier: CLZ, file \db_kvt\CLA_ZARP, one record per code.

inline constexpr Field kClzFields[] = {
    {"CLASS", Type::Short},              // classifier number, 0 = list of classifiers
    {"CODE", Type::Long},
    {"OKLAD", Type::Decimal, 13, 2},     // class 2: hours; class 24: employer's rate %
    {"DOPLATA", Type::Decimal, 13, 2},   // class 24: own rate % / fixed sum at the bound
    {"DATE_RED", Type::Long},            // class 24: first day of the tariff
    {"SHNAME", Type::String, 10},        // short code
    {"NAME", Type::String, 80},
    {"GRAN", Type::Long},                // class 24: lower bound of the earnings step
    {"NAK", Type::Decimal, 13, 2},       // class 24: accumulative-part rate %
    {"S_NAK", Type::Decimal, 13, 2},     // class 24: accumulative sum at the bound
};
inline constexpr Key kClzKeys[] = {
    {"KEYALL", kUnique | kNoCase | kOpt, {"CLASS", "CODE"}},
    {"KEY1", kUnique | kNoCase | kOpt, {"CLASS", "SHNAME", "DATE_RED", "GRAN"}},
    {"KEY2", kUnique | kNoCase | kOpt, {"CLASS", "SHNAME", "GRAN", "DATE_RED"}},
};
inline constexpr Layout CLZ{"CLZ", "\\db_kvt\\CLA_ZARP", 132, kClzFields, kClzKeys};

// ---------------------------------------------------------------------------
// Individual information: SZW, file \db_kvt\szw1, one form per employee and
// reporting period.

inline constexpr Field kSzwFields[] = {
    {"YEAR", Type::Short},
    {"KWART", Type::Byte},               // reporting period code (data/periods.h)
    {"OTDEL", Type::Short},
    {"TAB_NUM", Type::Long},
    {"TPF", Type::String, 4},            // type of form (class 21)
    {"ORDER", Type::Byte},               // number of the form within the employee's year
    {"NUMDOG", Type::String, 20},        // civil-law contract number
    {"DATEDOG", Type::Long},             // contract date
    {"TPAY", Type::String, 6},           // kind of payment (class 22)
    {"TPAY_DATE", Type::Long},           // first day of the tariff applied
    {"TPAYPRD", Type::Decimal, 7, 2},    // employer's rate %
    {"TPAYSTR", Type::Decimal, 7, 2},    // second figure of the tariff
    {"TPRD", Type::String, 4},           // payer category (class 24)
    {"TMONEY", Type::String, 3},         // currency (class 23)
    {"SUMMAPRD", Type::Decimal, 15, 2},
    {"SUMMASTR", Type::Decimal, 15, 2},
    {"S_NAK", Type::Decimal, 15, 2},
    {"SUM", Type::Decimal, 15, 2, 12, 2},  // [m,1] earnings, [m,2] of it sick-leave pay
    {"FL", Type::Byte, 0, 0, 12},        // month entered 1/0
    {"SCOUNT", Type::Byte},              // count of service-period lines
    {"DATERED", Type::Long},             // date entered or corrected
    {"NPACH", Type::Short},              // pack number, 0 before
    {"NOM", Type::Byte},                 // number within the pack
    {"KDT", Type::String, 4},
};
inline constexpr Key kSzwKeys[] = {
    {"KEY2", kUnique | kNoCase, {"YEAR", "KWART", "OTDEL", "TAB_NUM", "ORDER"}},
    {"KEY3", kUnique | kNoCase, {"TAB_NUM", "YEAR", "KWART", "ORDER"}},
    {"KEY4", kDup | kNoCase, {"YEAR", "NPACH", "NOM"}},
    {"K5", kUnique | kNoCase, {"YEAR", "KWART", "TPRD", "OTDEL", "TAB_NUM", "TPF", "DATEDOG"}},
};
inline constexpr Layout SZW{"SZW", "\\db_kvt\\szw1", 303, kSzwFields, kSzwKeys};

// Earlier form: SZ4, file \db_kvt\szw4; kept but neither read nor written.

inline constexpr Field kSz4Fields[] = {
    {"OTDEL", Type::Short},
    {"TAB_NUM", Type::Long},
    {"ORDER", Type::Byte},
    {"YEAR", Type::Short},
    {"TPF", Type::String, 4},
    {"TPKOR", Type::String, 4},
    {"TPRD", Type::String, 4},
    {"KDT", Type::String, 4},
    {"SUM", Type::Decimal, 15, 2},
    {"S_STRX", Type::Decimal, 15, 2},
    {"S_NAKP", Type::Decimal, 15, 2},
    {"S_DOP", Type::Decimal, 15, 2},
    {"BOL_M", Type::Byte},
    {"BOL_D", Type::Byte},
    {"OTP_M", Type::Byte},
    {"OTP_D", Type::Byte},
    {"SCOUNT", Type::Byte},
    {"DATERED", Type::Long},
    {"NPACH", Type::Short},
    {"NOM", Type::Byte},
};
inline constexpr Key kSz4Keys[] = {
    {"K2", kUnique | kNoCase, {"YEAR", "OTDEL", "TAB_NUM", "ORDER"}},
    {"K3", kUnique | kNoCase, {"TAB_NUM", "YEAR", "ORDER"}},
    {"K4", kDup | kNoCase, {"YEAR", "NPACH", "NOM"}},
};
inline constexpr Layout SZ4{"SZ4", "\\db_kvt\\szw4", 69, kSz4Fields, kSz4Keys};

// Periods of work of a form: SZS, file \db_kvt\szw1s.

inline constexpr Field kSzsFields[] = {
    {"TAB_NUM", Type::Long},
    {"YEAR", Type::Short},
    {"ORDER", Type::Byte},               // SZW:ORDER of the form
    {"ORDERP", Type::Byte},              // number of the period within the form
    {"DATE_FROM", Type::Long},
    {"DATE_TO", Type::Long},
    {"RKS", Type::String, 3},            // territorial conditions (class 25)
    {"UT", Type::String, 6},             // working conditions (class 26)
    {"SO", Type::String, 7},             // basis of computed service (class 27)
    {"SD1", Type::Short},                // months (hours)
    {"SD2", Type::Short},                // days (minutes)
    {"SD3", Type::String, 9},            // additional information (class 28)
    {"VO", Type::String, 8},             // basis of long service (class 29)
    {"VO1", Type::Short},
    {"VO2", Type::Short},
    {"VO3S", Type::Decimal, 7, 2},
    {"VO3", Type::String, 20},           // position code of the special lists (KPS:COD)
    {"DS", Type::Byte},                  // count of additional lines
    {"KOEF", Type::Decimal, 5, 2},       // regional coefficient
};
inline constexpr Key kSzsKeys[] = {
    {"KEY", kUnique | kNoCase, {"TAB_NUM", "YEAR", "ORDER", "ORDERP"}},
};
inline constexpr Layout SZS{"SZS", "\\db_kvt\\szw1s", 85, kSzsFields, kSzsKeys};

// Additional entries of a period: SZL, file \db_kvt\szw1l.

inline constexpr Field kSzlFields[] = {
    {"TAB_NUM", Type::Long},
    {"YEAR", Type::Short},
    {"ORDER", Type::Byte},
    {"ORDERP", Type::Byte},
    {"ORDERN", Type::Byte},              // number of the entry within the period
    {"UT", Type::String, 6},
    {"VO", Type::String, 7},
    {"VO1", Type::Short},
    {"VO2", Type::Short},
    {"VO3S", Type::String, 9},
    {"VO3", Type::String, 20},
    {"VI", Type::String, 8},
    {"VI1", Type::Short},
    {"VI2", Type::Short},
    {"VI3", Type::Decimal, 7, 2},
    {"RKS", Type::String, 3},
    {"KOEF", Type::Decimal, 5, 2},
};
inline constexpr Key kSzlKeys[] = {
    {"KEY", kUnique | kOpt, {"TAB_NUM", "YEAR", "ORDER", "ORDERP", "ORDERN"}},
};
inline constexpr Layout SZL{"SZL", "\\db_kvt\\szw1l", 77, kSzlFields, kSzlKeys};

// ---------------------------------------------------------------------------
// Employer's quarterly statement before 2001: REP, file \db_kvt\report.

inline constexpr Field kRepFields[] = {
    {"YEAR", Type::Short},
    {"KWART", Type::Byte},               // quarter 1..4
    {"DATEPAY", Type::Byte},             // day contributions are due
    {"WORKERS", Type::Long},
    {"PERCENT", Type::String, 26},       // payer categories of the quarter
    {"S1", Type::Decimal, 13, 2},
    {"S1A", Type::Decimal, 13, 2},
    {"S1B", Type::Decimal, 13, 2},
    {"S2N", Type::Decimal, 13, 2},
    {"S2_1", Type::Decimal, 13, 2},
    {"S2_2", Type::Decimal, 13, 2},
    {"S2_3", Type::Decimal, 13, 2},
    {"S3", Type::Decimal, 13, 2},
    {"S4", Type::Decimal, 13, 2},
    {"S5", Type::Decimal, 13, 2},
    {"S6", Type::Decimal, 13, 2},
    {"S7", Type::Decimal, 13, 2},
    {"S8", Type::Decimal, 13, 2},
    {"S9", Type::Decimal, 13, 2},
    {"S10", Type::Decimal, 13, 2},
    {"S11", Type::Decimal, 13, 2},
    {"S12N", Type::Decimal, 13, 2},
    {"S12_1", Type::Decimal, 13, 2},
    {"S12_2", Type::Decimal, 13, 2},
    {"S12_3", Type::Decimal, 13, 2},
    {"S13N", Type::Decimal, 13, 2},
    {"S13_1", Type::Decimal, 13, 2},
    {"S13_2", Type::Decimal, 13, 2},
    {"S13_3", Type::Decimal, 13, 2},
    {"S13W", Type::Decimal, 13, 2},
    {"S14", Type::Decimal, 13, 2},
    {"S15", Type::Decimal, 13, 2},
    {"S16", Type::Decimal, 13, 2},
    {"S16A", Type::Decimal, 13, 2},
    {"S16B", Type::Decimal, 13, 2},
};
inline constexpr Key kRepKeys[] = {
    {"KEY", kUnique | kNoCase, {"YEAR", "KWART"}},
};
inline constexpr Layout REP{"REP", "\\db_kvt\\report", 244, kRepFields, kRepKeys};

// Calculation statements by payer category from 2001: RSV, file \db_kvt\reposv.

inline constexpr Field kRsvFields[] = {
    {"YEAR", Type::Short},
    {"KWART", Type::Byte},               // reporting period code
    {"NV", Type::Byte},                  // number of the statement in the period
    {"TPF", Type::String, 4},            // payer category
    {"VAL", Type::String, 4},            // currency
    {"KP", Type::Byte},                  // packs handed over
    {"KSZW", Type::Long},                // forms in those packs
    {"ZAD", Type::Decimal, 15, 2},       // arrears at the start
    {"ZARP", Type::Decimal, 15, 2, 12},  // per month: earnings
    {"BOL", Type::Decimal, 15, 2, 12},   // per month: of which sick-leave pay
    {"QUANT", Type::Short, 0, 0, 12},    // per month: average number of employees
    {"TARIF", Type::String, 1, 0, 12},   // per month: "М" maximum or "Р" regressive
    {"NACH", Type::Decimal, 15, 2, 12},  // per month: accrued
    {"PERECH", Type::Decimal, 15, 2, 12},  // per month: transferred
    {"FL", Type::Byte, 0, 0, 12},        // per month: 1 = line deleted
    {"D_RED", Type::Long},
    {"ERROR", Type::String, 1},          // check mark
};
inline constexpr Key kRsvKeys[] = {
    {"K1", kUnique | kNoCase, {"YEAR", "KWART", "TPF"}},
    {"K2", kUnique | kNoCase, {"YEAR", "KWART", "NV"}},
};
inline constexpr Layout RSV{"RSV", "\\db_kvt\\reposv", 462, kRsvFields, kRsvKeys};

// Income subject to contributions before 2001: FND, file \db_kvt\fond.

inline constexpr Field kFndFields[] = {
    {"YEAR", Type::Short},
    {"KWART", Type::Byte},               // quarter 1..4
    {"CPAY", Type::String, 6},           // payer category
    {"DATE_RED", Type::Long},            // start date of the category's tariff
    {"SUMMN", Type::Decimal, 15, 2},     // previous quarters of the year
    {"SUMM1", Type::Decimal, 15, 2},
    {"SUMM2", Type::Decimal, 15, 2},
    {"SUMM3", Type::Decimal, 15, 2},
};
inline constexpr Key kFndKeys[] = {
    {"KEY", kUnique | kNoCase, {"YEAR", "KWART", "CPAY"}},
};
inline constexpr Layout FND{"FND", "\\db_kvt\\fond", 45, kFndFields, kFndKeys};

// ---------------------------------------------------------------------------
// Error lists of the checks: ERR (employees), ERS (statements).

inline constexpr Field kErrFields[] = {
    {"TAB_NUM", Type::Long},
    {"PTR", Type::Long},                 // record number in WRK
    {"PTR2", Type::Long},                // 0 = questionnaire, else record number in SZW
    {"ERROR", Type::Memo, 765},          // message: three segments of 255
};
inline constexpr Key kErrKeys[] = {
    {"KEY", kDup | kNoCase, {"TAB_NUM"}},
};
inline constexpr Layout ERR{"ERR", "\\report\\error", 12, kErrFields, kErrKeys};

inline constexpr Field kErsFields[] = {
    {"YEAR", Type::Short},
    {"KWART", Type::Byte},
    {"NV", Type::Byte},
    {"PTR", Type::Long},                 // record number in RSV
    {"ERROR", Type::Memo, 765},
};
inline constexpr Key kErsKeys[] = {
    {"K1", kDup | kNoCase, {"YEAR", "KWART", "NV"}},
};
inline constexpr Layout ERS{"ERS", "\\report\\errsv", 8, kErsFields, kErsKeys};

// ---------------------------------------------------------------------------
// Lists of positions for special work conditions: KPS, file \db_kvt\kps.

inline constexpr Field kKpsFields[] = {
    {"GL", Type::Short},                 // chapter
    {"P", Type::String, 2},
    {"PP", Type::String, 2},
    {"PPP", Type::String, 2},
    {"COD", Type::String, 20},           // position code as written into the forms
    {"NAME", Type::String, 255},
};
inline constexpr Key kKpsKeys[] = {
    {"ALL", kDup | kNoCase | kOpt, {"GL", "P", "PP", "PPP", "COD"}},
    {"CODU", kDup | kNoCase | kOpt, {"COD"}},
};
inline constexpr Layout KPS{"KPS", "\\db_kvt\\kps", 283, kKpsFields, kKpsKeys};

// Address classifier KLADR: KLD settlements, STT streets, S_N abbreviations.

inline constexpr Field kKldFields[] = {
    {"NAME", Type::String, 40},
    {"SOCR", Type::String, 10},
    {"CODE", Type::String, 11},          // region 2, district 3, town 3, settlement 3
    {"INDEX", Type::String, 6},
    {"GNINMB", Type::String, 4},
    {"OCATD", Type::String, 11},
    {"SYSCOD", Type::String, 10},
};
inline constexpr Key kKldKeys[] = {
    {"K1", kUnique | kNoCase, {"NAME", "CODE"}},
    {"K2", kUnique | kNoCase, {"CODE"}},
};
inline constexpr Layout KLD{"KLD", "\\db_u\\kladr", 92, kKldFields, kKldKeys};

inline constexpr Field kSttFields[] = {
    {"NAME", Type::String, 40},
    {"SOCR", Type::String, 10},
    {"CODE", Type::String, 15},          // settlement code (11) + street number (4)
    {"INDEX", Type::String, 6},
    {"GNINMB", Type::String, 4},
    {"OCATD", Type::String, 11},
};
inline constexpr Key kSttKeys[] = {
    {"K1", kUnique | kNoCase, {"NAME", "CODE"}},
};
inline constexpr Layout STT{"STT", "\\db_u\\street", 86, kSttFields, kSttKeys};

inline constexpr Field kSnFields[] = {
    {"LEVEL", Type::String, 5},
    {"SCNAME", Type::String, 11},
    {"SOCRNAME", Type::String, 30},
    {"KOD_T_ST", Type::String, 3},
};
inline constexpr Key kSnKeys[] = {
    {"K1", kUnique | kNoCase, {"SCNAME", "LEVEL"}},
};
inline constexpr Layout S_N{"S_N", "\\db_u\\socrbase", 49, kSnFields, kSnKeys};

// ---------------------------------------------------------------------------
// Working files of the pack export.  Their real names are made at run time:
// the line map of a pack is "\report\" + the pack number in 5 digits, the
// selection file "\report\sp" + a number in 6 digits.  The paths below are
// those names for number 0 and serve only as the files' default names.

inline constexpr Field kOutFields[] = {
    {"TYPE", Type::Byte},                // 1 questionnaire, 2 form, 3 statement
    {"PTR", Type::Long},                 // record number in WRK, SZW or RSV
    {"STR", Type::Short},                // line of the pack file the document starts on
    {"ERROR", Type::Memo, 765},          // the checker's text about that document
};
inline constexpr Layout OUT{"OUT", "\\report\\00000", 7, kOutFields, {}};

inline constexpr Field kPicFields[] = {
    {"NUM", Type::Long},                 // sequence number of the selection
    {"PTR", Type::Long},                 // record number in SZW
    {"TYPE", Type::Byte},                // 0 ordinary, 1 privileged; or the old pack number
    {"TPRD", Type::String, 4},           // payer category
};
inline constexpr Key kPicKeys[] = {
    {"KEY", kDup | kNoCase | kOpt, {"TYPE", "NUM"}},
    {"KEY1", kUnique | kNoCase, {"TPRD", "TYPE", "NUM"}},
};
inline constexpr Layout PIC{"PIC", "\\report\\sp000000", 13, kPicFields, kPicKeys};

// ---------------------------------------------------------------------------
// The catalogue.

// The fourteen files opened at start-up, in the order they are opened and
// closed, followed by REP and ERS, which their procedures open themselves.
inline constexpr const Layout* kCatalogue[] = {
    &WRK, &ANK, &CLZ, &SZW, &SZ4, &SZS, &SZL, &RSV, &FND, &ERR, &KPS, &STT, &KLD, &S_N,
    &REP, &ERS,
};
inline constexpr int kOpenedAtStart = 14;

// The fourteen files of the open and close procedures, in their order.
constexpr std::span<const Layout* const> opened_files() {
  return std::span<const Layout* const>(kCatalogue).first(kOpenedAtStart);
}
// All sixteen data files.
constexpr std::span<const Layout* const> data_files() { return kCatalogue; }

// The working files of the pack export.
inline constexpr const Layout* kWorkingFiles[] = {&OUT, &PIC};

// The layout with this record prefix ("WRK"), data files and working files
// alike; nullptr when there is none.
constexpr const Layout* find_layout(std::string_view prefix) {
  for (const Layout* l : kCatalogue)
    if (l->prefix == prefix) return l;
  for (const Layout* l : kWorkingFiles)
    if (l->prefix == prefix) return l;
  return nullptr;
}

// ---------------------------------------------------------------------------
// Field handles.

struct FieldId {
  const Layout* layout;
  int index;
};

template <const Layout& L>
consteval FieldId field_id(std::string_view name) {
  int i = L.field_index(name);
  if (i < 0) throw "no field of that name in this layout";
  return {&L, i};
}

// Element [i, j] (from 1) of the field in `rec`; std::logic_error when `rec`
// is a record of another layout, std::out_of_range for an index outside the
// field's dimensions.
store::FieldRef field(store::Record& rec, FieldId id, int i = 1, int j = 1);

// Reading and writing one element through a handle.
inline int64_t num(store::Record& rec, FieldId id, int i = 1, int j = 1) { return field(rec, id, i, j).num(); }
// The text at its full width / without trailing blanks.
inline Text text(store::Record& rec, FieldId id, int i = 1, int j = 1) { return field(rec, id, i, j).text(); }
inline Text trimmed(store::Record& rec, FieldId id, int i = 1, int j = 1) { return field(rec, id, i, j).trimmed(); }
inline void put(store::Record& rec, FieldId id, int64_t v) { field(rec, id).set(v); }
inline void put(store::Record& rec, FieldId id, std::string_view v) { field(rec, id).set(v); }

}  // namespace tq::data
