#pragma once

class HostDatabase;

// Statements the main window runs once when it is first shown: the empty
// ordainer units become NULL, and court codes kept in BALCO_TCE by an earlier
// version of the suite move to COD_TCE, for expense and revenue cards, only
// while no card of that table has a COD_TCE yet.
//
// Runs through the main data module's command query, each statement
// autocommitted. A failing statement is reported through handleDatabaseError and
// stops the rest; returns false then.
bool runStartupStatements(HostDatabase &dm);
