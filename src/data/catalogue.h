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
// Field and key handles: beside each layout, a namespace named after its
// prefix holds one handle per field and per key, made while compiling from
// the names of the declaration (wrk::TAB_NUMB, szw::KEY3), so that a handle
// cannot drift from its layout and a misspelt name stops the build.  These
// are the only handles of the system: code names a field or a key through
// them, never by a string, except where the name comes from data.
// data::field(rec, id, i, j) and rec.field(id, i, j) give the element of a
// record, checking that the record has the handle's layout.
#pragma once

#include <span>
#include <string_view>

#include "store/layout.h"
#include "store/record.h"

namespace tq::data {

using store::Field;
using store::FieldId;
using store::Key;
using store::KeyId;
using store::field_id;
using store::key_id;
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
namespace wrk {
inline constexpr FieldId OTDEL = field_id<WRK>("OTDEL");
inline constexpr FieldId TAB_NUMB = field_id<WRK>("TAB_NUMB");
inline constexpr FieldId POST = field_id<WRK>("POST");
inline constexpr FieldId DATE_TO = field_id<WRK>("DATE_TO");
inline constexpr FieldId DATE_OFF = field_id<WRK>("DATE_OFF");
inline constexpr FieldId REGNOMER = field_id<WRK>("REGNOMER");
inline constexpr FieldId FIO1 = field_id<WRK>("FIO1");
inline constexpr FieldId FIO2 = field_id<WRK>("FIO2");
inline constexpr FieldId FIO3 = field_id<WRK>("FIO3");
inline constexpr FieldId SAYDOC = field_id<WRK>("SAYDOC");
inline constexpr FieldId ERROR = field_id<WRK>("ERROR");
inline constexpr FieldId OTM = field_id<WRK>("OTM");
inline constexpr FieldId BDAY = field_id<WRK>("BDAY");
inline constexpr FieldId POL = field_id<WRK>("POL");
inline constexpr KeyId KEY1 = key_id<WRK>("KEY1");
inline constexpr KeyId KEY2 = key_id<WRK>("KEY2");
inline constexpr KeyId KEY3 = key_id<WRK>("KEY3");
inline constexpr KeyId KEY5 = key_id<WRK>("KEY5");
}  // namespace wrk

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
namespace ank {
inline constexpr FieldId TAB_NUMB = field_id<ANK>("TAB_NUMB");
inline constexpr FieldId TBDAY = field_id<ANK>("TBDAY");
inline constexpr FieldId CITY = field_id<ANK>("CITY");
inline constexpr FieldId REGION = field_id<ANK>("REGION");
inline constexpr FieldId DEPART = field_id<ANK>("DEPART");
inline constexpr FieldId COUNTRY = field_id<ANK>("COUNTRY");
inline constexpr FieldId ADRES = field_id<ANK>("ADRES");
inline constexpr FieldId TELEPHON = field_id<ANK>("TELEPHON");
inline constexpr FieldId DOCUM = field_id<ANK>("DOCUM");
inline constexpr FieldId SERIA = field_id<ANK>("SERIA");
inline constexpr FieldId DOCNOMER = field_id<ANK>("DOCNOMER");
inline constexpr FieldId DOCDAY = field_id<ANK>("DOCDAY");
inline constexpr FieldId PUTDOC = field_id<ANK>("PUTDOC");
inline constexpr FieldId DMORT = field_id<ANK>("DMORT");
inline constexpr FieldId GRAGD = field_id<ANK>("GRAGD");
inline constexpr FieldId D_ADR = field_id<ANK>("D_ADR");
inline constexpr FieldId ADR_F = field_id<ANK>("ADR_F");
inline constexpr KeyId KEY1 = key_id<ANK>("KEY1");
inline constexpr KeyId IND1 = key_id<ANK>("IND1");
}  // namespace ank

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
namespace clz {
inline constexpr FieldId CLASS = field_id<CLZ>("CLASS");
inline constexpr FieldId CODE = field_id<CLZ>("CODE");
inline constexpr FieldId OKLAD = field_id<CLZ>("OKLAD");
inline constexpr FieldId DOPLATA = field_id<CLZ>("DOPLATA");
inline constexpr FieldId DATE_RED = field_id<CLZ>("DATE_RED");
inline constexpr FieldId SHNAME = field_id<CLZ>("SHNAME");
inline constexpr FieldId NAME = field_id<CLZ>("NAME");
inline constexpr FieldId GRAN = field_id<CLZ>("GRAN");
inline constexpr FieldId NAK = field_id<CLZ>("NAK");
inline constexpr FieldId S_NAK = field_id<CLZ>("S_NAK");
inline constexpr KeyId KEYALL = key_id<CLZ>("KEYALL");
inline constexpr KeyId KEY1 = key_id<CLZ>("KEY1");
inline constexpr KeyId KEY2 = key_id<CLZ>("KEY2");
}  // namespace clz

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
namespace szw {
inline constexpr FieldId YEAR = field_id<SZW>("YEAR");
inline constexpr FieldId KWART = field_id<SZW>("KWART");
inline constexpr FieldId OTDEL = field_id<SZW>("OTDEL");
inline constexpr FieldId TAB_NUM = field_id<SZW>("TAB_NUM");
inline constexpr FieldId TPF = field_id<SZW>("TPF");
inline constexpr FieldId ORDER = field_id<SZW>("ORDER");
inline constexpr FieldId NUMDOG = field_id<SZW>("NUMDOG");
inline constexpr FieldId DATEDOG = field_id<SZW>("DATEDOG");
inline constexpr FieldId TPAY = field_id<SZW>("TPAY");
inline constexpr FieldId TPAY_DATE = field_id<SZW>("TPAY_DATE");
inline constexpr FieldId TPAYPRD = field_id<SZW>("TPAYPRD");
inline constexpr FieldId TPAYSTR = field_id<SZW>("TPAYSTR");
inline constexpr FieldId TPRD = field_id<SZW>("TPRD");
inline constexpr FieldId TMONEY = field_id<SZW>("TMONEY");
inline constexpr FieldId SUMMAPRD = field_id<SZW>("SUMMAPRD");
inline constexpr FieldId SUMMASTR = field_id<SZW>("SUMMASTR");
inline constexpr FieldId S_NAK = field_id<SZW>("S_NAK");
inline constexpr FieldId SUM = field_id<SZW>("SUM");
inline constexpr FieldId FL = field_id<SZW>("FL");
inline constexpr FieldId SCOUNT = field_id<SZW>("SCOUNT");
inline constexpr FieldId DATERED = field_id<SZW>("DATERED");
inline constexpr FieldId NPACH = field_id<SZW>("NPACH");
inline constexpr FieldId NOM = field_id<SZW>("NOM");
inline constexpr FieldId KDT = field_id<SZW>("KDT");
inline constexpr KeyId KEY2 = key_id<SZW>("KEY2");
inline constexpr KeyId KEY3 = key_id<SZW>("KEY3");
inline constexpr KeyId KEY4 = key_id<SZW>("KEY4");
inline constexpr KeyId K5 = key_id<SZW>("K5");
}  // namespace szw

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
namespace sz4 {
inline constexpr FieldId OTDEL = field_id<SZ4>("OTDEL");
inline constexpr FieldId TAB_NUM = field_id<SZ4>("TAB_NUM");
inline constexpr FieldId ORDER = field_id<SZ4>("ORDER");
inline constexpr FieldId YEAR = field_id<SZ4>("YEAR");
inline constexpr FieldId TPF = field_id<SZ4>("TPF");
inline constexpr FieldId TPKOR = field_id<SZ4>("TPKOR");
inline constexpr FieldId TPRD = field_id<SZ4>("TPRD");
inline constexpr FieldId KDT = field_id<SZ4>("KDT");
inline constexpr FieldId SUM = field_id<SZ4>("SUM");
inline constexpr FieldId S_STRX = field_id<SZ4>("S_STRX");
inline constexpr FieldId S_NAKP = field_id<SZ4>("S_NAKP");
inline constexpr FieldId S_DOP = field_id<SZ4>("S_DOP");
inline constexpr FieldId BOL_M = field_id<SZ4>("BOL_M");
inline constexpr FieldId BOL_D = field_id<SZ4>("BOL_D");
inline constexpr FieldId OTP_M = field_id<SZ4>("OTP_M");
inline constexpr FieldId OTP_D = field_id<SZ4>("OTP_D");
inline constexpr FieldId SCOUNT = field_id<SZ4>("SCOUNT");
inline constexpr FieldId DATERED = field_id<SZ4>("DATERED");
inline constexpr FieldId NPACH = field_id<SZ4>("NPACH");
inline constexpr FieldId NOM = field_id<SZ4>("NOM");
inline constexpr KeyId K2 = key_id<SZ4>("K2");
inline constexpr KeyId K3 = key_id<SZ4>("K3");
inline constexpr KeyId K4 = key_id<SZ4>("K4");
}  // namespace sz4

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
namespace szs {
inline constexpr FieldId TAB_NUM = field_id<SZS>("TAB_NUM");
inline constexpr FieldId YEAR = field_id<SZS>("YEAR");
inline constexpr FieldId ORDER = field_id<SZS>("ORDER");
inline constexpr FieldId ORDERP = field_id<SZS>("ORDERP");
inline constexpr FieldId DATE_FROM = field_id<SZS>("DATE_FROM");
inline constexpr FieldId DATE_TO = field_id<SZS>("DATE_TO");
inline constexpr FieldId RKS = field_id<SZS>("RKS");
inline constexpr FieldId UT = field_id<SZS>("UT");
inline constexpr FieldId SO = field_id<SZS>("SO");
inline constexpr FieldId SD1 = field_id<SZS>("SD1");
inline constexpr FieldId SD2 = field_id<SZS>("SD2");
inline constexpr FieldId SD3 = field_id<SZS>("SD3");
inline constexpr FieldId VO = field_id<SZS>("VO");
inline constexpr FieldId VO1 = field_id<SZS>("VO1");
inline constexpr FieldId VO2 = field_id<SZS>("VO2");
inline constexpr FieldId VO3S = field_id<SZS>("VO3S");
inline constexpr FieldId VO3 = field_id<SZS>("VO3");
inline constexpr FieldId DS = field_id<SZS>("DS");
inline constexpr FieldId KOEF = field_id<SZS>("KOEF");
inline constexpr KeyId KEY = key_id<SZS>("KEY");
}  // namespace szs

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
namespace szl {
inline constexpr FieldId TAB_NUM = field_id<SZL>("TAB_NUM");
inline constexpr FieldId YEAR = field_id<SZL>("YEAR");
inline constexpr FieldId ORDER = field_id<SZL>("ORDER");
inline constexpr FieldId ORDERP = field_id<SZL>("ORDERP");
inline constexpr FieldId ORDERN = field_id<SZL>("ORDERN");
inline constexpr FieldId UT = field_id<SZL>("UT");
inline constexpr FieldId VO = field_id<SZL>("VO");
inline constexpr FieldId VO1 = field_id<SZL>("VO1");
inline constexpr FieldId VO2 = field_id<SZL>("VO2");
inline constexpr FieldId VO3S = field_id<SZL>("VO3S");
inline constexpr FieldId VO3 = field_id<SZL>("VO3");
inline constexpr FieldId VI = field_id<SZL>("VI");
inline constexpr FieldId VI1 = field_id<SZL>("VI1");
inline constexpr FieldId VI2 = field_id<SZL>("VI2");
inline constexpr FieldId VI3 = field_id<SZL>("VI3");
inline constexpr FieldId RKS = field_id<SZL>("RKS");
inline constexpr FieldId KOEF = field_id<SZL>("KOEF");
inline constexpr KeyId KEY = key_id<SZL>("KEY");
}  // namespace szl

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
namespace rep {
inline constexpr FieldId YEAR = field_id<REP>("YEAR");
inline constexpr FieldId KWART = field_id<REP>("KWART");
inline constexpr FieldId DATEPAY = field_id<REP>("DATEPAY");
inline constexpr FieldId WORKERS = field_id<REP>("WORKERS");
inline constexpr FieldId PERCENT = field_id<REP>("PERCENT");
inline constexpr FieldId S1 = field_id<REP>("S1");
inline constexpr FieldId S1A = field_id<REP>("S1A");
inline constexpr FieldId S1B = field_id<REP>("S1B");
inline constexpr FieldId S2N = field_id<REP>("S2N");
inline constexpr FieldId S2_1 = field_id<REP>("S2_1");
inline constexpr FieldId S2_2 = field_id<REP>("S2_2");
inline constexpr FieldId S2_3 = field_id<REP>("S2_3");
inline constexpr FieldId S3 = field_id<REP>("S3");
inline constexpr FieldId S4 = field_id<REP>("S4");
inline constexpr FieldId S5 = field_id<REP>("S5");
inline constexpr FieldId S6 = field_id<REP>("S6");
inline constexpr FieldId S7 = field_id<REP>("S7");
inline constexpr FieldId S8 = field_id<REP>("S8");
inline constexpr FieldId S9 = field_id<REP>("S9");
inline constexpr FieldId S10 = field_id<REP>("S10");
inline constexpr FieldId S11 = field_id<REP>("S11");
inline constexpr FieldId S12N = field_id<REP>("S12N");
inline constexpr FieldId S12_1 = field_id<REP>("S12_1");
inline constexpr FieldId S12_2 = field_id<REP>("S12_2");
inline constexpr FieldId S12_3 = field_id<REP>("S12_3");
inline constexpr FieldId S13N = field_id<REP>("S13N");
inline constexpr FieldId S13_1 = field_id<REP>("S13_1");
inline constexpr FieldId S13_2 = field_id<REP>("S13_2");
inline constexpr FieldId S13_3 = field_id<REP>("S13_3");
inline constexpr FieldId S13W = field_id<REP>("S13W");
inline constexpr FieldId S14 = field_id<REP>("S14");
inline constexpr FieldId S15 = field_id<REP>("S15");
inline constexpr FieldId S16 = field_id<REP>("S16");
inline constexpr FieldId S16A = field_id<REP>("S16A");
inline constexpr FieldId S16B = field_id<REP>("S16B");
inline constexpr KeyId KEY = key_id<REP>("KEY");
}  // namespace rep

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
namespace rsv {
inline constexpr FieldId YEAR = field_id<RSV>("YEAR");
inline constexpr FieldId KWART = field_id<RSV>("KWART");
inline constexpr FieldId NV = field_id<RSV>("NV");
inline constexpr FieldId TPF = field_id<RSV>("TPF");
inline constexpr FieldId VAL = field_id<RSV>("VAL");
inline constexpr FieldId KP = field_id<RSV>("KP");
inline constexpr FieldId KSZW = field_id<RSV>("KSZW");
inline constexpr FieldId ZAD = field_id<RSV>("ZAD");
inline constexpr FieldId ZARP = field_id<RSV>("ZARP");
inline constexpr FieldId BOL = field_id<RSV>("BOL");
inline constexpr FieldId QUANT = field_id<RSV>("QUANT");
inline constexpr FieldId TARIF = field_id<RSV>("TARIF");
inline constexpr FieldId NACH = field_id<RSV>("NACH");
inline constexpr FieldId PERECH = field_id<RSV>("PERECH");
inline constexpr FieldId FL = field_id<RSV>("FL");
inline constexpr FieldId D_RED = field_id<RSV>("D_RED");
inline constexpr FieldId ERROR = field_id<RSV>("ERROR");
inline constexpr KeyId K1 = key_id<RSV>("K1");
inline constexpr KeyId K2 = key_id<RSV>("K2");
}  // namespace rsv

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
namespace fnd {
inline constexpr FieldId YEAR = field_id<FND>("YEAR");
inline constexpr FieldId KWART = field_id<FND>("KWART");
inline constexpr FieldId CPAY = field_id<FND>("CPAY");
inline constexpr FieldId DATE_RED = field_id<FND>("DATE_RED");
inline constexpr FieldId SUMMN = field_id<FND>("SUMMN");
inline constexpr FieldId SUMM1 = field_id<FND>("SUMM1");
inline constexpr FieldId SUMM2 = field_id<FND>("SUMM2");
inline constexpr FieldId SUMM3 = field_id<FND>("SUMM3");
inline constexpr KeyId KEY = key_id<FND>("KEY");
}  // namespace fnd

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
namespace err {
inline constexpr FieldId TAB_NUM = field_id<ERR>("TAB_NUM");
inline constexpr FieldId PTR = field_id<ERR>("PTR");
inline constexpr FieldId PTR2 = field_id<ERR>("PTR2");
inline constexpr FieldId ERROR = field_id<ERR>("ERROR");
inline constexpr KeyId KEY = key_id<ERR>("KEY");
}  // namespace err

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
namespace ers {
inline constexpr FieldId YEAR = field_id<ERS>("YEAR");
inline constexpr FieldId KWART = field_id<ERS>("KWART");
inline constexpr FieldId NV = field_id<ERS>("NV");
inline constexpr FieldId PTR = field_id<ERS>("PTR");
inline constexpr FieldId ERROR = field_id<ERS>("ERROR");
inline constexpr KeyId K1 = key_id<ERS>("K1");
}  // namespace ers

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
namespace kps {
inline constexpr FieldId GL = field_id<KPS>("GL");
inline constexpr FieldId P = field_id<KPS>("P");
inline constexpr FieldId PP = field_id<KPS>("PP");
inline constexpr FieldId PPP = field_id<KPS>("PPP");
inline constexpr FieldId COD = field_id<KPS>("COD");
inline constexpr FieldId NAME = field_id<KPS>("NAME");
inline constexpr KeyId ALL = key_id<KPS>("ALL");
inline constexpr KeyId CODU = key_id<KPS>("CODU");
}  // namespace kps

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
// The level of a classifier code (11 characters: region 2, district 3,
// town 3, settlement 3): a settlement when its last 3 are not "000", else a
// town when characters 6-8 are not "000", else a district when 3-5 are not
// "000", else a region.
inline constexpr int kKldRegion = 3, kKldDistrict = 4, kKldTown = 5, kKldSettlement = 6;
constexpr int kladr_level(const uint8_t* code) {
  auto zeros = [code](int from, int to) {
    for (int i = from; i < to; ++i)
      if (code[i] != '0') return false;
    return true;
  };
  if (!zeros(8, 11)) return kKldSettlement;
  if (!zeros(5, 8)) return kKldTown;
  if (!zeros(2, 5)) return kKldDistrict;
  return kKldRegion;
}
inline constexpr int kKldCodeOffset = 50;
template <int Level>
constexpr bool kld_of_level(const uint8_t* record) { return kladr_level(record + kKldCodeOffset) == Level; }

// The lists of places read their members by these keys: by level, then name
// and code; by level and region; settlements by the first 8 code characters
// (those of a town or of a district).
inline constexpr Key kKldKeys[] = {
    {"K1", kUnique | kNoCase, {"NAME", "CODE"}},
    {"K2", kUnique | kNoCase, {"CODE"}},
    {"REGIONS", kUnique | kNoCase, {"NAME", "CODE"}, {"REGION", kld_of_level<kKldRegion>}},
    {"DISTRICTS", kUnique | kNoCase, {"NAME", "CODE"}, {"DISTRICT", kld_of_level<kKldDistrict>}},
    {"TOWNS", kUnique | kNoCase, {"NAME", "CODE"}, {"TOWN", kld_of_level<kKldTown>}},
    {"PLACES", kUnique | kNoCase, {"NAME", "CODE"}, {"SETTLEMENT", kld_of_level<kKldSettlement>}},
    {"R_DISTRICTS", kUnique | kNoCase, {"CODE:2", "NAME", "CODE"}, {"DISTRICT", kld_of_level<kKldDistrict>}},
    {"R_TOWNS", kUnique | kNoCase, {"CODE:2", "NAME", "CODE"}, {"TOWN", kld_of_level<kKldTown>}},
    {"R_PLACES", kUnique | kNoCase, {"CODE:2", "NAME", "CODE"}, {"SETTLEMENT", kld_of_level<kKldSettlement>}},
    {"T_PLACES", kUnique | kNoCase, {"CODE:8", "NAME", "CODE"}, {"SETTLEMENT", kld_of_level<kKldSettlement>}},
};
inline constexpr Layout KLD{"KLD", "\\db_u\\kladr", 92, kKldFields, kKldKeys};
namespace kld {
inline constexpr FieldId NAME = field_id<KLD>("NAME");
inline constexpr FieldId SOCR = field_id<KLD>("SOCR");
inline constexpr FieldId CODE = field_id<KLD>("CODE");
inline constexpr FieldId INDEX = field_id<KLD>("INDEX");
inline constexpr FieldId GNINMB = field_id<KLD>("GNINMB");
inline constexpr FieldId OCATD = field_id<KLD>("OCATD");
inline constexpr FieldId SYSCOD = field_id<KLD>("SYSCOD");
inline constexpr KeyId K1 = key_id<KLD>("K1");
inline constexpr KeyId K2 = key_id<KLD>("K2");
inline constexpr KeyId REGIONS = key_id<KLD>("REGIONS");
inline constexpr KeyId DISTRICTS = key_id<KLD>("DISTRICTS");
inline constexpr KeyId TOWNS = key_id<KLD>("TOWNS");
inline constexpr KeyId PLACES = key_id<KLD>("PLACES");
inline constexpr KeyId R_DISTRICTS = key_id<KLD>("R_DISTRICTS");
inline constexpr KeyId R_TOWNS = key_id<KLD>("R_TOWNS");
inline constexpr KeyId R_PLACES = key_id<KLD>("R_PLACES");
inline constexpr KeyId T_PLACES = key_id<KLD>("T_PLACES");
static_assert(CODE.offset == kKldCodeOffset);
}  // namespace kld

inline constexpr Field kSttFields[] = {
    {"NAME", Type::String, 40},
    {"SOCR", Type::String, 10},
    {"CODE", Type::String, 15},          // settlement code (11) + street number (4)
    {"INDEX", Type::String, 6},
    {"GNINMB", Type::String, 4},
    {"OCATD", Type::String, 11},
};
// Streets of one town or settlement (the first 11 code characters) in name
// order, without the ones whose names begin with "Н(" or "Ч(" (never listed).
inline constexpr int kSttNameOffset = 0;
constexpr bool stt_listed(const uint8_t* record) {
  const uint8_t* n = record + kSttNameOffset;
  return !(n[1] == '(' && (n[0] == 0x8D || n[0] == 0x97));  // CP866 "Н", "Ч"
}
inline constexpr Key kSttKeys[] = {
    {"K1", kUnique | kNoCase, {"NAME", "CODE"}},
    {"STREETS", kUnique | kNoCase, {"CODE:11", "NAME", "CODE"}, {"LISTED", stt_listed}},
};
inline constexpr Layout STT{"STT", "\\db_u\\street", 86, kSttFields, kSttKeys};
namespace stt {
inline constexpr FieldId NAME = field_id<STT>("NAME");
inline constexpr FieldId SOCR = field_id<STT>("SOCR");
inline constexpr FieldId CODE = field_id<STT>("CODE");
inline constexpr FieldId INDEX = field_id<STT>("INDEX");
inline constexpr FieldId GNINMB = field_id<STT>("GNINMB");
inline constexpr FieldId OCATD = field_id<STT>("OCATD");
inline constexpr KeyId K1 = key_id<STT>("K1");
inline constexpr KeyId STREETS = key_id<STT>("STREETS");
static_assert(NAME.offset == kSttNameOffset);
}  // namespace stt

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
namespace s_n {
inline constexpr FieldId LEVEL = field_id<S_N>("LEVEL");
inline constexpr FieldId SCNAME = field_id<S_N>("SCNAME");
inline constexpr FieldId SOCRNAME = field_id<S_N>("SOCRNAME");
inline constexpr FieldId KOD_T_ST = field_id<S_N>("KOD_T_ST");
inline constexpr KeyId K1 = key_id<S_N>("K1");
}  // namespace s_n

// ---------------------------------------------------------------------------
// Working files of the pack export.  Their real names are made at run time:
// the line map of a pack is "\report\" + the pack number in 5 digits, the
// selection file "\report\sp" + a number in 6 digits.  The paths below are
// those names for number 0 and serve only as the files' default names.

inline constexpr Field kOutFields[] = {
    {"TYPE", Type::Byte},                // 1 questionnaire, 2 form, 3 statement
    {"PTR", Type::Long},                 // record number in WRK, SZW or RSV
    {"STR", Type::Long},                 // line of the pack file the document starts on
    {"ERROR", Type::Memo, 765},          // the checker's text about that document
};
inline constexpr Layout OUT{"OUT", "\\report\\00000", 9, kOutFields, {}};
namespace out {
inline constexpr FieldId TYPE = field_id<OUT>("TYPE");
inline constexpr FieldId PTR = field_id<OUT>("PTR");
inline constexpr FieldId STR = field_id<OUT>("STR");
inline constexpr FieldId ERROR = field_id<OUT>("ERROR");
}  // namespace out

inline constexpr Field kPicFields[] = {
    {"NUM", Type::Long},                 // sequence number of the selection
    {"PTR", Type::Long},                 // record number in SZW
    {"TYPE", Type::Short},               // 0 ordinary, 1 privileged; or the old pack number
    {"TPRD", Type::String, 4},           // payer category
};
inline constexpr Key kPicKeys[] = {
    {"KEY", kDup | kNoCase | kOpt, {"TYPE", "NUM"}},
    {"KEY1", kUnique | kNoCase, {"TPRD", "TYPE", "NUM"}},
};
inline constexpr Layout PIC{"PIC", "\\report\\sp000000", 14, kPicFields, kPicKeys};
namespace pic {
inline constexpr FieldId NUM = field_id<PIC>("NUM");
inline constexpr FieldId PTR = field_id<PIC>("PTR");
inline constexpr FieldId TYPE = field_id<PIC>("TYPE");
inline constexpr FieldId TPRD = field_id<PIC>("TPRD");
inline constexpr KeyId KEY = key_id<PIC>("KEY");
inline constexpr KeyId KEY1 = key_id<PIC>("KEY1");
}  // namespace pic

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
inline void put(store::Record& rec, FieldId id, DayNumber d) { field(rec, id).set(d); }
inline void put(store::Record& rec, FieldId id, money::Kopecks v) { field(rec, id).set(v); }
inline void put(store::Record& rec, FieldId id, money::Rate v) { field(rec, id).set(v); }


}  // namespace tq::data
