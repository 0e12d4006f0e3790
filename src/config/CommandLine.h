#pragma once

#include <QString>

#include <optional>

class QCommandLineParser;

// The parsing the command-line programs share, told in Portuguese.
namespace CommandLine {

// Parses the program's arguments with parser, its options already added.
// Answers --help and --version on stdout; refuses on stderr an unknown option,
// a missing or unexpected value, an empty value and any option given twice.
// Empty when the program goes on, else the code to end with: 0 after help or
// version, usageExit after a refusal.
std::optional<int> parse(QCommandLineParser &parser, int usageExit);

// Why path does not name an existing folder, naming it; empty when it does.
QString folderFault(const QString &path);

} // namespace CommandLine
