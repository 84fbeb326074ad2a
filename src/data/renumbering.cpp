/*
 * Rewrites the pointers of one error-list record through the number maps of the files already
 * copied; records of other layouts pass unchanged.
 */
#include "data/renumbering.h"

#include "data/catalogue.h"

namespace tq::data {

void follow_renumbering(std::span<const store::Layout* const> layouts, const std::vector<store::Renumbering>& nums,
                        std::size_t i, store::Record& r) {
  auto moved = [&](const store::Layout& target, int64_t n) {
    // Layouts are matched by address, so `layouts` must hold the catalogue's own objects, in step
    // with `nums`.
    for (std::size_t j = 0; j < i && j < nums.size(); ++j)
      if (layouts[j] == &target) {
        auto it = nums[j].find(n);
        return it == nums[j].end() ? int64_t{0} : it->second;
      }
    return n;
  };
  if (layouts[i] == &ERR) {
    r.set(err::PTR, moved(WRK, r.num(err::PTR)));
    if (r.num(err::PTR2) != 0) r.set(err::PTR2, moved(SZW, r.num(err::PTR2)));
  } else if (layouts[i] == &ERS) {
    r.set(ers::PTR, moved(RSV, r.num(ers::PTR)));
  }
}

}  // namespace tq::data
