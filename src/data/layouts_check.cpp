// Build-time checks of the record layouts: every field at the offset the
// record tables give, the widths adding up to each record length, and keys
// that name fields of their own file.  Nothing here runs; a layout that
// drifts from its table stops the build.
#include <string_view>

#include "data/catalogue.h"

namespace tq::data {
namespace {

struct At {
  std::string_view field;
  int offset;
};

// Index into `at` of the first entry that does not hold: the field is not the
// k-th field of the record (memo aside) or does not start at its offset.
// -1 when the table and the layout agree, the table's size when the layout
// has fields the table does not list.
template <std::size_t N>
constexpr int first_mismatch(const Layout& l, const At (&at)[N]) {
  int k = 0;
  for (int i = 0; i < static_cast<int>(l.fields.size()); ++i) {
    if (l.fields[i].type == Type::Memo) continue;
    if (k >= static_cast<int>(N)) return static_cast<int>(N);
    if (l.fields[i].name != at[k].field || l.offset(i) != at[k].offset) return k;
    ++k;
  }
  return k == static_cast<int>(N) ? -1 : k;
}

constexpr bool widths_add_up(const Layout& l) { return l.computed_length() == l.record_length; }

constexpr bool keys_name_fields(const Layout& l) {
  for (const Key& key : l.keys) {
    if (key.part_count() == 0) return false;
    for (int p = 0; p < key.part_count(); ++p) {
      int i = l.part_field_index(key.parts[p]);
      if (i < 0 || l.fields[i].type == Type::Memo) return false;
    }
  }
  return true;
}

constexpr bool names_unique(const Layout& l) {
  for (std::size_t a = 0; a < l.fields.size(); ++a)
    for (std::size_t b = a + 1; b < l.fields.size(); ++b)
      if (l.fields[a].name == l.fields[b].name) return false;
  for (std::size_t a = 0; a < l.keys.size(); ++a)
    for (std::size_t b = a + 1; b < l.keys.size(); ++b)
      if (l.keys[a].name == l.keys[b].name) return false;
  return true;
}

constexpr int memo_count(const Layout& l) {
  int n = 0;
  for (const Field& f : l.fields) n += f.type == Type::Memo;
  return n;
}

constexpr int memo_length(const Layout& l) {
  int m = l.memo_index();
  return m < 0 ? 0 : l.fields[m].len;
}

constexpr bool well_formed(const Layout& l) {
  // Start-up builds a file name from the data directory and a relative name
  // of at most 17 characters.
  return widths_add_up(l) && keys_name_fields(l) && names_unique(l) && memo_count(l) <= 1 &&
         l.prefix.size() == 3 && !l.relative_path.empty() && l.relative_path.size() <= 17 &&
         l.relative_path[0] == '\\';
}

// Offsets as the record tables give them.

constexpr At kWrkAt[] = {
    {"OTDEL", 0},     {"TAB_NUMB", 2}, {"POST", 6},   {"DATE_TO", 10}, {"DATE_OFF", 14},
    {"REGNOMER", 18}, {"FIO1", 24},    {"FIO2", 64},  {"FIO3", 104},   {"SAYDOC", 144},
    {"ERROR", 148},   {"OTM", 149},    {"BDAY", 150}, {"POL", 160},
};
constexpr At kAnkAt[] = {
    {"TAB_NUMB", 0},   {"TBDAY", 4},    {"CITY", 12},    {"REGION", 52},   {"DEPART", 92},
    {"COUNTRY", 132},  {"ADRES", 172},  {"TELEPHON", 372}, {"DOCUM", 412}, {"SERIA", 452},
    {"DOCNOMER", 468}, {"DOCDAY", 476}, {"PUTDOC", 480}, {"DMORT", 560},   {"GRAGD", 570},
    {"D_ADR", 590},
};
constexpr At kClzAt[] = {
    {"CLASS", 0},   {"CODE", 2},   {"OKLAD", 6},  {"DOPLATA", 13}, {"DATE_RED", 20},
    {"SHNAME", 24}, {"NAME", 34},  {"GRAN", 114}, {"NAK", 118},    {"S_NAK", 125},
};
constexpr At kSzwAt[] = {
    {"YEAR", 0},       {"KWART", 2},     {"OTDEL", 3},     {"TAB_NUM", 5},    {"TPF", 9},
    {"ORDER", 13},     {"NUMDOG", 14},   {"DATEDOG", 34},  {"TPAY", 38},      {"TPAY_DATE", 44},
    {"TPAYPRD", 48},   {"TPAYSTR", 52},  {"TPRD", 56},     {"TMONEY", 60},    {"SUMMAPRD", 63},
    {"SUMMASTR", 71},  {"S_NAK", 79},    {"SUM", 87},      {"FL", 279},       {"SCOUNT", 291},
    {"DATERED", 292},  {"NPACH", 296},   {"NOM", 298},     {"KDT", 299},
};
constexpr At kSz4At[] = {
    {"OTDEL", 0},   {"TAB_NUM", 2},  {"ORDER", 6},   {"YEAR", 7},     {"TPF", 9},
    {"TPKOR", 13},  {"TPRD", 17},    {"KDT", 21},    {"SUM", 25},     {"S_STRX", 33},
    {"S_NAKP", 41}, {"S_DOP", 49},   {"BOL_M", 57},  {"BOL_D", 58},   {"OTP_M", 59},
    {"OTP_D", 60},  {"SCOUNT", 61},  {"DATERED", 62}, {"NPACH", 66},  {"NOM", 68},
};
constexpr At kSzsAt[] = {
    {"TAB_NUM", 0}, {"YEAR", 4}, {"ORDER", 6}, {"ORDERP", 7}, {"DATE_FROM", 8},
    {"DATE_TO", 12}, {"RKS", 16}, {"UT", 19},  {"SO", 25},    {"SD1", 32},
    {"SD2", 34},    {"SD3", 36}, {"VO", 45},   {"VO1", 53},   {"VO2", 55},
    {"VO3S", 57},   {"VO3", 61}, {"DS", 81},   {"KOEF", 82},
};
constexpr At kSzlAt[] = {
    {"TAB_NUM", 0}, {"YEAR", 4}, {"ORDER", 6}, {"ORDERP", 7}, {"ORDERN", 8},
    {"UT", 9},      {"VO", 15},  {"VO1", 22},  {"VO2", 24},   {"VO3S", 26},
    {"VO3", 35},    {"VI", 55},  {"VI1", 63},  {"VI2", 65},   {"VI3", 67},
    {"RKS", 71},    {"KOEF", 74},
};
constexpr At kRepAt[] = {
    {"YEAR", 0},    {"KWART", 2},   {"DATEPAY", 3}, {"WORKERS", 4}, {"PERCENT", 8},
    {"S1", 34},     {"S1A", 41},    {"S1B", 48},    {"S2N", 55},    {"S2_1", 62},
    {"S2_2", 69},   {"S2_3", 76},   {"S3", 83},     {"S4", 90},     {"S5", 97},
    {"S6", 104},    {"S7", 111},    {"S8", 118},    {"S9", 125},    {"S10", 132},
    {"S11", 139},   {"S12N", 146},  {"S12_1", 153}, {"S12_2", 160}, {"S12_3", 167},
    {"S13N", 174},  {"S13_1", 181}, {"S13_2", 188}, {"S13_3", 195}, {"S13W", 202},
    {"S14", 209},   {"S15", 216},   {"S16", 223},   {"S16A", 230},  {"S16B", 237},
};
constexpr At kRsvAt[] = {
    {"YEAR", 0},   {"KWART", 2},   {"NV", 3},      {"TPF", 4},    {"VAL", 8},
    {"KP", 12},    {"KSZW", 13},   {"ZAD", 17},    {"ZARP", 25},  {"BOL", 121},
    {"QUANT", 217}, {"TARIF", 241}, {"NACH", 253}, {"PERECH", 349}, {"FL", 445},
    {"D_RED", 457}, {"ERROR", 461},
};
constexpr At kFndAt[] = {
    {"YEAR", 0},   {"KWART", 2},  {"CPAY", 3},   {"DATE_RED", 9},
    {"SUMMN", 13}, {"SUMM1", 21}, {"SUMM2", 29}, {"SUMM3", 37},
};
constexpr At kErrAt[] = {{"TAB_NUM", 0}, {"PTR", 4}, {"PTR2", 8}};
constexpr At kErsAt[] = {{"YEAR", 0}, {"KWART", 2}, {"NV", 3}, {"PTR", 4}};
constexpr At kKpsAt[] = {
    {"GL", 0}, {"P", 2}, {"PP", 4}, {"PPP", 6}, {"COD", 8}, {"NAME", 28},
};
constexpr At kKldAt[] = {
    {"NAME", 0},    {"SOCR", 40},  {"CODE", 50},   {"INDEX", 61},
    {"GNINMB", 67}, {"OCATD", 71}, {"SYSCOD", 82},
};
constexpr At kSttAt[] = {
    {"NAME", 0}, {"SOCR", 40}, {"CODE", 50}, {"INDEX", 65}, {"GNINMB", 71}, {"OCATD", 75},
};
constexpr At kSnAt[] = {{"LEVEL", 0}, {"SCNAME", 5}, {"SOCRNAME", 16}, {"KOD_T_ST", 46}};
// The working files have no offset tables of their own: their fields follow
// one another in the order listed.
constexpr At kOutAt[] = {{"TYPE", 0}, {"PTR", 1}, {"STR", 5}};
constexpr At kPicAt[] = {{"NUM", 0}, {"PTR", 4}, {"TYPE", 8}, {"TPRD", 10}};

// On a failure the compiler names the entry of the table that does not hold:
// "with int wrong_entry = 7" is the eighth line of that file's table.
template <int wrong_entry>
constexpr bool offsets_agree() {
  static_assert(wrong_entry == -1, "a field is not where its record table puts it");
  return true;
}

static_assert(offsets_agree<first_mismatch(WRK, kWrkAt)>());
static_assert(offsets_agree<first_mismatch(ANK, kAnkAt)>());
static_assert(offsets_agree<first_mismatch(CLZ, kClzAt)>());
static_assert(offsets_agree<first_mismatch(SZW, kSzwAt)>());
static_assert(offsets_agree<first_mismatch(SZ4, kSz4At)>());
static_assert(offsets_agree<first_mismatch(SZS, kSzsAt)>());
static_assert(offsets_agree<first_mismatch(SZL, kSzlAt)>());
static_assert(offsets_agree<first_mismatch(REP, kRepAt)>());
static_assert(offsets_agree<first_mismatch(RSV, kRsvAt)>());
static_assert(offsets_agree<first_mismatch(FND, kFndAt)>());
static_assert(offsets_agree<first_mismatch(ERR, kErrAt)>());
static_assert(offsets_agree<first_mismatch(ERS, kErsAt)>());
static_assert(offsets_agree<first_mismatch(KPS, kKpsAt)>());
static_assert(offsets_agree<first_mismatch(KLD, kKldAt)>());
static_assert(offsets_agree<first_mismatch(STT, kSttAt)>());
static_assert(offsets_agree<first_mismatch(S_N, kSnAt)>());
static_assert(offsets_agree<first_mismatch(OUT, kOutAt)>());
static_assert(offsets_agree<first_mismatch(PIC, kPicAt)>());

// Record lengths of the catalogue; the widths must add up to them.
struct Length {
  const Layout* layout;
  int bytes;
};
constexpr Length kLengths[] = {
    {&WRK, 161}, {&ANK, 594}, {&CLZ, 132}, {&SZW, 303}, {&SZ4, 69}, {&SZS, 85},
    {&SZL, 77},  {&REP, 244}, {&RSV, 462}, {&FND, 45},  {&ERR, 12}, {&KPS, 283},
    {&ERS, 8},   {&KLD, 92},  {&STT, 86},  {&S_N, 49},  {&OUT, 9},  {&PIC, 14},
};
constexpr bool lengths_hold() {
  for (const Length& l : kLengths)
    if (l.layout->record_length != l.bytes || l.layout->computed_length() != l.bytes) return false;
  return true;
}
static_assert(lengths_hold(), "record lengths");

constexpr bool all_well_formed() {
  for (const Layout* l : kCatalogue)
    if (!well_formed(*l)) return false;
  for (const Layout* l : kWorkingFiles)
    if (!well_formed(*l)) return false;
  return true;
}
static_assert(all_well_formed(), "layout declarations");

// Memos: the questionnaire's actual address, the messages of the checks.
static_assert(memo_length(ANK) == 200 && memo_length(ERR) == 765 && memo_length(ERS) == 765 &&
              memo_length(OUT) == 765);
static_assert(memo_length(WRK) == 0 && memo_length(CLZ) == 0 && memo_length(SZW) == 0 &&
              memo_length(SZ4) == 0 && memo_length(SZS) == 0 && memo_length(SZL) == 0 &&
              memo_length(REP) == 0 && memo_length(RSV) == 0 && memo_length(FND) == 0 &&
              memo_length(KPS) == 0 && memo_length(KLD) == 0 && memo_length(STT) == 0 &&
              memo_length(S_N) == 0 && memo_length(PIC) == 0);

constexpr bool prefixes_unique() {
  const Layout* all[std::size(kCatalogue) + std::size(kWorkingFiles)]{};
  std::size_t n = 0;
  for (const Layout* l : kCatalogue) all[n++] = l;
  for (const Layout* l : kWorkingFiles) all[n++] = l;
  for (std::size_t a = 0; a < n; ++a)
    for (std::size_t b = a + 1; b < n; ++b)
      if (all[a]->prefix == all[b]->prefix || all[a]->relative_path == all[b]->relative_path)
        return false;
  return true;
}
static_assert(prefixes_unique(), "two files with one prefix or one name");
static_assert(std::size(kCatalogue) == 16 && opened_files().size() == 14);
static_assert(find_layout("S_N") == &S_N && find_layout("PIC") == &PIC && find_layout("XYZ") == nullptr);

}  // namespace
}  // namespace tq::data
