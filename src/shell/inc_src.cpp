#include "shell/inc_src.h"

#include <algorithm>

#include "core/case.h"
#include "screen/picture.h"
#include "shell/globals.h"

namespace tq {
namespace {

// Text without its trailing blanks.
std::string_view clip(std::string_view s) {
  std::size_t e = s.find_last_not_of(' ');
  return e == std::string_view::npos ? std::string_view{} : s.substr(0, e + 1);
}

// The number words, each table one fixed-width string: entry k (from 1) at
// offset (k - 1) x width, its padding blanks part of the entry.
struct Table {
  std::string_view text;
  std::size_t width;
  std::string_view entry(int k) const { return text.substr(static_cast<std::size_t>(k - 1) * width, width); }
};

constexpr auto kUnitsText = "ОДИН  ДВА   ТРИ   ЧЕТЫРЕПЯТЬ  ШЕСТЬ СЕМЬ  ВОСЕМЬДЕВЯТЬ"_cp;
constexpr auto kTeensText =
    "ДЕСЯТЬ      ОДИННАДЦАТЬ ДВЕНАДЦАТЬ  ТРИНАДЦАТЬ  ЧЕТЫРНАДЦАТЬПЯТНАДЦАТЬ  "
    "ШЕСТНАДЦАТЬ СЕМНАДЦАТЬ  ВОСЕМНАДЦАТЬДЕВЯТНАДЦАТЬ"_cp;
constexpr auto kTensText =
    "ДВАДЦАТЬ   ТРИДЦАТЬ   СОРОК      ПЯТЬДЕСЯТ  ШЕСТЬДЕСЯТ СЕМЬДЕСЯТ  ВОСЕМЬДЕСЯТДЕВЯНОСТО  "_cp;
constexpr auto kHundredsText =
    "СТО      ДВЕСТИ   ТРИСТА   ЧЕТЫРЕСТАПЯТЬСОТ  ШЕСТЬСОТ СЕМЬСОТ  ВОСЕМЬСОТДЕВЯТЬСОТ"_cp;
constexpr auto kMonths1Text = "января  февраля марта   апреля  мая     июня    июля    августа сентября"_cp;
constexpr auto kMonths2Text = "октябряноября декабря"_cp;

static_assert(kUnitsText.size() == 9 * 6);
static_assert(kTeensText.size() == 10 * 12);
static_assert(kTensText.size() == 8 * 11);
static_assert(kHundredsText.size() == 9 * 9);
static_assert(kMonths1Text.size() == 9 * 8);
static_assert(kMonths2Text.size() == 3 * 7);

constexpr Table kUnits{kUnitsText, 6};        // digit 1..9
constexpr Table kTeens{kTeensText, 12};       // 10..19 by the units digit 0..9
constexpr Table kTens{kTensText, 11};         // tens digit 2..9
constexpr Table kHundreds{kHundredsText, 9};  // digit 1..9
constexpr Table kMonths1{kMonths1Text, 8};    // months 1..9
constexpr Table kMonths2{kMonths2Text, 7};    // months 10..12

// Scale words of a group: for 1, for 2..4, otherwise.
struct Scale {
  std::string_view one, few, many;
  std::string_view for_units(int u) const { return u == 1 ? one : (u >= 2 && u <= 4 ? few : many); }
};
constexpr Scale kBillions{" МИЛЛИАРД"_cp, " МИЛЛИАРДА"_cp, " МИЛЛИАРДОВ"_cp};
constexpr Scale kMillions{" МИЛЛИОН"_cp, " МИЛЛИОНА"_cp, " МИЛЛИОНОВ"_cp};
constexpr Scale kRoubles{" РУБЛЬ"_cp, " РУБЛЯ"_cp, " РУБЛЕЙ"_cp};
constexpr auto kThousand = " ТЫСЯЧА"_cp;
constexpr auto kThousandsFew = " ТЫСЯЧИ"_cp;
constexpr auto kThousands = " ТЫСЯЧ"_cp;
constexpr auto kOneFem = " ОДНА"_cp;
constexpr auto kTwoFem = " ДВЕ"_cp;

// The amount being written out.  Appending first drops the blanks at the end
// of the text, so the padding of a table entry vanishes under the next piece.
class Words {
 public:
  void append(std::string_view piece) {
    r_.resize(clip(r_).size());
    r_ += piece;
  }
  void append(std::string_view a, std::string_view b) {
    Text piece(a);
    piece += b;
    append(piece);
  }
  bool empty() const { return r_.empty(); }
  const Text& text() const { return r_; }

