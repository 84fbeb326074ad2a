/*
 * Finds classifier entries by short code or number code and runs the lists from which one is
 * chosen. Everything works through the one record buffer of the CLZ file: a search key is written
 * into it and the entry found is read back from it. The has_* and class_* functions therefore hold
 * a KeepRecord around their search, while the choosers leave their key in the buffer for the list
 * to start on.
 */
#include "shell/classifier.h"

#include <optional>

#include "core/case.h"
#include "core/cp866.h"
#include "core/text.h"
#include "data/catalogue.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "shell/startup.h"
#include "store/errors.h"
#include "store/file.h"
#include "store/keep_record.h"

namespace tq {

namespace clz = data::clz;
using store::File;
using store::Record;

namespace {

// The buffer set to the search key of a short code.
void look_for(Record& r, int16_t cls, std::string_view code, DayNumber from) {
  // Clearing first leaves the bound at 0, which the exact search on KEY1 depends on.
  r.clear();
  data::put(r, clz::CLASS, cls);
  data::put(r, clz::SHNAME, code);
  r.set(clz::DATE_RED, from);
}

bool same_code(Record& r, int16_t cls, std::string_view code) {
  return data::num(r, clz::CLASS) == cls && cp866::fold(data::trimmed(r, clz::SHNAME)) == cp866::fold(rtrim(code));
}

}  // namespace

bool find_exact_code(int16_t cls, std::string_view code) {
  File& f = data_file(data::CLZ);
  if (!f.is_open() || is_blank(code)) return false;
  look_for(f.rec(), cls, code, DayNumber{});
  return f.get(clz::KEY1) == store::kOk;
}

bool find_any_code(int16_t cls, std::string_view code, DayNumber from) {
  File& f = data_file(data::CLZ);
  if (!f.is_open() || is_blank(code)) return false;
  Record& r = f.rec();
  look_for(r, cls, code, from);
  // The entry that next() reads may already belong to a later code or class, so it counts only if
  // same_code agrees.
  if (f.set_key(clz::KEY1) == store::kOk && f.next() == store::kOk && same_code(r, cls, code)) return true;
  // The read may have put a neighbouring entry in the buffer, so the key is set again.
  look_for(r, cls, code, from);
  return false;
}

bool has_exact_code(int16_t cls, std::string_view code) {
  store::KeepRecord keep(data_file(data::CLZ).rec());
  return find_exact_code(cls, code);
}

bool has_any_code(int16_t cls, std::string_view code) {
  store::KeepRecord keep(data_file(data::CLZ).rec());
  return find_any_code(cls, code);
}

namespace {
// An empty optional means no entry, which class_has can thus tell from an entry with a blank name.
std::optional<Text> class_entry(int16_t cls, int64_t code) {
  File& f = data_file(data::CLZ);
  if (!f.is_open()) return std::nullopt;
  store::KeepRecord keep(f.rec());
  f.rec().clear();
  data::put(f.rec(), clz::CLASS, cls);
  data::put(f.rec(), clz::CODE, code);
  if (f.get(clz::KEYALL) != store::kOk) return std::nullopt;
  return data::trimmed(f.rec(), clz::NAME);
}
}  // namespace

Text class_name(int16_t cls, int64_t code) { return class_entry(cls, code).value_or(Text()); }
bool class_has(int16_t cls, int64_t code) { return class_entry(cls, code).has_value(); }

namespace {
// The edit mode of the caller, put back when the list is done.
class ChooseMode {
 public:
  ChooseMode() : mode_(G_EDITMODE) { G_EDITMODE = 4; }
  ~ChooseMode() { G_EDITMODE = mode_; }
  ChooseMode(const ChooseMode&) = delete;
  ChooseMode& operator=(const ChooseMode&) = delete;

 private:
  int16_t mode_;
};
}  // namespace

bool choose_from_list(const std::function<void()>& list) {
  ChooseMode mode;
  list();
  // The result is taken before the destructor of mode puts the caller's edit mode back.
  return G_EDITMODE == 0;
}

bool choose_short_code(int16_t cls, std::string_view code, DayNumber from) {
  Record& r = data_file(data::CLZ).rec();
  // Not found: the buffer holds the code as looked for, where the list starts
  // on the nearest entry it has.
  find_any_code(cls, code, from);
  bool chosen = choose_from_list([cls] { procedures().CLASS(cls, 0); });
  // r is the file's own buffer, so it shows where the list ended; an entry of another class is no
  // choice.
  return chosen && data::num(r, clz::CLASS) == cls;
}

bool choose_code(int16_t cls, int64_t code) {
  Record& r = data_file(data::CLZ).rec();
  r.clear();
  data::put(r, clz::CLASS, cls);
  data::put(r, clz::CODE, code);
  bool chosen = choose_from_list([cls] { procedures().HL_OTDEL(cls); });
  return chosen && data::num(r, clz::CLASS) == cls;
}

}  // namespace tq
