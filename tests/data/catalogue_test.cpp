// Record buffers of every layout of the catalogue: every field and every
// array element written and read back by name, the byte positions of array
// elements, the lookup by prefix and the compile-time field handles.
#include <gtest/gtest.h>

#include <string>

#include "core/cp866.h"
#include "data/catalogue.h"
#include "store/record.h"

using namespace tq;
using store::Type;

namespace {

const store::Layout* const kAll[] = {
    &data::WRK, &data::ANK, &data::CLZ, &data::SZW, &data::SZ4, &data::SZS,
    &data::SZL, &data::REP, &data::RSV, &data::FND, &data::ERR, &data::ERS,
    &data::KPS, &data::KLD, &data::STT, &data::S_N, &data::OUT, &data::PIC,
};

// A value for element (i, j) of field f that differs from its neighbours' and
// fits the field, negative for the signed types.
int64_t number_for(const store::Field& f, int field, int i, int j) {
  int64_t v = field * 37 + i * 5 + j + 1;
  switch (f.type) {
    case Type::Byte: return v % 251 + 1;
    case Type::Short: return -(v * 97 % 32000);
    case Type::Long: return -(v * 1000003 % 2000000000);
    case Type::Decimal: {
      int64_t limit = 1;
      for (int k = 0; k < f.len; ++k) limit *= 10;
      return -(v * 7919 % limit);
    }
    default: return 0;
  }
}

// A CP866 text filling the whole width, Cyrillic and box characters included.
Text text_for(const store::Field& f, int field, int i, int j) {
  static const std::string_view alphabet = "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзЁ│─┼0123456789 -/ABCxyz"_cp;
  Text t;
  for (int k = 0; k < f.len; ++k) t += alphabet[(field * 13 + i * 7 + j * 3 + k) % alphabet.size()];
  t.back() = 'X';  // never a trailing blank, so trimmed and full texts agree
  return t;
}

void fill(store::Record& rec) {
  const auto& fields = rec.layout().fields;
  for (int n = 0; n < static_cast<int>(fields.size()); ++n) {
    const auto& f = fields[n];
    if (f.type == Type::Memo) continue;
    for (int i = 1; i <= f.dim1; ++i)
      for (int j = 1; j <= f.dim2; ++j) {
        auto ref = rec.field(f.name, i, j);
        if (f.is_text()) ref.set(text_for(f, n, i, j));
        else ref.set(number_for(f, n, i, j));
      }
  }
}

}  // namespace

TEST(Catalogue, EveryFieldOfEveryLayoutReadsBackByName) {
  for (const store::Layout* l : kAll) {
    SCOPED_TRACE(std::string(l->prefix));
    store::Record rec(*l);
    ASSERT_EQ(static_cast<int>(rec.bytes().size()), l->record_length);
    fill(rec);  // everything first, so that a field overlapping another shows
    const auto& fields = l->fields;
    for (int n = 0; n < static_cast<int>(fields.size()); ++n) {
      const auto& f = fields[n];
      if (f.type == Type::Memo) continue;
      for (int i = 1; i <= f.dim1; ++i)
        for (int j = 1; j <= f.dim2; ++j) {
          SCOPED_TRACE(std::string(f.name) + "[" + std::to_string(i) + "," + std::to_string(j) + "]");
          if (f.is_text()) {
            EXPECT_EQ(rec.text(f.name, i, j), text_for(f, n, i, j));
          } else {
            EXPECT_EQ(rec.num(f.name, i, j), number_for(f, n, i, j));
          }
        }
      EXPECT_THROW(rec.field(f.name, f.dim1 + 1, 1), std::out_of_range);
      EXPECT_THROW(rec.field(f.name, 1, f.dim2 + 1), std::out_of_range);
    }
    EXPECT_THROW(rec.field_named("NO_SUCH"), std::out_of_range);
    int memo = l->memo_index();
    if (memo >= 0) {
      const Text long_text(static_cast<std::size_t>(fields[memo].len) + 10, "Ж"_cp[0]);
      rec.set_memo(long_text);
      EXPECT_EQ(rec.memo().size(), static_cast<std::size_t>(fields[memo].len));
    } else {
      EXPECT_THROW(rec.set_memo("x"), std::logic_error);
    }
  }
}

