#include "shell/calc.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "screen/draw.h"
#include "screen/screen.h"
#include "screen/window.h"

namespace tq {

using namespace screen;
using namespace screen::ui;

namespace {

// ---- exact decimal arithmetic ----
//
// Magnitudes are strings of decimal digits, most significant first, without
// leading zeros ("0" is zero).  The calculator's numbers stay below 10^24
// with 12 decimals, so no intermediate has more than about 75 digits and
// schoolbook arithmetic is ample.
using Digits = std::string;

constexpr int kDecimals = 12;  // decimals a number is held with at most
constexpr std::size_t kWidth = 24;  // columns of the display (and of the entry)

Digits normal(Digits d) {
  std::size_t nz = d.find_first_not_of('0');
  if (nz == Digits::npos) return "0";
  d.erase(0, nz);
  return d;
}

bool is_zero(const Digits& d) { return d == "0"; }

int compare(const Digits& a, const Digits& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The i-th digit from the right, 0 beyond the number.
int digit(const Digits& d, std::size_t i) { return i < d.size() ? d[d.size() - 1 - i] - '0' : 0; }

Digits add(const Digits& a, const Digits& b) {
  Digits out;
  int carry = 0;
  for (std::size_t i = 0; i < std::max(a.size(), b.size()) || carry; ++i) {
    int s = digit(a, i) + digit(b, i) + carry;
    out.push_back(static_cast<char>('0' + s % 10));
    carry = s / 10;
  }
  std::reverse(out.begin(), out.end());
  return normal(out);
}

// a - b for a >= b.
Digits sub(const Digits& a, const Digits& b) {
  Digits out;
  int borrow = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    int s = digit(a, i) - digit(b, i) - borrow;
    borrow = s < 0 ? 1 : 0;
    out.push_back(static_cast<char>('0' + s + 10 * borrow));
  }
  std::reverse(out.begin(), out.end());
  return normal(out);
}

Digits mul(const Digits& a, const Digits& b) {
  std::vector<int> acc(a.size() + b.size(), 0);  // from the right
  for (std::size_t i = 0; i < a.size(); ++i)
    for (std::size_t j = 0; j < b.size(); ++j) acc[i + j] += digit(a, i) * digit(b, j);
  Digits out;
  int carry = 0;
  for (int v : acc) {
    v += carry;
    out.push_back(static_cast<char>('0' + v % 10));
    carry = v / 10;
  }
  for (; carry; carry /= 10) out.push_back(static_cast<char>('0' + carry % 10));
  std::reverse(out.begin(), out.end());
  return normal(out);
}

// a x 10^k.
Digits shift(const Digits& a, int k) { return is_zero(a) ? a : a + Digits(static_cast<std::size_t>(k), '0'); }
Digits pow10(int k) { return shift("1", k); }

// a / b rounded half away from zero (b is not zero).
Digits divide_rounded(const Digits& a, const Digits& b) {
  Digits q, r = "0";
  for (char c : a) {
    r = normal(r + c);
    char n = '0';
    while (compare(r, b) >= 0) {
      r = sub(r, b);
      ++n;
    }
    q.push_back(n);
  }
  q = normal(q);
  if (compare(add(r, r), b) >= 0) q = add(q, "1");
  return q;
}

// A number of the calculator: units of 10^-12 with a sign, and the text the
// display shows for it (the number is exactly that text).
struct Amount {
  bool negative = false;
  Digits units = "0";
  Text shown = "0";
};

// The exact value of an operation: num / den with a sign (den > 0).
struct Exact {
  bool negative = false;
  Digits num, den;
};

// The plain decimal text of q x 10^-d: no trailing zeros after the point, no
// point without decimals.
Text plain(const Digits& q, int d, bool negative) {
  Digits s = q;
  const auto dd = static_cast<std::size_t>(d);
  if (s.size() < dd + 1) s.insert(0, dd + 1 - s.size(), '0');
  Text whole = s.substr(0, s.size() - dd), frac = s.substr(s.size() - dd);
  frac.erase(frac.find_last_not_of('0') + 1);
  return (negative ? "-" : "") + whole + (frac.empty() ? "" : "." + frac);
}

// The exact value rounded, half away from zero, to the most decimals (12 at
// most) with which it fits the display; nullopt when not even its whole part
// fits (an overflow).
std::optional<Amount> fit(const Exact& e) {
  for (int d = kDecimals; d >= 0; --d) {
    Digits q = divide_rounded(shift(e.num, d), e.den);
    bool negative = e.negative && !is_zero(q);
    Text t = plain(q, d, negative);
    if (t.size() <= kWidth) return Amount{negative, shift(q, kDecimals - d), std::move(t)};
  }
  return std::nullopt;
}

// The entry (digits and at most one point) as a number; an empty entry, or
// a point alone, is 0.
Amount read_entry(const Text& entry) {
  std::size_t point = entry.find('.');
  Digits all = entry;
  int decimals = 0;
  if (point != Text::npos) {
    all.erase(point, 1);
    decimals = static_cast<int>(entry.size() - point - 1);
  }
  // An entry of at most 24 characters always fits the display.
  return fit({false, normal(all), pow10(decimals)}).value_or(Amount{});
}

Exact sum(const Amount& a, const Amount& b, bool subtract) {
  bool bneg = b.negative != subtract;
  Digits den = pow10(kDecimals);
  if (a.negative == bneg) return {a.negative, add(a.units, b.units), den};
  if (compare(a.units, b.units) >= 0) return {a.negative, sub(a.units, b.units), den};
  return {bneg, sub(b.units, a.units), den};
}

Exact product(const Amount& a, const Amount& b) {
  return {a.negative != b.negative, mul(a.units, b.units), pow10(2 * kDecimals)};
}

Exact quotient(const Amount& a, const Amount& b) { return {a.negative != b.negative, a.units, b.units}; }

// ---- the window ----

constexpr uint8_t kAttr = 0x70;        // black on light grey
constexpr uint8_t kButtonAttr = 0x30;  // black on cyan

// Where the window may stand: rows 1 to 24, columns 1 to 80.
constexpr int kRowsHigh = 15, kColsWide = 30;
constexpr int kFirstRow = 2, kFirstCol = 50;
constexpr int kLastTopRow = 24 - kRowsHigh + 1;    // 10
constexpr int kLastLeftCol = kCols - kColsWide + 1;  // 51

enum class Shape : uint8_t { Small, Tall, Wide };

// A button of the keypad: its character and where the character stands.
struct PadKey {
  char ch;
  int row, col;
  Shape shape = Shape::Small;
};

constexpr PadKey kPad[] = {
    {'C', 4, 7},  {'/', 4, 12},  {'*', 4, 17},  {'-', 4, 22},
    {'7', 6, 7},  {'8', 6, 12},  {'9', 6, 17},  {'+', 6, 22, Shape::Tall},
    {'4', 8, 7},  {'5', 8, 12},  {'6', 8, 17},
    {'1', 10, 7}, {'2', 10, 12}, {'3', 10, 17}, {'=', 10, 22, Shape::Tall},
    {'0', 12, 7, Shape::Wide},   {'.', 12, 17},
};

const PadKey* pad_key(char ch) {
  for (const PadKey& k : kPad)
    if (k.ch == ch) return &k;
  return nullptr;
}

Text one(char c) { return Text(1, c); }
constexpr Text::size_type kWideButton = 7;  // columns of the "0" button

// A button as it stands: a small one is " X " with "▄" right of it and "▀▀▀"
// below; the tall ones are three rows high with a shadow down their right
// side; the wide "0" is seven columns.
void add_button(std::vector<Element>& els, const PadKey& k) {
  switch (k.shape) {
    case Shape::Small:
      els.push_back(button(k.row, k.col - 1, " " + one(k.ch) + " ", kButtonAttr));
      break;
    case Shape::Wide: {
      Text t(kWideButton, ' ');
      t[kWideButton / 2] = k.ch;
      els.push_back(button(k.row, k.col, t, kButtonAttr));
      break;
    }
    case Shape::Tall:
      els.push_back(paint(k.row, k.col - 1, 3, 3, kButtonAttr));
      els.push_back(text(k.row + 1, k.col, one(k.ch), kButtonAttr));
      els.push_back(fill(k.row, k.col + 2, glyph::kLowerHalf, 1));
      els.push_back(fill(k.row + 1, k.col + 2, glyph::kFull, 1));
      els.push_back(fill(k.row + 2, k.col + 2, glyph::kFull, 1));
      els.push_back(fill(k.row + 3, k.col, glyph::kUpperHalf, 3));
      break;
  }
}

// The button pressed: a small window over the button and its shadow, the
// button moved into the shadow's place.
WindowDecl pressed(const PadKey& k, int win_row, int win_col) {
  WindowDecl d{.rows = 2, .cols = 4, .row = win_row + k.row - 1, .col = win_col + k.col - 2, .attr = kAttr};
  switch (k.shape) {
    case Shape::Small:
      d.elements.push_back(text(1, 2, " " + one(k.ch) + " ", kButtonAttr));
      break;
    case Shape::Wide: {
      d.cols = 8;
      d.col += 1;
      Text t(kWideButton, ' ');
      t[kWideButton / 2] = k.ch;
      d.elements.push_back(text(1, 2, t, kButtonAttr));
      break;
    }
    case Shape::Tall:
      d.rows = 4;
      d.elements.push_back(paint(1, 2, 3, 3, kButtonAttr));
      d.elements.push_back(text(2, 3, one(k.ch), kButtonAttr));
      break;
  }
  return d;
}

// How long a pressed button shows (the next key ends it at once).
constexpr int kFlashMs = 200;

// The clear key also answers to the Cyrillic letter on the same key.
constexpr key::Code kCyrillicC = static_cast<uint8_t>("С"_cp[0]);
constexpr key::Code kCyrillicSmallC = static_cast<uint8_t>("с"_cp[0]);

enum class Op : uint8_t { None, Add, Subtract, Multiply, Divide };

class Calculator {
 public:
  explicit Calculator(Screen& s) : s_(s) {}
  void run();

