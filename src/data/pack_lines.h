// The lines of a pack file, declared once: the kinds of line, the number of
// fields of each and the form every field is written in.  The pack writer
// builds its lines after this table and the checking program reads them
// against it, so the two cannot disagree on a line's shape.
//
// A pack is CP866 text, every line ending in CR LF, fields separated by single
// commas.  Lines 1 to 4 are the header (ЗГЛВ, РБТД, ПАЧК, ТИПД); then the
// documents of line 4's kind, each a document line followed by its dependent
// lines:
//   АНКТ                       questionnaire, no dependent lines
//   ИНДС  НЧСЛ* (СТАЖ ЛГОТ*)*  individual information: months, then periods
//                              of service each with its additional periods
//   СВОД  ОБЩС*                summary statement and its month lines
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/cp866.h"

namespace tq::data::pack {

// How a field is written.
enum class Form : uint8_t {
  Text,     // between quotes, trailing blanks removed, a quote doubled
  Bare,     // a text without quotes (document number, postal indexes)
  Date,     // "dd/mm/yyyy" between quotes, "" when not set
  Number,   // a plain integer
  Amount,   // 0, or -?digits.dd; whole roubles for the years up to 1997
  Decimal,  // digits.dd without padding; the coefficients may be empty
};

enum class Kind : uint8_t { Zglv, Rbtd, Pachk, Tipd, Ankt, Inds20, Inds30, Nchsl, Stazh, Lgot, Svod, Obshs };

struct LineKind {
  Kind kind;
  std::string_view tag;  // the first field, CP866
  std::span<const Form> forms;
  std::size_t fields() const { return forms.size(); }
};

namespace detail {
using F = Form;
inline constexpr Form kZglv[] = {F::Text, F::Text};
inline constexpr Form kRbtd[] = {F::Text, F::Text, F::Text, F::Number, F::Number, F::Text};
inline constexpr Form kPachk[] = {F::Text, F::Number, F::Text, F::Date, F::Number, F::Number, F::Number};
inline constexpr Form kTipd[] = {F::Text, F::Text, F::Text, F::Number};
inline constexpr Form kAnkt[] = {
    F::Text, F::Number, F::Date,                             // 1-3
    F::Text, F::Text, F::Text, F::Text, F::Text, F::Text,    // 4-9
    F::Number, F::Number, F::Number,                         // 10-12
    F::Text, F::Text, F::Text, F::Text, F::Text,             // 13-17
    F::Text, F::Text, F::Text, F::Text,                      // 18-21
    F::Bare, F::Date, F::Text, F::Bare, F::Text, F::Bare, F::Text, F::Text,  // 22-29
};
inline constexpr Form kInds20[] = {
    F::Text, F::Text, F::Number, F::Text, F::Text, F::Text, F::Text, F::Text,  // 1-8
    F::Number, F::Number, F::Text, F::Date, F::Text, F::Text,                  // 9-14
    F::Text, F::Amount, F::Amount, F::Amount, F::Amount,                       // 15-19
    F::Date, F::Number, F::Number,                                             // 20-22
};
inline constexpr Form kInds30[] = {
    F::Text, F::Text, F::Number, F::Text, F::Text, F::Text, F::Text, F::Text,  // 1-8
    F::Number, F::Number, F::Text, F::Date, F::Text, F::Text, F::Text,         // 9-15
    F::Text, F::Amount, F::Amount, F::Amount, F::Amount,                       // 16-20
    F::Date, F::Number, F::Number,                                             // 21-23
};
inline constexpr Form kNchsl[] = {F::Text, F::Number, F::Amount, F::Amount};
inline constexpr Form kStazh[] = {
    F::Text, F::Number, F::Date, F::Date, F::Text, F::Text, F::Text, F::Number, F::Number,  // 1-9
    F::Text, F::Text, F::Number, F::Number, F::Decimal, F::Text, F::Decimal, F::Number,     // 10-17
};
inline constexpr Form kLgot[] = {
    F::Text, F::Number, F::Text, F::Text, F::Text, F::Number, F::Number,      // 1-7
    F::Text, F::Text, F::Number, F::Number, F::Decimal, F::Text, F::Decimal,  // 8-14
};
inline constexpr Form kSvod[] = {
    F::Text, F::Number, F::Number, F::Number, F::Amount, F::Text, F::Number, F::Number,  // 1-8
    F::Text, F::Amount, F::Amount, F::Amount, F::Amount, F::Date, F::Number,             // 9-15
};
inline constexpr Form kObshs[] = {F::Text, F::Number, F::Number, F::Amount, F::Amount, F::Text, F::Amount, F::Amount};
}  // namespace detail

inline constexpr LineKind kKinds[] = {
    {Kind::Zglv, "ЗГЛВ"_cp, detail::kZglv},
    {Kind::Rbtd, "РБТД"_cp, detail::kRbtd},
    {Kind::Pachk, "ПАЧК"_cp, detail::kPachk},
    {Kind::Tipd, "ТИПД"_cp, detail::kTipd},
    {Kind::Ankt, "АНКТ"_cp, detail::kAnkt},
    {Kind::Inds20, "ИНДС"_cp, detail::kInds20},
    {Kind::Inds30, "ИНДС"_cp, detail::kInds30},
    {Kind::Nchsl, "НЧСЛ"_cp, detail::kNchsl},
    {Kind::Stazh, "СТАЖ"_cp, detail::kStazh},
    {Kind::Lgot, "ЛГОТ"_cp, detail::kLgot},
    {Kind::Svod, "СВОД"_cp, detail::kSvod},
    {Kind::Obshs, "ОБЩС"_cp, detail::kObshs},
};

constexpr const LineKind& kind(Kind k) { return kKinds[static_cast<std::size_t>(k)]; }

// Constant texts of the format.
inline constexpr std::string_view kVersion = "03.00";
inline constexpr std::string_view kInventory = "ОПИСЬ"_cp;     // ПАЧК field 3
inline constexpr std::string_view kStandard = "СТАНДАРТ"_cp;   // АНКТ field 8
inline constexpr std::string_view kSubkind20 = "ИС20"_cp;
inline constexpr std::string_view kSubkind30 = "ИС30"_cp;
inline constexpr std::string_view kAviation = "АВИА"_cp;       // the additional tariff

// The individual-information layout of a working year: ИС20 before 2001.
constexpr Kind inds_kind(int year) { return year < 2001 ? Kind::Inds20 : Kind::Inds30; }
constexpr std::string_view inds_subkind(int year) { return year < 2001 ? kSubkind20 : kSubkind30; }

// Positions (from 1) of the fields that writer and checker both name.
namespace ankt {
inline constexpr int kNumber = 2, kSurname = 4, kName = 5, kSex = 7, kBirth = 9;
inline constexpr int kDocKind = 18, kDocKind2 = 19, kDocNumber = 22, kIndex = 25, kIndexActual = 27;
// Fields 18 and 19 with the comma between them are at most this long.
inline constexpr std::size_t kDocKindsWidth = 32;
}  // namespace ankt
namespace inds {
inline constexpr int kSubkind = 2, kNumber = 3, kRegnomer = 5, kPeriod = 9, kYear = 10, kContractDate = 12;
inline constexpr int kCategory = 14, kTariff = 15;
// The two sums and the two counts, by layout.
constexpr int t1(Kind k) { return k == Kind::Inds20 ? 18 : 19; }
constexpr int t2(Kind k) { return k == Kind::Inds20 ? 19 : 20; }
constexpr int months(Kind k) { return k == Kind::Inds20 ? 21 : 22; }
constexpr int periods(Kind k) { return k == Kind::Inds20 ? 22 : 23; }
}  // namespace inds
namespace nchsl {
inline constexpr int kMonth = 2, kEarnings = 3, kSickLeave = 4;
}
namespace stazh {
inline constexpr int kNumber = 2, kFrom = 3, kTo = 4, kKoef = 16, kEntries = 17;
}
namespace lgot {
inline constexpr int kNumber = 2, kKoef = 14;
}
namespace svod {
inline constexpr int kNumber = 2, kPacks = 3, kForms = 4, kCategory = 6, kPeriod = 7, kYear = 8;
inline constexpr int kEarnings = 10, kSickLeave = 11, kAccrued = 12, kTransferred = 13, kMonths = 15;
}
namespace obshs {
inline constexpr int kMonth = 2, kEarnings = 4, kSickLeave = 5, kAccrued = 7, kTransferred = 8;
}

// The name of a pack file: the registration number in 6 digits and the pack
// number in 5, eleven digits cut as 8.3 ("01234500.002").  Numbers wider
// than their digits keep their low digits.
std::string file_name(int64_t regnum, int64_t pack);
// The parts of a pack file name: nullopt unless it is eight digits, a point
// and three digits.
struct NameParts {
  int64_t regnum;  // the first six digits
  int64_t pack;    // characters 7-8 and the extension
};
std::optional<NameParts> parse_file_name(std::string_view name);

// An amount as a pack writes it (kopecks); nullopt for a malformed one.
// With `whole` the amount must be whole roubles without a point.
std::optional<int64_t> parse_amount(std::string_view s, bool whole);
// Amounts of the years up to this one are whole roubles.
inline constexpr int kLastWholeYear = 1997;
// A plain integer; nullopt for anything else.
std::optional<int64_t> parse_number(std::string_view s);
// A decimal digits.dd as hundredths; nullopt for anything else.
std::optional<int64_t> parse_decimal(std::string_view s);

}  // namespace tq::data::pack
