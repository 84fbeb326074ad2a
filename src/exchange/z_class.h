// Z_CLASS: the built-in classifier.
#pragma once

namespace tq {

// Writes the built-in rows into the open general classifier: a row that is
// missing is added, one that is there (classes above 10 found by class, short
// code, date and bound; the others by class and code) is written over with the
// built-in values.  Runs as one unit of work.
void LOAD_CLASS();

}  // namespace tq
