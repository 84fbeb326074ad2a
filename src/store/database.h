// Where the data files of this run live: the SQLite files of the base
// directory (the default), or the tables of one schema of a PostgreSQL
// database shared by every workstation of an office.
//
// TQ_DATABASE holds a libpq connection string ("postgresql://host/db",
// "host=... dbname=...", "service=office"); TQ_SCHEMA names the base's schema
// (by default the name of the base directory).  The password is never given
// here: libpq finds it in ~/.pgpass, PGPASSFILE or the service file.
//
// With a database a data file "<dir>/<name>" is the table "<name>" of the
// schema (its path below the base directory when it lies deeper), with one
// column per field element, the memo, and the sort columns of its keys as
// bytea, so that the key orders are the CP866 byte orders of the SQLite files
// whatever the server's collation.  The schema also holds the table "tq meta"
// of the files' signatures.  The locks of the store become advisory locks of
// the server keyed by the schema and the lock's name.
#pragma once

#include <string>

namespace tq::store {

// Chooses the backend for the files opened from now on: an empty conninfo
// goes back to the SQLite files.  Read from TQ_DATABASE / TQ_SCHEMA unless set.
void set_database(std::string conninfo, std::string schema = {});
bool using_database();
const std::string& database_conninfo();
// The schema of a base directory (native path): TQ_SCHEMA, or the one given to
// set_database, or the directory's own name in lower case.
std::string database_schema(const std::string& base_dir = {});

}  // namespace tq::store