 private:
  Text r_;
};

constexpr auto kBlank = " "_cp;

// Billions and millions.
void masculine_group(Words& w, int h, int t, int u, const Scale& s) {
  if (h > 0) {
    w.append(kBlank, kHundreds.entry(h));
    if (t == 0 && u == 0) w.append(s.many);
  }
  if (t == 1) {
    w.append(kBlank, kTeens.entry(u + 1));
    w.append(s.many);
  } else if (t > 1) {
    w.append(kBlank, kTens.entry(t - 1));
    if (u == 0) {
      w.append(s.many);
    } else {
      w.append(kBlank, kUnits.entry(u));
      w.append(s.for_units(u));
    }
  } else if (u > 0) {
    w.append(kBlank, kUnits.entry(u));
    w.append(s.for_units(u));
  }
}

// The units of thousands: ОДНА ТЫСЯЧА, ДВЕ ТЫСЯЧИ, ТРИ ТЫСЯЧИ, ПЯТЬ ТЫСЯЧ.
void thousands_units(Words& w, int u) {
  if (u == 1) {
    w.append(kOneFem);
    w.append(kThousand);
  } else if (u == 2) {
    w.append(kTwoFem);
    w.append(kThousandsFew);
  } else if (u == 3 || u == 4) {
    w.append(kBlank, kUnits.entry(u));
    w.append(kThousandsFew);
  } else if (u >= 5) {
    w.append(kBlank, kUnits.entry(u));
    w.append(kThousands);
  }
}

void thousands_group(Words& w, int h, int t, int u) {
  if (h > 0) {
    w.append(kBlank, kHundreds.entry(h));
    if (t == 0 && u == 0) w.append(kThousands);
  }
  if (t == 1) {
    w.append(kBlank, kTeens.entry(u + 1));
    w.append(kThousands);
  } else if (t > 1) {
    w.append(kBlank, kTens.entry(t - 1));
    if (u == 0)
      w.append(kThousands);
    else
      thousands_units(w, u);
  } else {
    thousands_units(w, u);
  }
}

void units_group(Words& w, int h, int t, int u) {
  if (h > 0) {
    w.append(kBlank, kHundreds.entry(h));
    if (t == 0 && u == 0) w.append(kRoubles.many);
  }
  if (t == 1) {
    w.append(kBlank, kTeens.entry(u + 1));
    w.append(kRoubles.many);
  } else if (t > 1) {
    w.append(kBlank, kTens.entry(t - 1));
    if (u == 0) {
      w.append(kRoubles.many);
    } else {
      w.append(kBlank, kUnits.entry(u));
      w.append(kRoubles.for_units(u));
    }
  } else if (u > 0) {
    w.append(kBlank, kUnits.entry(u));
    w.append(kRoubles.for_units(u));
  }
}

// The words of a non-negative amount below a trillion roubles, not yet split.
Text amount_words(int64_t kopecks) {
  using screen::Picture;
  // 12 integer positions, the point, 2 decimals; positions the number does not
  // reach hold "*", which counts as 0.
  const Text f = screen::picture::format_number(Picture::decimal(15, 2, Picture::kStars), kopecks, 2);
  // Position p counted from the right: -15 .. -4 the integer digits, -2 and -1
  // the kopecks.
  auto at = [&](int p) { return f[static_cast<std::size_t>(15 + p)]; };
  auto digit = [&](int p) { char c = at(p); return c >= '0' && c <= '9' ? c - '0' : 0; };
  auto zeros = [&](int from, int to) {
    for (int p = from; p <= to; ++p)
      if (digit(p) != 0) return false;
    return true;
  };

  Words w;
  masculine_group(w, digit(-15), digit(-14), digit(-13), kBillions);
  masculine_group(w, digit(-12), digit(-11), digit(-10), kMillions);
  if (!w.empty() && zeros(-9, -4)) w.append(kRoubles.many);
  thousands_group(w, digit(-9), digit(-8), digit(-7));
  if (!w.empty() && zeros(-6, -4)) w.append(zeros(-9, -7) ? kBlank : kRoubles.many);
  units_group(w, digit(-6), digit(-5), digit(-4));
  Text kop(kBlank);  // the kopecks are always written, 00 included
  kop += at(-2);
  kop += at(-1);
  kop += " КОП."_cp;
  w.append(kop);

  std::string_view r = w.text();
  r.remove_prefix(std::min(r.find_first_not_of(' '), r.size()));
  return Text(r);
}

// The words of a date whose day, month and year may be 0 (unknown).
Text date_words(int day, int month, int year) {
  auto right = [](int v, std::size_t n) {
    if (v == 0) return Text(n, ' ');
    Text s = std::to_string(v);
    return s.size() < n ? Text(n - s.size(), ' ') + s : s;
  };
  std::string_view name = "     ";
  if (month >= 10 && month <= 12)
    name = kMonths2.entry(month - 9);
  else if (month >= 1 && month <= 9)
    name = kMonths1.entry(month);
  Text out(clip(right(day, 2)));
  out += ' ';
  out += clip(name);
  out += ' ';
  out += clip(right(year, 4));
  out += " г."_cp;
  out.resize(20, ' ');
  return out;
}

// A piece of a text date read as a number; a piece that is no number counts
// as 0, the mark of an unknown part.
int piece_number(std::string_view s) {
  std::string_view t = clip(s);
  t.remove_prefix(std::min(t.find_first_not_of(' '), t.size()));
  if (t.empty()) return 0;
  int v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return 0;
    v = v * 10 + (c - '0');
  }
  return v;
}

const DayNumber kLastDay = *date::from_civil(31, 12, 9999);

}  // namespace

