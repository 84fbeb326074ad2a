// Record fields bound to a window: kind, width, scale and range from the
// field's declaration, narrower ranges, array elements, capitals, and money
// shown in whole units that keeps its kopecks unless changed.
#include <gtest/gtest.h>

#include <stdexcept>

#include "data/catalogue.h"
#include "shell/globals.h"
#include "shell/record_binding.h"
#include "store/record.h"

namespace tq {
namespace {

namespace rsv = data::rsv;
namespace szw = data::szw;
using screen::Binding;
using screen::Value;

// Checks the bindings that connect record fields to window entries. Each test builds a record in
// memory, sets values through a Binding and reads the stored field back with data::num or
// data::text. Numbers travel as an integer with a scale, so 123456 at scale 2 means 1234.56. A set
// that does not fit returns false and must leave the field as it was, while text is padded or cut
// to its width instead.
TEST(RecordBinding, KindScaleAndRangeFromTheDeclaration) {
  store::Record r(data::RSV);
  struct Case {
    data::FieldId id;
    Binding::Type type;
    int width, scale;
    int64_t min, max;
  } cases[] = {
      {rsv::NV, Binding::Type::Number, 0, 0, 0, 255},
      {rsv::YEAR, Binding::Type::Number, 0, 0, -32768, 32767},
      {rsv::KSZW, Binding::Type::Number, 0, 0, -2147483648LL, 2147483647LL},
      {rsv::ZAD, Binding::Type::Number, 0, 2, -999999999999999LL, 999999999999999LL},
      {rsv::TPF, Binding::Type::Text, 4, 0, 0, 0},
      {rsv::ERROR, Binding::Type::Text, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Binding b = field_of(r, c.id);
    std::string name(c.id.decl().name);
    EXPECT_EQ(b.type(), c.type) << name;
    // Text rows check only type and width; the scale and range columns do not apply to them.
    if (c.type == Binding::Type::Text) {
      EXPECT_EQ(b.width(), c.width) << name;
      continue;
    }
    EXPECT_EQ(b.scale(), c.scale) << name;
    EXPECT_EQ(b.min(), c.min) << name;
    EXPECT_EQ(b.max(), c.max) << name;
    EXPECT_TRUE(b.set(Value::of_number(c.max, c.scale))) << name;
    EXPECT_EQ(data::num(r, c.id), c.max) << name;
    // One step past the top: for NV, 255 is stored, 256 is refused and 255 stays.
    EXPECT_FALSE(b.set(Value::of_number(c.max + 1, c.scale))) << name << " beyond what the field holds";
    EXPECT_EQ(data::num(r, c.id), c.max) << name << " kept";
  }
}

TEST(RecordBinding, ADecimalKeepsItsScale) {
  store::Record r(data::RSV);
  // The range is in stored units, hundredths here, so the top is 999999.99.
  Binding b = number_of(r, rsv::ZAD, 0, 99999999);
  // Scale 0 is raised to the field's scale 2: 1234 * 100 = 123400.
  ASSERT_TRUE(b.set(Value::of_number(1234, 0))) << "1234 typed in whole units";
  EXPECT_EQ(data::num(r, rsv::ZAD), 123400);
  EXPECT_FALSE(b.set(Value::of_number(1234567, 3))) << "1234.567 would lose a digit";
  EXPECT_EQ(data::num(r, rsv::ZAD), 123400);
  // The last digit is zero, so going from scale 3 to 2 loses nothing: 1234560 / 10 = 123456.
  ASSERT_TRUE(b.set(Value::of_number(1234560, 3)));
  EXPECT_EQ(b.get(), Value::of_number(123456, 2));
  EXPECT_FALSE(b.set(Value::of_number(-1, 2))) << "below the range given";
  EXPECT_FALSE(b.set(Value::of_number(100000000, 2)));
}

TEST(RecordBinding, NarrowerRangesAndArrayElements) {
  store::Record r(data::RSV);
  Binding nv = number_of(r, rsv::NV, 1, 99);
  EXPECT_FALSE(nv.set(Value::of_number(0)));
  EXPECT_FALSE(nv.set(Value::of_number(100)));
  EXPECT_TRUE(nv.set(Value::of_number(99)));
  // The range asked for is cut to the field's own 0 to 255, so 256 is refused and not wrapped
  // round to 0.
  Binding wide = number_of(r, rsv::NV, 0, 1000);
  EXPECT_EQ(wide.max(), 255) << "never wider than the field";
  EXPECT_FALSE(wide.set(Value::of_number(256)));

  Binding march = field_of(r, rsv::QUANT, 3);
  ASSERT_TRUE(march.set(Value::of_number(17)));
  // Elements count from 1, and setting the third must leave the other eleven at zero.
  for (int m = 1; m <= 12; ++m) EXPECT_EQ(data::num(r, rsv::QUANT, m), m == 3 ? 17 : 0) << m;

  store::Record f(data::SZW);
  // Two indexes pick one cell; its neighbour (5, 1) must stay zero.
  Binding sick = field_of(f, szw::SUM, 5, 2);
  EXPECT_EQ(sick.scale(), 2);
  ASSERT_TRUE(sick.set(Value::of_number(4200, 2)));
  EXPECT_EQ(data::num(f, szw::SUM, 5, 2), 4200);
  EXPECT_EQ(data::num(f, szw::SUM, 5, 1), 0);
}

TEST(RecordBinding, TextsAtTheirWidthAndInCapitals) {
  store::Record r(data::RSV);
  Binding tpf = text_of(r, rsv::TPF);
  ASSERT_TRUE(tpf.set(Value::of_text("ab")));
  EXPECT_EQ(data::text(r, rsv::TPF), "ab  ");
  EXPECT_EQ(tpf.get_text(), "ab  ");
  ASSERT_TRUE(tpf.set(Value::of_text("abcdef")));
  EXPECT_EQ(data::text(r, rsv::TPF), "abcd");

  Binding val = upper_text_of(r, rsv::VAL);
  ASSERT_TRUE(val.set(Value::of_text("usd")));
  EXPECT_EQ(data::text(r, rsv::VAL), "USD ");
  // The switch is read when a value is set, not when the binding is made: val was built before
  // this line and still keeps the small letters.
  G_CASEMAP = 0;
  ASSERT_TRUE(val.set(Value::of_text("rur")));
  // Put back because the global outlives this test.
  G_CASEMAP = 1;
  EXPECT_EQ(data::text(r, rsv::VAL), "rur ") << "the /R switch keeps the case";

  Binding day = date_of(r, rsv::D_RED);
  ASSERT_TRUE(day.set(Value::of_date(DayNumber{731000})));
  EXPECT_EQ(data::num(r, rsv::D_RED), 731000);
  EXPECT_EQ(day.get_date(), DayNumber{731000});
}

TEST(RecordBinding, WholeUnitsKeepTheKopecksUnlessChanged) {
  store::Record r(data::RSV);
  // Rounding is to the nearest unit with a half going away from zero, so 50 shows as 1. Typing 1
  // then equals what is shown and keeps 50, while typing 0 differs and stores 0.
  struct Case {
    int64_t stored;  // kopecks in the buffer
    int64_t typed;   // whole units left in the window
    int64_t shown, after;
  } cases[] = {
      {123456, 1235, 1235, 123456},   // shown rounded, left as shown: kopecks kept
      {123456, 1234, 1235, 123400},   // changed: the whole units typed
      {123449, 1234, 1234, 123449},
      {-123456, -1235, -1235, -123456},
      {0, 7, 0, 700},
      {50, 1, 1, 50},
      {50, 0, 1, 0},
  };
  for (const Case& c : cases) {
    data::put(r, rsv::ZAD, c.stored);
    Binding b = whole_units_of(r, rsv::ZAD);
    EXPECT_EQ(b.get_number(), c.shown) << c.stored;
    EXPECT_EQ(b.scale(), 0);
    ASSERT_TRUE(b.set(Value::of_number(c.typed))) << c.stored;
    EXPECT_EQ(data::num(r, rsv::ZAD), c.after) << c.stored << " " << c.typed;
  }
  Binding b = whole_units_of(r, rsv::ZAD);
  // The field's limit 999999999999999 divided by 100 with the fraction dropped; one unit more
  // would need 1000000000000000, which the field cannot hold.
  EXPECT_EQ(b.max(), 9999999999999LL);
  EXPECT_EQ(b.min(), -9999999999999LL);
  EXPECT_FALSE(b.set(Value::of_number(10000000000000LL)));

  data::put(r, rsv::ZARP, 0);
  // 99.50 shows as 100. Leaving 100 keeps 9950, typing 99 stores 9900, and element 4 is untouched.
  r.field(rsv::ZARP, 5).set(int64_t{9950});
  Binding may = whole_units_of(r, rsv::ZARP, 5);
  EXPECT_EQ(may.get_number(), 100);
  ASSERT_TRUE(may.set(Value::of_number(100)));
  EXPECT_EQ(data::num(r, rsv::ZARP, 5), 9950);
  ASSERT_TRUE(may.set(Value::of_number(99)));
  EXPECT_EQ(data::num(r, rsv::ZARP, 5), 9900);
  EXPECT_EQ(data::num(r, rsv::ZARP, 4), 0);
}

TEST(RecordBinding, AFieldOfTheWrongKindIsAProgrammingError) {
  store::Record r(data::RSV);
  EXPECT_THROW(text_of(r, rsv::NV), std::logic_error);
  EXPECT_THROW(upper_text_of(r, rsv::ZAD), std::logic_error);
  EXPECT_THROW(number_of(r, rsv::TPF, 0, 9), std::logic_error);
  EXPECT_THROW(date_of(r, rsv::YEAR), std::logic_error);
  // QUANT and KSZW are numbers but have scale 0, so there are no kopecks to keep and the call
  // throws.
  EXPECT_THROW(whole_units_of(r, rsv::QUANT), std::logic_error);
  EXPECT_THROW(whole_units_of(r, rsv::KSZW), std::logic_error);
}

}  // namespace
}  // namespace tq
