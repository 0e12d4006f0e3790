#pragma once

#include <QString>

class RowSetModel;

// Routines shared by the data windows' lists.

// Condition text for a word search on field: the pieces of text separated by
// ";" must be, the first the start of the upper-cased field, each further one
// somewhere in it. Pieces before a ";" are trimmed, the last is kept as typed.
// The caller joins the result to its statement with " AND ".
//
// Each pattern goes into the statement as an SQL literal with apostrophes
// doubled, so a typed apostrophe is searched for and never ends the literal.
// field is the caller's own column name, never typed text.
// Host: MONTA_PESQUISA
QString searchCondition(const QString &field, const QString &text);

// Column-title sort: the first click on a title sorts ascending by its column,
// each further click on the same title reverses the order, a click on another
// title sorts ascending by that one; the cursor then goes to the first row.
// Does nothing unless source has an open row set.
//
// The named orders "idx" + field + "Asc"/"Dec" of the client table are kept
// as the set's index: a single-field index on the clicked field means that
// field's orders are the ones defined, its direction which one is selected.
// Host: ORDENA_COLUNA
void sortByColumn(RowSetModel *source, int column);
