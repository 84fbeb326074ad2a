// The enterprise details and the general settings: forty values that live in
// globals for the whole run and in the settings file "predpr.txt" of the start
// directory.  PREDPRS loads them and shows one of the two settings forms;
// REKVIZ is the settings menu of the main menu.
//
// The settings file: forty lines in a fixed order, each 150 CP866 characters
// (the label in 1..50 for the human reader, the value in 51..150), written
// with CR LF and read with CR LF or LF.  A line that an older, shorter file
// lacks loads as blank or 0.  Saving writes a new file beside the old one and
// renames it over the old one, so a failed write leaves the old settings.
//
// The region, district, registration number, name of the enterprise and the
// base directory are shell globals (shell/globals.h); the other thirty-five
// are here.
#pragma once

#include <cstdint>
#include <string>

#include "core/cp866.h"

namespace tq {

// Enterprise details.
inline Text G_DISTNAME;     // STRING(40) district (name)
inline int64_t G_INN = 0;   // DECIMAL(13,0) taxpayer number
inline Text G_TAXCODE;      // STRING(4)  code of the tax inspection
inline Text G_MEDNUM;       // STRING(10) number in the medical insurance fund
inline Text G_BANK;         // STRING(40)
inline Text G_BIK;          // STRING(12)
inline Text G_ACCOUNT;      // STRING(25) settlement account
inline Text G_CORRACC;      // STRING(25) correspondent account
inline Text G_DIRECTOR;     // STRING(40) the head's name
inline Text G_SECOND;       // STRING(40) the second signatory's name
inline Text G_PHONE;        // STRING(10)
inline Text G_ADDRESS;      // STRING(120)
inline int32_t G_PAYDAY = 0;   // LONG  day of payment
inline int16_t G_STAFF = 0;    // SHORT number of employees
inline Text G_OWNFORM;      // STRING(20) form of ownership
inline Text G_BRANCH;       // STRING(20) branch (OKONKh)
inline Text G_OKPO;         // STRING(20)
inline Text G_DIRPOST;      // STRING(40) the head's post
inline Text G_SENDPOST;     // STRING(20) the sender's post
inline Text G_SENDER;       // STRING(48) the sender's name
inline Text G_SECPOST;      // STRING(25) the second signatory's post
inline int32_t G_KPP = 0;   // LONG  tax registration reason code

// General settings.
inline Text G_PRINTER;      // STRING(40) printer port or file; blank on loading means "LPT1"
inline Text G_NETMODE;      // STRING(5)  blank: one workstation; else network (lock files)
inline Text G_REGRESS;      // STRING(1)  "М" maximum rate, "Р" regressive scale
inline Text G_ADRINDEX;     // STRING(10) default address: postal code
inline Text G_ADRREGION;    // STRING(50) region: name, a blank, type abbreviation
inline Text G_ADRDIST;      // STRING(50) district
inline Text G_ADRCITY;      // STRING(50) city
inline Text G_ADRPLACE;     // STRING(50) locality
// Exactly one of the four holds "+": the default address level.
inline Text G_PTRREGION;    // STRING(1)
inline Text G_PTRDIST;      // STRING(1)
inline Text G_PTRCITY;      // STRING(1)
inline Text G_PTRPLACE;     // STRING(1)
inline Text G_CATEGORY;     // STRING(4)  main payer category ("НР", "СХ", "БЕЗР")

// The base directory as the settings file holds it and the general settings
// form edits it.  The run works in G_BASEDIR, which takes this value only when
// the settings are loaded at start-up (or while it is blank): the data files
// are open there, so a changed base directory is used from the next start.
inline Text G_BASEDIR_FILE; // STRING(60)

// Loads the settings and, by the mode, shows a form:
//   0  start-up: the missing instruction documents are installed into the
//      base directory (install_documents), then the enterprise details form
//      only when the INN or the KPP is missing (always on a first start);
//   1  the enterprise details form;
//   2  the general settings form.
// F10 on a form writes the settings file; Esc leaves every setting as it was
// when the form opened.
void PREDPRS(int16_t mode);

// The settings menu: enterprise details, general settings, back.
void REKVIZ();

namespace settings {

inline constexpr int kLines = 40;
inline constexpr int kLabelWidth = 50;
inline constexpr int kValueWidth = 100;
inline constexpr int kLineWidth = kLabelWidth + kValueWidth;

// Name of the settings file in the start directory.
inline constexpr std::string_view kFileName = "predpr.txt"_cp;
// The document shown before the form while no default address level is set.
inline constexpr std::string_view kAddressDoc = "\\doc\\read_adr.txt"_cp;
inline constexpr std::string_view kDefaultPrinter = "LPT1"_cp;
inline constexpr std::string_view kDefaultBaseDir = "\\zarplata"_cp;
// Told on the general settings form when the base directory is changed.
inline constexpr std::string_view kBaseDirNextStart =
    "Новый путь доступа будет действовать после перезапуска программы"_cp;

// Reads the settings file open on fd into content: up to its forty lines, of
// each line no more than the label, the value and a CR.  0, or the errno of
// the failure; a file that is not a regular one (a pipe, a device, a
// directory) is refused with EACCES.
int read_lines(int fd, std::string& content);

// Creates the temporary file of a save exclusively, never through a symbolic
// link: a regular file left at the name by an interrupted save is replaced,
// anything else refuses the save.  The descriptor, or -errno.
int create_temporary(const std::string& path);

}  // namespace settings
}  // namespace tq
