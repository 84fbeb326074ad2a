/*
 * Splits a line into cells in one pass from left to right, and writes text in the quoted form that
 * the splitter reads back. A reader of many lines passes the same Split each time, so cells and
 * their string storage move between its two lists instead of being allocated again. Faults are
 * noted while the pass goes on; only an unclosed quote ends it, having taken the rest of the line.
 */
#include "store/csv_line.h"

namespace tq::store::csv {

// The line must not view text held in the cells of out: they are overwritten while it is still
// being read.
void split_into(std::string_view line, Split& out) {
  std::size_t used = 0;
  out.fault = Fault::None;
  out.fault_at = 0;
  auto next_cell = [&]() -> Cell& {
    if (used == out.cells.size()) {
      if (out.spare.empty()) {
        out.cells.emplace_back();
      } else {
        out.cells.push_back(std::move(out.spare.back()));
        out.spare.pop_back();
      }
    }
    Cell& c = out.cells[used++];
    c.value.clear();
    c.quoted = false;
    return c;
  };
  // The first fault wins, so fault_at stays at the leftmost trouble.
  auto fail = [&](Fault f, std::size_t at) {
    if (out.fault == Fault::None) {
      out.fault = f;
      out.fault_at = at;
    }
  };
  std::size_t i = 0;
  const std::size_t n = line.size();
  for (;;) {
    Cell& c = next_cell();
    if (i < n && line[i] == '"') {
      c.quoted = true;
      std::size_t open = i++;
      bool closed = false;
      while (i < n) {
        std::size_t q = line.find('"', i);
        if (q == std::string_view::npos) break;
        c.value.append(line.substr(i, q - i));
        // In "a""b" the quote at 2 is doubled: the value becomes a", and the search resumes at 4.
        if (q + 1 < n && line[q + 1] == '"') {
          c.value.push_back('"');
          i = q + 2;
          continue;
        }
        i = q + 1;
        closed = true;
        break;
      }
      if (!closed) {
        c.value.append(line.substr(std::min(i, n)));
        fail(Fault::UnclosedQuote, open);
        break;
      }
      if (i < n && line[i] != ',') {
        fail(Fault::AfterQuote, i);
        // Keep the rest of the field as text so the count of fields stays
        // close to what the writer meant.
        std::size_t comma = line.find(',', i);
        std::size_t end = comma == std::string_view::npos ? n : comma;
        c.value.append(line.substr(i, end - i));
        i = end;
      }
    } else {
      std::size_t comma = line.find(',', i);
      std::size_t end = comma == std::string_view::npos ? n : comma;
      std::string_view body = line.substr(i, end - i);
      if (std::size_t q = body.find('"'); q != std::string_view::npos) fail(Fault::StrayQuote, i + q);
      c.value.assign(body);
      i = end;
    }
    if (i >= n) break;
    ++i;  // the comma
    if (i == n) {
      next_cell();  // a trailing comma ends with an empty field
      break;
    }
  }
  // Taken from the back, so the next longer line gets each cell back in its old place.
  while (out.cells.size() > used) {
    out.spare.push_back(std::move(out.cells.back()));
    out.cells.pop_back();
  }
}

Split split(std::string_view line) {
  Split s;
  split_into(line, s);
  return s;
}

// The text must not view line itself, whose storage may move as it grows.
void append_quoted(std::string& line, std::string_view text) {
  line.push_back('"');
  for (char ch : text) {
    if (ch == '"') line.push_back('"');
    line.push_back(ch);
  }
  line.push_back('"');
}

std::string quoted(std::string_view text) {
  std::string s;
  append_quoted(s, text);
  return s;
}

}  // namespace tq::store::csv
