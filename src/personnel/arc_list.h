// ARC_LIST: the database service menu (main menu F7) and the operations it
// runs itself: the reordering, the archive of the whole base and its
// restore, the raw file browser.  The exchange procedures it starts (export,
// merge, year removal and restore, the loads from outside programs) are
// reached through the procedure table.
#pragma once

#include <string_view>

#include "core/cp866.h"

namespace tq::personnel {

void ARCH_LIST();

// The archive of the whole base into "report\kvt_arch.arj" (volumes of
// 1,200,000 bytes) and its copy to a target the user gives; false when it
// failed or was declined.  The files must be held exclusively.
bool archive_base();

namespace arc_text {
inline constexpr std::string_view kTitle = "Обслуживание базы данных"_cp;
inline constexpr std::string_view kReorder = "Упорядочивание базы данных"_cp;
inline constexpr std::string_view kArchive = "Архивация базы данных"_cp;
inline constexpr std::string_view kRestore = "Восстановление базы из архива"_cp;
inline constexpr std::string_view kMergeOut = "Выгрузка для слияния баз"_cp;
inline constexpr std::string_view kMergeIn = "Загрузка для слияния баз"_cp;
inline constexpr std::string_view kLoadAll = "Загрузка из пачек анкет и СЗВ"_cp;
inline constexpr std::string_view kLoadNumbers = "Загрузка страх. номеров и анкет"_cp;
inline constexpr std::string_view kLoadEarnings = "Загрузка заработка из TXT и DBF"_cp;
inline constexpr std::string_view kLoadDbf = "Загрузка анкетных данных из DBF"_cp;
inline constexpr std::string_view kRemoveYear = "Удаление данных за год"_cp;
inline constexpr std::string_view kRestoreYear = "Восстановление данных за год"_cp;
inline constexpr std::string_view kConvertAddress = "Конвертация адреса"_cp;
inline constexpr std::string_view kBrowse = "Просмотр-редактирование"_cp;
inline constexpr std::string_view kReturn = "Возврат"_cp;

inline constexpr std::string_view kAttention = "Внимание!!!"_cp;
inline constexpr std::string_view kWarn1 = "Для удаления \"потерянных\" записей база данных будет упакована, "_cp;
inline constexpr std::string_view kWarn2 = "выгружена в каталог OUTPUT и загружена из каталога OUTPUT."_cp;
inline constexpr std::string_view kWarn3 = "Если на каком-либо этапе произойдет сбой, ВОССТАНОВИТЕ (!!!) базу из архива"_cp;
inline constexpr std::string_view kWarn4 = "и снова запустите \"Упорядочивание базы\" !!!"_cp;
inline constexpr std::string_view kWarn5 = "Для продолжения нажмите Enter или Esc для отказа "_cp;
inline constexpr std::string_view kPacked = "База данных упакована, файл в текущем каталоге \\report\\kvt_arch.arj "_cp;
inline constexpr std::string_view kTargetPrompt = " Введите путь для сохранения :"_cp;
inline constexpr std::string_view kOrEsc = "   или нажмите Esc для отказа "_cp;
inline constexpr std::string_view kDefaultTarget = "A:\\kvt_arch.arj"_cp;
inline constexpr std::string_view kNoBrowser = "Не запускается программа просмотра "_cp;
inline constexpr std::string_view kBrowseWarn1 = "  Внимание!!! За целостность данных"_cp;
inline constexpr std::string_view kBrowseWarn2 = " после редактирования ответственность"_cp;
inline constexpr std::string_view kBrowseWarn3 = "      возлагается на ВАС !!!"_cp;
inline constexpr std::string_view kRestoreExclusive = " Для восстановления требуется монопольный доступ "_cp;
inline constexpr std::string_view kOldLost = "           СТАРЫЕ ДАННЫЕ БУДУТ УТЕРЯНЫ               "_cp;
inline constexpr std::string_view kEnterArchive = " Для распаковки введите путь и имя архива, нажмите Enter "_cp;
inline constexpr std::string_view kArchivePrompt = " Введите путь к архиву данных:"_cp;
inline constexpr std::string_view kRefiled = " Успешное завершение. Нажмите любую клавишу "_cp;
inline constexpr std::string_view kRefileFailed = "Файл не прошел проверку: "_cp;
inline constexpr std::string_view kCopyFailed = "Ошибка копирования архива "_cp;
// A base on the server.
inline constexpr std::string_view kRefiledOnServer = " Проверено. Таблицы упаковывает сервер БД. Нажмите любую клавишу "_cp;
inline constexpr std::string_view kServerCopyFailed = "Не снята копия базы с сервера: "_cp;
inline constexpr std::string_view kServerLoadFailed = "База на сервере не изменена: "_cp;
}  // namespace arc_text

}  // namespace tq::personnel
