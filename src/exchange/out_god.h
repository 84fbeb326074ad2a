// OUT_GOD: the removal of one year's data into its archive, SET_GODOFF: the
// window that chooses the year, IN_GOD: the year's restore from its archive.
//
// The removal never deletes before the copy is verified:
//   1. the five exchange files of the year are written into "output" (no
//      deletes during the walk);
//   2. they are packed into "arhive\arhY.arj" (an archive of that name that
//      is there already is first renamed "arhive\arhY.001", the first free
//      .NNN);
//   3. the archive is tested and its listing must name exactly the five
//      files with the sizes written;
//   4. exactly what was written is deleted, with the error-list entries of
//      those records, in one unit of work.
// Esc, a refused record or an archiver failure deletes nothing.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/cp866.h"

namespace tq::exchange {

// The year to remove or restore, kept between calls (0 before the first).
inline int16_t G_GODOFF = 0;

// The year window; 1 when a year was chosen, 0 for Esc.
int SET_GODOFF(std::string_view caption);

void OUT_GOD();
void IN_GOD();

// The archive of a year, DOS name relative to the data directory.
Text year_archive(int16_t year);

namespace god_text {
inline constexpr std::string_view kRemoving = "Удаляемый"_cp;
inline constexpr std::string_view kRestoring = "Восстанав."_cp;
inline constexpr std::string_view kYear = "год"_cp;
inline constexpr std::string_view kRemoved = "Удален "_cp;
inline constexpr std::string_view kRemovedArchive = " год. Архив "_cp;
inline constexpr std::string_view kNoArchive = "Нет архива "_cp;
inline constexpr std::string_view kRefused = "Есть невыгружаемые записи. Данные не изменены"_cp;
inline constexpr std::string_view kRestored = "Восстановлен "_cp;
inline constexpr std::string_view kYearDone = " год"_cp;
}  // namespace god_text

}  // namespace tq::exchange
