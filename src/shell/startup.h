// The data files of the run: their full names, the general classifier at
// start-up, opening and closing them all.
//
// Every data file has one File object for the whole run (data_file), with its
// record buffer; procedures reach a file through it.
#pragma once

#include <filesystem>
#include <string_view>

#include "core/cp866.h"
#include "store/file.h"
#include "store/layout.h"

namespace tq {

// The File of a layout for this run.
store::File& data_file(const store::Layout& layout);

// Builds the full DOS name of every data file: G_BASEDIR without trailing
// blanks followed by the file's relative name.  Done once per run.
void build_file_names();
// The full DOS name of a file (after build_file_names).
Text file_name(const store::Layout& layout);
// The native path of a file (its DOS name through the path mapper); empty
// with the DOS error code in *dos_error when the name cannot be mapped.
std::string native_name(const store::Layout& layout, int* dos_error = nullptr);

// Start-up: makes sure the general classifier exists, creating and filling it
// on the first start (and asking for the enterprise details then).
void ensure_classifier();
// Start-up: when the classifier's first record is older than the program's
// classifier, removes its outdated tariff rows and offers the update.
void revise_classifier();

// Names the help file of the screens: kvt.hlp in the start directory, else
// the one shipped with the program (shipped_dir).
void load_help();

// Where the data shipped with the program lies (the help file kvt.hlp and the
// instruction documents under doc/): share/tq beside the program's bin/
// directory when the program is installed, else the program's own directory
// (the build tree, where the build puts them beside the program).
std::filesystem::path shipped_dir();

// Start-up: copies every instruction document shipped in `from` (a native
// directory of text files) into "\doc\" of the base directory, creating it,
// unless a file of that name (in any case) is there already: a user's own or
// changed document is never overwritten.  A document is written under a
// temporary name (made afresh, never through a link) and put in place
// whole, so a full disk leaves no cut copy.
// The base directory itself is created only where the data files may create
// it (a first start, or the default "\zarplata").  Returns the number of
// documents installed.
int install_documents(const std::filesystem::path& from);
// The same from the shipped documents (shipped_dir() / "doc").
int install_documents();

// Opens one file shared, creating it when missing and rebuilding its keys
// when they are out of step; returns only with the file open (otherwise the
// program ends in the stop box).
void G_OPENFILES2(const store::Layout& layout);
// Names the help file and opens the fourteen files that stay open for the
// whole run, in their order.
void G_OPENFILES();
// Closes them in the same order.
void G_CLOSEFILES();
// The statement file of the years before 2001, open only while its
// statement runs.
void open_statement_file();
void close_statement_file();

// Texts of the progress line and the stop boxes of opening.
namespace open_text {
inline constexpr std::string_view kRebuilding = "ВОССТАНАВЛИВАЮ КЛЮЧИ ДЛЯ "_cp;
inline constexpr std::string_view kWontOpen = ".НЕ ОТКРОЮ "_cp;
inline constexpr std::string_view kCallProgrammer = "ПРИГЛАСИТЕ ПРОГРАММИСТА "_cp;
// A base on the server that another enterprise uses: these around its number.
inline constexpr std::string_view kOtherEnterprise = "База на сервере принадлежит предприятию с рег.номером "_cp;
inline constexpr std::string_view kOtherEnterpriseEnd = ". Проверьте каталог базы"_cp;
inline constexpr std::string_view kError = " - ОШИБКА: "_cp;
inline constexpr std::string_view kCreatingClassifier = "Ждите создаются справочники..."_cp;
}  // namespace open_text

}  // namespace tq
