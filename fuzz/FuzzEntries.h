#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

// The bodies of the fuzz targets, shared by the libFuzzer programs (fuzz/)
// and by the test that replays the stored inputs (tests/fuzz/), so that every
// build, not only the clang one, runs the inputs that once failed.
//
// Each reads one input the way the program reads a file it did not write and
// checks what must hold whatever the input. The answer is empty when all
// held, else it says what did not.
namespace fuzzentry {

QString dataPacket(const uint8_t *data, size_t size);
QString iniAndPaths(const uint8_t *data, size_t size);
QString courtTables(const uint8_t *data, size_t size);
QString xmlText(const uint8_t *data, size_t size);

// The entry of a target by its name ("datapacket", "ini", "courttables",
// "xmltext"); null for another name.
using Entry = QString (*)(const uint8_t *, size_t);
Entry byName(const QString &name);

} // namespace fuzzentry
