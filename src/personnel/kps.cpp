/*
 * Shows the KPS entries as nested list windows, four levels deep, for browsing, editing or picking
 * a code. One routine runs the window of a level, and F4 calls it again for the level below.
 * Windows report to each other through G_EDITMODE: 0 means a choice was made, 15 that F10 was
 * pressed, and otherwise the upper window carries on. The single record buffer supplies the key
 * values for lookups, so codes are copied out before it is cleared. Picking starts at the level of
 * the given code and climbs to the parent on Esc.
 */
#include "personnel/kps.h"

#include <cstdlib>
#include <optional>

#include "core/case.h"
#include "core/text.h"
#include "data/catalogue.h"
#include "personnel/ill.h"
#include "screen/form.h"
#include "screen/window.h"
#include "shell/browse.h"
#include "shell/globals.h"
#include "shell/inc_src.h"
#include "shell/startup.h"
#include "store/errors.h"

namespace tq {

using namespace screen;
using namespace screen::ui;

namespace {

constexpr uint8_t kListAttr = 0x30;  // black on cyan
constexpr int16_t kChose = 0, kChoose = 4, kLeftAll = 15;
constexpr int kCodeWidth = 20, kNameShown = 45;

store::File& kps() { return data_file(data::KPS); }

// A code "written as text" as a number: "1 ", " 1" and "01" are one chapter;
// -1 when it holds no digits.
int number_of(std::string_view s) {
  std::string_view t = ltrim(rtrim(s));
  if (t.empty()) return -1;
  int v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
    // The limit keeps the sum within int and the result within the int16_t of a chapter; a larger
    // number counts as no number.
    if (v > 9999) return -1;
  }
  return v;
}

bool blank(std::string_view s) { return is_blank(s); }

bool same_letter(std::string_view code, char letter) {
  return !code.empty() && cp866::upper(static_cast<uint8_t>(code[0])) == cp866::upper(static_cast<uint8_t>(letter));
}

// The fixed codes of a window: its level, chapter, section, subsection and
// list letter.
struct Level {
  // 1 is chapters, 2 sections, 3 subsections and 4 the items below them. A window is bound by the
  // codes above it, so chapter matters from level 2, section from 3 and subsection at 4.
  int level = 1;
  int16_t chapter = 0;
  Text section, subsection;
  char letter = 0;
};

Text title_of(const Level& lv) {
  Text t(kps_text::kTitle);
  if (lv.level >= 2) t += Text(kps_text::kChapter) + " " + std::to_string(lv.chapter);
  if (lv.level >= 3) t += " " + Text(kps_text::kSection) + " " + Text(rtrim(lv.section));
  if (lv.level >= 4) t += " " + Text(kps_text::kSubsection) + " " + Text(rtrim(lv.subsection));
  return t;
}

// The level code an entry shows: two digits, blank when zero.
Text level_code(store::Record& r, int level) {
  // Levels 1 and 2 share P: a chapter is an entry with GL 0 and its own number in P, a section has
  // the chapter in GL.
  store::FieldId f = level <= 2 ? data::kps::P : level == 3 ? data::kps::PP : data::kps::PPP;
  Text v = r.field(f).text();
  int n = number_of(v);
  if (n == 0) return "  ";
  // A code that is not a number is shown as it stands, in two characters.
  if (n < 0) return fixed(v, 2);
  return picture::format_number(Picture::number(2), n);
}

bool member(store::Record& r, const Level& lv) {
  if (lv.level == 1) return true;  // the prefix: every entry of chapter 0
  Text pp = r.field(data::kps::PP).text(), ppp = r.field(data::kps::PPP).text();
  // The key prefix also lets in entries of deeper levels, so the blank codes decide below. An
  // entry with PP filled and PPP blank is hidden in the section window and shown in the subsection
  // window.
  if (!same_letter(r.field(data::kps::COD).text(), lv.letter)) return false;
  if (lv.level == 2) return blank(pp) && blank(ppp);
  if (lv.level == 3) return !blank(pp) && blank(ppp);
  return !blank(ppp);
}

// Clears the buffer and presets the level's fixed codes (and, below the
// chapters, the list letter as the start of the code).
void preset(const Level& lv) {
  store::Record& r = kps().rec();
  r.clear();
  // Chapter entries themselves lie under GL 0.
  r.field(data::kps::GL).set(lv.level == 1 ? 0 : lv.chapter);
  if (lv.level >= 3) r.field(data::kps::P).set(std::string_view(lv.section));
  if (lv.level >= 4) r.field(data::kps::PP).set(std::string_view(lv.subsection));
  if (lv.level >= 2 && lv.letter) r.field(data::kps::COD).set(std::string_view(&lv.letter, 1));
}

void run_editor(const Level& lv) {
  // The letter is set for this one call and taken back afterwards, so it cannot restrict a later
  // editor; chapters accept any code.
  set_kps_list_letter(lv.level >= 2 ? lv.letter : 0);
  switch (lv.level) {
    case 1: ILL(kps_text::kChapterLabel); break;
    case 2: ILL(kps_text::kSectionLabel); break;
    case 3: ILL1(); break;
    default: ILL2(); break;
  }
  set_kps_list_letter(0);
}

void open_level(const Level& lv, int64_t start);

// F4: the window of the next level for the bar's entry.  True when the lower
// window made a choice or was left with F10: this one closes too.
bool go_down(RecordList& l, const Level& lv) {
  if (!l.read_current()) return false;
  store::Record& r = kps().rec();
  Level next;
  next.level = lv.level + 1;
  Text code = r.field(data::kps::COD).text();
  next.letter = code.empty() ? ' ' : code[0];
  // From a chapter entry the number comes out of P, so "07" opens chapter 7; from the lower levels
  // GL already holds it.
  if (lv.level == 1) {
    int n = number_of(r.field(data::kps::P).text());
    next.chapter = static_cast<int16_t>(n < 0 ? 0 : n);
  } else {
    next.chapter = static_cast<int16_t>(r.num(data::kps::GL));
    next.section = r.field(data::kps::P).text();
    if (lv.level == 3) next.subsection = r.field(data::kps::PP).text();
  }
  const int16_t mode = G_EDITMODE;
  // Must come after next is filled, because it clears the buffer the codes were read from.
  preset(next);
  open_level(next, 0);
  if (G_EDITMODE == kChose || G_EDITMODE == kLeftAll) return true;
  // The lower window was left with Esc: this one takes its mode back and renews its page, as
  // entries may have been edited below.
  G_EDITMODE = mode;
  l.refresh();
  return false;
}

// Runs the window of one level.  In choose mode the page is built around
// `start` (a record number), else around the buffer's key values.
int64_t g_last_bar = 0;  // the entry under the bar when a window was left with Esc

void open_level(const Level& lv, int64_t start) {
  // The editor sets G_EDITMODE to 0 after a write, the same value that reports a choice. The mode
  // is therefore kept here and put back before input, so that a finished edit is not taken for a
  // pick.
  const int16_t entry_mode = G_EDITMODE;
  const bool choose = entry_mode == kChoose;
  // The leading key values that every entry of the window shares: chapter 2, section 5, subsection
  // 1 gives three values at level 4, while the chapter list has just 0.
  std::vector<KeyValue> prefix = {KeyValue(int64_t{lv.level == 1 ? 0 : lv.chapter})};
  if (lv.level >= 3) prefix.push_back(KeyValue(std::string_view(lv.section)));
  if (lv.level >= 4) prefix.push_back(KeyValue(std::string_view(lv.subsection)));

  auto edit = [lv](RecordList& l, int mode) { return l.edit(mode, [lv] { run_editor(lv); }); };
  std::map<key::Code, ListAction> keys;
  ListAction correct = [edit](RecordList& l) {
    if (!edit(l, 2)) l.refresh();
    return ListStep::Next;
  };
  keys[key::Enter] = [choose, correct](RecordList& l) { return choose ? ListStep::Choose : correct(l); };
  keys[key::CtrlEnter] = correct;
  ListAction add = [lv, edit](RecordList& l) {
    // Without the preset codes the new entry would fall outside this window's prefix. The same
    // action serves an empty list.
    preset(lv);
    edit(l, 1);
    return ListStep::Next;
  };
  keys[key::Ins] = add;
  keys[key::Del] = [edit](RecordList& l) {
    if (!edit(l, 3)) l.refresh();
    return ListStep::Next;
  };
  // The fourth level has nothing below it, so F4 stays unbound there.
  if (lv.level < 4)
    keys[key::F(4)] = [lv](RecordList& l) { return go_down(l, lv) ? ListStep::Leave : ListStep::Next; };
  keys[key::F(10)] = [](RecordList&) {
    G_EDITMODE = kLeftAll;
    return ListStep::Leave;
  };
  keys[key::Esc] = [](RecordList& l) {
    // KPS_PICK climbs from this entry.
    g_last_bar = l.current();
    return ListStep::Leave;
  };

  const int heading_col = 24;
  RecordList list({
      .window = {.rows = 24, .cols = 75, .row = 2, .col = 4, .attr = kListAttr, .shadow = true, .help = "CLASS",
                 .elements = {box(1, 1, 23, 74, BoxStyle::Double),
                              centred(2, 2, 72, title_of(lv)),
                              text(3, 3, kps_text::kCode),
                              text(3, heading_col, kps_text::kHeadings[lv.level - 1]),
                              text(3, 27, kps_text::kName),
                              fill(4, 2, glyph::kHLine, 72),
                              repeat(15, 1,
                                     {point(6, 2, 72), display(6, 3, Picture::text(kCodeWidth), {}),
                                      display(6, heading_col, Picture::text(2), {}),
                                      display(6, 27, Picture::text(kNameShown), {})}),
                              text(23, 2, lv.level < 4 ? kps_text::kLegend : kps_text::kLegendLast)}},
      .file = &kps(),
      .key = data::kps::ALL,
      .prefix = std::move(prefix),
      .visible = [lv](store::Record& r) { return member(r, lv); },
      .row = [lv](store::Record& r) {
        return Row{Value::of_text(r.field(data::kps::COD).text()), Value::of_text(level_code(r, lv.level)),
                   Value::of_text(head(r.field(data::kps::NAME).text(), kNameShown))};
      },
      .locator = false,
      .keys = std::move(keys),
      .before_input = [entry_mode](RecordList&) { G_EDITMODE = entry_mode; },
      .on_empty = add,
  });
  list.open();
  // Reset so that only an Esc from this window leaves a record number behind.
  g_last_bar = 0;
  if (choose) {
    int64_t at = start ? start : list.find();
    if (at) list.rebuild(at);
  } else if (lv.level == 1) {
    // The chapters from section code "1" on; blank ones lie above.
    store::Record& r = kps().rec();
    r.clear();
    r.field(data::kps::P).set("1");
    if (int64_t at = list.find()) list.rebuild(at);
  }
  const int16_t before = G_EDITMODE;
  ListResult res = list.run();
  list.close();
  // A choice is reported as 0 and the 15 of F10 passes up unchanged; after a plain Esc the caller
  // gets its own mode back.
  if (res.chosen) G_EDITMODE = kChose;
  else if (G_EDITMODE != kLeftAll && G_EDITMODE != kChose) G_EDITMODE = entry_mode;
  (void)before;
}

// The entry of the buffer's level and fixed codes.
Level level_of_buffer() {
  store::Record& r = kps().rec();
  Level lv;
  Text p = r.field(data::kps::P).text(), pp = r.field(data::kps::PP).text(), ppp = r.field(data::kps::PPP).text();
  int16_t gl = static_cast<int16_t>(r.num(data::kps::GL));
  // The deepest filled code decides. P "3" with GL 2 is a section, level 2; P "3" with GL 0 is a
  // chapter, level 1.
  lv.level = !blank(ppp) ? 4 : !blank(pp) ? 3 : (!blank(p) && gl != 0) ? 2 : 1;
  lv.chapter = gl;
  lv.section = p;
  lv.subsection = pp;
  Text code = r.field(data::kps::COD).text();
  lv.letter = code.empty() ? ' ' : code[0];
  return lv;
}

// The parent of an entry of level `lv` (its fixed codes): its record number,
// 0 when there is none.
int64_t parent_of(const Level& lv) {
  store::File& f = kps();
  store::Record& r = f.rec();
  // The search uses the shared buffer, so the codes must come from lv; when it succeeds, the
  // buffer holds the parent.
  r.clear();
  if (lv.level == 2) {
    // The chapter entry whose section code is the chapter number.
    r.field(data::kps::GL).set(0);
    if (f.set_key(data::kps::ALL) != store::kOk) return 0;
    // Follows the key until the chapter entries end. P is compared as a number, so both "3 " and
    // "03" match chapter 3.
    while (f.next() == store::kOk && r.num(data::kps::GL) == 0)
      if (number_of(r.field(data::kps::P).text()) == lv.chapter && same_letter(r.field(data::kps::COD).text(), lv.letter))
        return f.recno();
    return 0;
  }
  r.field(data::kps::GL).set(lv.chapter);
  r.field(data::kps::P).set(std::string_view(lv.section));
  if (lv.level == 4) r.field(data::kps::PP).set(std::string_view(lv.subsection));
  if (f.set_key(data::kps::ALL) != store::kOk) return 0;
  while (f.next() == store::kOk && r.num(data::kps::GL) == lv.chapter &&
         r.field(data::kps::P).text() == fixed(lv.section, 2)) {
    // The parent of a level 3 entry is the section, with PP and PPP blank; that of a level 4 entry
    // is the subsection with the same PP and a blank PPP.
    bool pp_blank = blank(r.field(data::kps::PP).text()), ppp_blank = blank(r.field(data::kps::PPP).text());
    bool fits = lv.level == 3 ? pp_blank && ppp_blank
                              : r.field(data::kps::PP).text() == fixed(lv.subsection, 2) && ppp_blank;
    if (fits && same_letter(r.field(data::kps::COD).text(), lv.letter)) return f.recno();
    // The walk began at this subsection, so a different PP means its entries are past.
    if (lv.level == 4 && r.field(data::kps::PP).text() != fixed(lv.subsection, 2)) break;
  }
  return 0;
}

}  // namespace