// Array elements lie one after another, the last index varying fastest, from
// the offset the record table gives.
TEST(Catalogue, ArrayElementsAtTheirBytes) {
  struct Case {
    const store::Layout* layout;
    std::string_view field;
    int i, j;
    int offset;  // byte offset of the element in the record
    int width;
  };
  const Case cases[] = {
      {&data::SZW, "SUM", 1, 1, 87, 8},    {&data::SZW, "SUM", 1, 2, 95, 8},
      {&data::SZW, "SUM", 3, 2, 127, 8},   {&data::SZW, "SUM", 12, 2, 271, 8},
      {&data::SZW, "FL", 12, 1, 290, 1},   {&data::RSV, "ZARP", 12, 1, 113, 8},
      {&data::RSV, "QUANT", 2, 1, 219, 2}, {&data::RSV, "TARIF", 12, 1, 252, 1},
      {&data::RSV, "FL", 1, 1, 445, 1},    {&data::WRK, "REGNOMER", 1, 1, 18, 6},
      {&data::CLZ, "S_NAK", 1, 1, 125, 7}, {&data::SZS, "KOEF", 1, 1, 82, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.layout->prefix) + ":" + std::string(c.field) + "[" + std::to_string(c.i) + "," +
                 std::to_string(c.j) + "]");
    store::Record rec(*c.layout);
    const auto before = rec.bytes();
    auto ref = rec.field(c.field, c.i, c.j);
    EXPECT_EQ(ref.offset(), c.offset);
    if (ref.decl().is_text()) ref.set("Ж"_cp);
    else ref.set(-2);
    for (int b = 0; b < static_cast<int>(before.size()); ++b) {
      bool inside = b >= c.offset && b < c.offset + c.width;
      if (!inside) {
        EXPECT_EQ(rec.bytes()[b], before[b]) << "byte " << b;
      }
    }
    EXPECT_NE(rec.bytes()[c.offset], before[c.offset]);
  }
}

TEST(Catalogue, LookupByPrefixAndOrder) {
  for (const store::Layout* l : kAll) EXPECT_EQ(data::find_layout(l->prefix), l) << l->prefix;
  EXPECT_EQ(data::find_layout("XYZ"), nullptr);
  EXPECT_EQ(data::find_layout("wrk"), nullptr);
  EXPECT_EQ(data::find_layout(""), nullptr);

  std::string opened, all;
  for (const store::Layout* l : data::opened_files()) opened += std::string(l->prefix) + " ";
  for (const store::Layout* l : data::data_files()) all += std::string(l->prefix) + " ";
  EXPECT_EQ(opened, "WRK ANK CLZ SZW SZ4 SZS SZL RSV FND ERR KPS STT KLD S_N ");
  EXPECT_EQ(all, "WRK ANK CLZ SZW SZ4 SZS SZL RSV FND ERR KPS STT KLD S_N REP ERS ");
  EXPECT_EQ(data::find_layout("REP")->relative_path, "\\db_kvt\\report");
  EXPECT_EQ(data::find_layout("ERS")->relative_path, "\\report\\errsv");
}

TEST(Catalogue, CompileTimeFieldHandles) {
  constexpr auto kTabNumb = data::wrk::TAB_NUMB;
  constexpr auto kSum = data::szw::SUM;
  static_assert(kTabNumb.index == 1 && kTabNumb.layout == &data::WRK);
  static_assert(data::SZW.offset(kSum.index) == 87);

  store::Record wrk(data::WRK), szw(data::SZW);
  data::field(wrk, kTabNumb).set(1234567);
  EXPECT_EQ(wrk.field_named("TAB_NUMB").num(), 1234567);
  data::field(szw, kSum, 3, 2).set(150000);
  EXPECT_EQ(szw.field_named("SUM", 3, 2).num(), 150000);
  EXPECT_EQ(szw.field_named("SUM", 3, 1).num(), 0);  // the neighbours stay untouched
  EXPECT_EQ(szw.field_named("SUM", 4, 1).num(), 0);
  EXPECT_THROW(data::field(szw, kTabNumb), std::logic_error);
  EXPECT_THROW(data::field(szw, kSum, 13, 1), std::out_of_range);
}
