// Start-up of the data files: the full names of the files, the general
// classifier, opening and closing them all.
#pragma once

#include <string_view>

#include "core/cp866.h"
#include "store/layout.h"

namespace tq {

// Builds the full DOS name of every data file: G_BASEDIR without trailing
// blanks followed by the file's relative name.  Done once per run.
void build_file_names();
// The full DOS name of a file (after build_file_names).
Text file_name(const store::Layout& layout);

// Start-up step: makes sure the general classifier exists, creating and
// filling it on the first start.
void ensure_classifier();
// Start-up step: removes the outdated tariff rows of an old classifier and
// offers the classifier update.
void revise_classifier();

// Opens the data files that stay open for the whole run / closes them.
void G_OPENFILES();
void G_CLOSEFILES();
// The statement file of the years before 2001, open only while its
// statement runs.
void open_statement_file();
void close_statement_file();

}  // namespace tq