void KPS() { open_level({1, 0, {}, {}, 0}, 0); }
void KPS1(int16_t chapter, char letter) { open_level({2, chapter, {}, {}, letter}, 0); }
void KPS2(int16_t chapter, std::string_view section, char letter) {
  open_level({3, chapter, Text(section), {}, letter}, 0);
}
void KPS3(int16_t chapter, std::string_view section, std::string_view subsection, char letter) {
  open_level({4, chapter, Text(section), Text(subsection), letter}, 0);
}

// Returns the chosen code trimmed and in capitals, or an empty text when the user leaves with F10
// or with Esc from the chapters. The caller's edit mode comes back in either case.
Text KPS_PICK(const Text& code) {
  const int16_t caller_mode = G_EDITMODE;
  store::File& f = kps();
  store::Record& r = f.rec();
  G_EDITMODE = kChoose;
  r.clear();
  r.field(data::kps::COD).set(std::string_view(code));
  Level lv;
  int64_t start = 0;
  // A blank or unknown code starts at the chapters with a cleared buffer.
  if (!is_blank(code) && f.get(data::kps::CODU) == store::kOk) {
    lv = level_of_buffer();
    start = f.recno();
  } else {
    r.clear();
  }
  Text chosen;
  for (;;) {
    G_EDITMODE = kChoose;
    open_level(lv, start);
    if (G_EDITMODE == kChose) {
      // The buffer still holds the chosen entry after its window has closed.
      chosen = UPPERS(rtrim(r.field(data::kps::COD).text()));
      break;
    }
    if (G_EDITMODE == kLeftAll || lv.level == 1) break;
    // Esc: one level up, on the parent of the entry that was under the bar.
    if (g_last_bar && f.get_record(g_last_bar) == store::kOk) {
      // Takes the codes from the entry itself, so the climb starts from where the bar really
      // stood; an entry of another level is ignored.
      Level here = level_of_buffer();
      if (here.level == lv.level) lv = here;
    }
    Level up = lv;
    up.level = lv.level - 1;
    // Needs the codes of the level being left, so it runs before lv is replaced.
    start = parent_of(lv);
    // The chapter list is bound by no codes, so those carried up from below are dropped.
    if (up.level == 1) up = Level{};
    lv = up;
  }
  G_EDITMODE = caller_mode;
  return chosen;
}

}  // namespace tq
