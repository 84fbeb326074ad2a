#include "exchange/z_class.h"

#include "data/builtin_classifier.h"
#include "data/catalogue.h"
#include "shell/dialogs.h"
#include "shell/startup.h"
#include "store/work.h"

namespace tq {

namespace {
// The unique keys a written row must not clash in (the store would refuse the
// write, and inside a unit of work that undoes the whole load).
bool clashes(store::File& clz, int64_t except) {
  const store::Layout& layout = clz.layout();
  for (int i = 0; i < static_cast<int>(layout.keys.size()); ++i) {
    const store::KeyId key{&layout, i};
    if (!key.decl().dup() && !key.decl().index() && clz.exists(key, except)) return true;
  }
  return false;
}
}  // namespace

void LOAD_CLASS() {
  store::File& clz = data_file(data::CLZ);
  store::Record& r = clz.rec();
  store::Work work;
  if (work.begin({&clz}) != store::kOk) {
    STOP(work.error_text());
    return;
  }
  for (const data::BuiltinRow& row : data::builtin_rows()) {
    r.clear();
    data::apply_builtin_row(r, row);
    bool found = clz.get(row.cls > 10 ? data::clz::KEY1 : data::clz::KEYALL) == store::kOk;
    data::apply_builtin_row(r, row);
    if (clashes(clz, found ? clz.recno() : 0)) {
      STOP(store::error_text(store::kDuplicateKey));
      continue;
    }
    if ((found ? clz.put() : clz.add()) != store::kOk) {
      // The unit is undone already: say so once and leave the classifier as it was.
      STOP(clz.error_text());
      return;
    }
  }
  if (work.commit() != store::kOk) STOP(work.error_text());
}

}  // namespace tq