 private:
  WindowDecl decl();
  void open();
  bool act(key::Code k);  // false: close the calculator
  void type(char c);
  void operation(Op op, char c);
  void equals();
  void operate(bool equals);
  void fail(std::string_view message);
  void clear();
  void flash(char c);
  void move(int drow, int dcol);

  Screen& s_;
  int row_ = kFirstRow, col_ = kFirstCol;
  std::unique_ptr<Window> w_;

  Text entry_;     // what was typed since the last operation
  Text display_;   // the entry while typing, the result after an operation
  char op_ = ' ';  // the operation field
  Amount operand_, acc_;
  bool loaded_ = false;  // the accumulator holds a number (false only after a clear)
  Op pending_ = Op::None;
};

WindowDecl Calculator::decl() {
  WindowDecl d{.rows = kRowsHigh, .cols = kColsWide, .row = row_, .col = col_, .attr = kAttr};
  d.elements = {
      box(1, 1, kRowsHigh, kColsWide, BoxStyle::Block),
      display(2, 3, Picture::text(static_cast<int>(kWidth)),
              Binding::text(
                  [this] {
                    Text t = display_.empty() ? Text("0") : display_;
                    return Text(kWidth - std::min(kWidth, t.size()), ' ') + t;
                  },
                  [](const Text&) { return false; }, static_cast<int>(kWidth))),
      display(2, 27, Picture::text(1), Binding::text([this] { return one(op_); }, [](const Text&) { return false; }, 1)),
      fill(3, 3, glyph::kHLine, 25),
  };
  for (const PadKey& k : kPad) add_button(d.elements, k);
  return d;
}

void Calculator::open() {
  w_ = std::make_unique<Window>(s_, decl());
  w_->open();
}

void Calculator::clear() {
  op_ = ' ';
  entry_.clear();
  display_.clear();
  operand_ = acc_ = Amount{};
  loaded_ = false;
  pending_ = Op::None;
}

void Calculator::run() {
  open();
  clear();
  for (;;) {
    w_->display();
    if (!act(s_.wait_key())) break;
  }
  w_->close();
}

bool Calculator::act(key::Code k) {
  if (k == key::Esc || k == key::CtrlEnter || k == key::Interrupt) return false;
  if ((k >= '0' && k <= '9') || k == '.') {
    type(static_cast<char>(k));
    return true;
  }
  switch (k) {
    case key::Backspace:
      if (!entry_.empty()) entry_.pop_back();
      display_ = entry_;
      break;
    case 'C': case 'c': case kCyrillicC: case kCyrillicSmallC:
      clear();
      flash('C');
      break;
    case '/': operation(Op::Divide, '/'); break;
    case '*': operation(Op::Multiply, '*'); break;
    case '-': operation(Op::Subtract, '-'); break;
    case '+': operation(Op::Add, '+'); break;
    case key::Enter: case '=': equals(); break;
    case key::Up: move(-1, 0); break;
    case key::Down: move(1, 0); break;
    case key::Left: move(0, -1); break;
    case key::Right: move(0, 1); break;
    default: s_.beep(); break;
  }
  return true;
}

void Calculator::type(char c) {
  if ((c == '.' && entry_.find('.') != Text::npos) || entry_.size() >= kWidth) {
    s_.beep();
  } else {
    entry_ += c;
    display_ = entry_;
  }
  flash(c);
}

// An operation key applies itself to the running result and the number just
// typed, and stays pending for "=".
void Calculator::operation(Op op, char c) {
  op_ = c;
  if (pending_ == op) {
    s_.beep();
  } else {
    // Multiplying or dividing by an empty entry would make the result 0.
    if ((op == Op::Multiply || op == Op::Divide) && loaded_ && entry_.empty()) entry_ = "1";
    pending_ = op;
    operate(false);
  }
  flash(c);
}

void Calculator::equals() {
  if (entry_.empty()) entry_ = operand_.shown;  // "=" again repeats the last operation
  operate(true);
  flash('=');
}

void Calculator::operate(bool equals) {
  operand_ = read_entry(entry_);
  if (!loaded_) {
    acc_ = operand_;
    loaded_ = true;
  } else if (pending_ != Op::None) {
    if (pending_ == Op::Divide && is_zero(operand_.units)) return fail(calc_text::kDivideByZero);
    Exact e = pending_ == Op::Add        ? sum(acc_, operand_, false)
              : pending_ == Op::Subtract ? sum(acc_, operand_, true)
              : pending_ == Op::Multiply ? product(acc_, operand_)
                                         : quotient(acc_, operand_);
    std::optional<Amount> r = fit(e);
    if (!r) return fail(calc_text::kOverflow);
    acc_ = std::move(*r);
  }
  if (!equals) operand_ = Amount{};
  entry_.clear();
  display_ = acc_.shown;
}

// An operation without a result: the calculator starts again, the display
// saying why until the next key.
void Calculator::fail(std::string_view message) {
  clear();
  display_ = Text(message);
  s_.beep();
}

// The key has acted already, so the display beside the pressed button shows
// what it did.
void Calculator::flash(char c) {
  const PadKey* k = pad_key(c);
  if (!k) return;
  w_->display();
  Window press(s_, pressed(*k, row_, col_));
  press.open();
  s_.present();
  // The button stays down for a moment, or until the next key comes.
  s_.console().poll_key(kFlashMs, false);
  press.close();
}

void Calculator::move(int drow, int dcol) {
  int row = row_ + drow, col = col_ + dcol;
  if (row < 1 || row > kLastTopRow || col < 1 || col > kLastLeftCol) {
    s_.beep();
    return;
  }
  w_->close();
  row_ = row, col_ = col;
  open();
}

}  // namespace

void CALC() {
  Calculator c(Screen::current());
  c.run();
}

}  // namespace tq
