/*
 * Reads the help text into sections by id and shows a section, or a short notice, in a pop-up.
 * Both kinds of pop-up share one routine, which sizes the window to its lines, draws them and
 * waits for a key, scrolling while the text is longer than the window. Lookups repeat the trimming
 * and folding done on parsing, and a failed lookup ends in a notice.
 */
#include "screen/help.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "core/case.h"
#include "screen/screen.h"
#include "screen/window.h"

namespace tq::screen {

namespace {

Text trim(std::string_view s) {
  auto b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  auto e = s.find_last_not_of(' ');
  return Text(s.substr(b, e - b + 1));
}

// Colours of the layer's own pop-ups: the help in black on cyan, notices in
// black on light grey.
constexpr uint8_t kHelpAttr = 0x30;
constexpr uint8_t kNoticeAttr = 0x70;

// Shows lines in a framed, centred pop-up until a key that is not a scrolling
// key; long texts scroll with Up, Down, PgUp, PgDn, Home and End.
void text_popup(Screen& s, const std::vector<Text>& lines, std::string_view title, uint8_t attr) {
  constexpr int kMaxInner = kCols - 7;  // frame, margins and shadow
  constexpr int kMaxLines = kRows - 6;
  // Two more for the blanks put around the title below.
  int inner = static_cast<int>(title.size()) + 2;
  for (const auto& l : lines) inner = std::max(inner, static_cast<int>(l.size()));
  inner = std::min(inner, kMaxInner);
  int total = static_cast<int>(lines.size());
  int shown = std::clamp(total, 1, kMaxLines);
  // Besides the text there are two frame lines and a shadow line, and across two frame columns,
  // two margins and the shadow: 19 lines give 22 rows, opened at row 2.
  int rows = shown + 3, cols = inner + 5;
  WindowDecl d;
  d.rows = rows;
  d.cols = cols;
  d.row = (kRows - rows) / 2 + 1;
  d.col = (kCols - cols) / 2 + 1;
  d.attr = attr;
  d.shadow = true;
  Text framed_title;
  if (!title.empty()) {
    framed_title.reserve(title.size() + 2);
    framed_title.append(1, ' ').append(title).append(1, ' ');
  }
  d.elements.push_back(ui::box(1, 1, rows - 1, cols - 1, BoxStyle::Double, framed_title));
  Window w(s, std::move(d));
  w.open();
  int top = 0;
  for (;;) {
    s.reset_colours();
    for (int i = 0; i < shown; ++i) {
      int k = top + i;
      Text line = k < total ? lines[static_cast<std::size_t>(k)] : Text();
      // Pads with blanks to wipe a longer line shown there before, and cuts a line wider than the
      // pop-up.
      line.resize(static_cast<std::size_t>(inner), ' ');
      s.show(2 + i, 3, line);
    }
    s.hide_cursor();
    key::Code k = s.wait_key();
    // With 30 lines and 19 shown the top stops at 11, where the last line is at the bottom.
    int last_top = std::max(0, total - shown);
    // When the whole text fits, the scrolling keys close the pop-up like other keys.
    if (total > shown) {
      if (k == key::Down) { top = std::min(top + 1, last_top); continue; }
      if (k == key::Up) { top = std::max(top - 1, 0); continue; }
      if (k == key::PgDn) { top = std::min(top + shown, last_top); continue; }
      if (k == key::PgUp) { top = std::max(top - shown, 0); continue; }
      if (k == key::Home || k == key::CtrlPgUp) { top = 0; continue; }
      if (k == key::End || k == key::CtrlPgDn) { top = last_top; continue; }
    }
    break;
  }
  w.close();
}

}  // namespace

HelpFile HelpFile::parse(std::string_view utf8) {
  HelpFile h;
  std::vector<Text>* cur = nullptr;
  // Drops the blank lines at the end of a section; the last section needs the call after the loop.
  auto close_section = [&] {
    if (cur)
      while (!cur->empty() && cur->back().empty()) cur->pop_back();
  };
  while (!utf8.empty()) {
    auto nl = utf8.find('\n');
    std::string_view line = utf8.substr(0, nl);
    utf8.remove_prefix(nl == std::string_view::npos ? utf8.size() : nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    Text l = cp866::from_utf8_lossy(line, true);
    while (!l.empty() && l.back() == ' ') l.pop_back();
    Text t = trim(l);
    // Three characters at least, so a bare [] stays text; lines before the first heading are
    // dropped.
    if (t.size() >= 3 && t.front() == '[' && t.back() == ']') {
      close_section();
      cur = &h.sections_[cp866::fold(trim(t.substr(1, t.size() - 2)))];
      // A repeated id replaces the earlier section.
      cur->clear();
      continue;
    }
    if (cur) cur->push_back(std::move(l));
  }
  close_section();
  return h;
}

std::optional<HelpFile> HelpFile::load(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  // An empty file is no failure: it gives a HelpFile without sections.
  if (in.bad()) return std::nullopt;
  return parse(ss.str());
}

const std::vector<Text>* HelpFile::find(std::string_view cp866_id) const {
  auto it = sections_.find(cp866::fold(trim(cp866_id)));
  return it == sections_.end() ? nullptr : &it->second;
}

void Screen::show_help(std::string_view id) {
  const std::vector<Text>* lines = id.empty() ? nullptr : help_.find(id);
  if (!lines || lines->empty()) {
    notice(notice_text::kNoHelp);
    return;
  }
  text_popup(*this, *lines, notice_text::kHelpTitle, kHelpAttr);
}

void Screen::show_document(const Text& doc) {
  if (viewer_) {
    viewer_(*this, doc);
    return;
  }
  notice(notice_text::kNoViewer);
}

void Screen::notice(std::string_view message) {
  std::vector<Text> lines;
  for (;;) {
    auto nl = message.find('\n');
    // With no line break left npos takes the rest, so an empty message still gives one blank line.
    lines.emplace_back(message.substr(0, nl));
    if (nl == std::string_view::npos) break;
    message.remove_prefix(nl + 1);
  }
  text_popup(*this, lines, {}, kNoticeAttr);
}

}  // namespace tq::screen
