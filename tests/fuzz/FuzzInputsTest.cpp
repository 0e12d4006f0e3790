#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "FuzzEntries.h"

// Every stored input of the fuzz programs (fuzz/corpus: the seeds;
// fuzz/regressions: inputs that once failed) through the same entry the
// fuzzer calls, so that builds without clang run them too.
namespace {

class FuzzInputs : public ::testing::TestWithParam<const char *> {};

TEST_P(FuzzInputs, EveryStoredInputPassesTheChecks)
{
    const QString target = QString::fromLatin1(GetParam());
    const fuzzentry::Entry entry = fuzzentry::byName(target);
    ASSERT_NE(entry, nullptr);
    int inputs = 0;
    for (const char *kind : {"corpus", "regressions"}) {
        const QDir dir(QStringLiteral(SAGRES_SOURCE_DIR "/fuzz/") + QLatin1String(kind) + QLatin1Char('/') + target);
        for (const QString &name : dir.entryList(QDir::Files)) {
            QFile f(dir.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
            const QByteArray bytes = f.readAll();
            const QString problem = entry(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
            EXPECT_TRUE(problem.isEmpty()) << kind << "/" << name.toStdString() << ": " << problem.toStdString();
            ++inputs;
        }
    }
    EXPECT_GT(inputs, 0) << "no stored input for " << target.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzInputs, ::testing::Values("datapacket", "ini", "courttables", "xmltext"));

} // namespace