Text UPPERS(std::string_view text) {
  Text w(text.substr(0, 255));
  if (G_CASEMAP == 0) return w;
  w.resize(clip(w).size());
  for (auto& ch : w) {
    uint8_t c = cp866::upper(static_cast<uint8_t>(ch));
    if (c == 72) c = 141;  // Latin H -> Cyrillic Н
    if (c == 80) c = 144;  // Latin P -> Cyrillic Р
    ch = static_cast<char>(c);
  }
  return w;
}

Text LOWERS(std::string_view text) {
  Text w(clip(text.substr(0, 255)));
  if (G_CASEMAP == 0) return w;
  w.resize(255, ' ');
  for (auto& ch : w) ch = static_cast<char>(cp866::lower(static_cast<uint8_t>(ch)));
  return w;
}

Text SUM_STR(int64_t kopecks) {
  constexpr int64_t kLimit = 100'000'000'000'000;  // a trillion roubles
  if (kopecks == 0) return Text(180, ' ');
  if (kopecks >= kLimit || kopecks <= -kLimit) return Text(60, '#') + Text(120, ' ');
  Text words = amount_words(kopecks < 0 ? -kopecks : kopecks);
  if (kopecks < 0) words = Text("МИНУС "_cp) + words;
  return SPL_STR(words, 60);
}

Text DAT_STR(std::string_view date_text) {
  std::string_view a = date_text.substr(0, 12);
  std::string_view t = clip(a);
  t.remove_prefix(std::min(t.find_first_not_of(' '), t.size()));
  const bool digits = !t.empty() && t.find_first_not_of("0123456789") == std::string_view::npos;
  if (digits) {
    // A day number: anything above 6000, which no dd/mm/yyyy text reads as.
    int64_t n = 0;
    for (char c : t) {
      n = n * 10 + (c - '0');
      if (n > kLastDay.value()) return Text(20, '#');
    }
    if (n > 6000) return DAT_STR(DayNumber{static_cast<int32_t>(n)});
  }
  Text d(a);
  d.resize(10, ' ');
  return date_words(piece_number(d.substr(0, 2)), piece_number(d.substr(3, 2)), piece_number(d.substr(6, 4)));
}

Text DAT_STR(DayNumber day) {
  if (day <= DayNumber{}) return date_words(0, 0, 0);
  if (day > kLastDay) return Text(20, '#');
  CivilDate c = date::to_civil(day);
  return date_words(c.day, c.month, c.year);
}

Text SPL_STR(std::string_view text, int width) {
  constexpr std::size_t kHeld = 180, kLine = 60;
  if (width <= 0) return {};
  const std::size_t w = std::min(static_cast<std::size_t>(width), kLine);
  Text t(text.substr(0, kHeld));
  t.resize(kHeld, ' ');
  Text out;
  std::size_t start = 0;
  for (int line = 0; line < 3; ++line) {
    // The line ends at the last blank that lies before position start + w - 1,
    // so that what stands before the blank is shorter than the width.
    const std::size_t limit = std::min(start + w - 1, kHeld);
    std::size_t blank = Text::npos;
    for (std::size_t i = start; i < limit; ++i)
      if (t[i] == ' ') blank = i;
    Text piece;
    if (blank != Text::npos) {
      piece = t.substr(start, blank - start);
      start = blank + 1;
    } else if (start < kHeld) {
      // No blank within the line: cut the word rather than lose the rest.
      piece = t.substr(start, std::min(w, kHeld - start));
      start += piece.size();
    }
    piece.resize(w, ' ');
    out += piece;
  }
  return out;
}

}  // namespace tq
